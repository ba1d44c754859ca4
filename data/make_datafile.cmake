# Run at build time: makes OUT from SCHEMA with TOOL unless OUT exists.
if(EXISTS "${OUT}")
  return()
endif()
execute_process(COMMAND "${TOOL}" "${SCHEMA}" "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Could not make the data file ${OUT}")
endif()
