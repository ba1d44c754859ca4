# The programs that run at build time (the icon renderer and the data-file
# maker). A native build makes them and writes OrvantaHostTools.cmake, which
# names them; a cross build cannot run its own, so it takes them from such a
# native build of this source, given as ORVANTA_HOST_TOOLS (that file's path).
# Either way ORVANTA_RENDER_ICON and ORVANTA_MKDATA name the targets to run.
if(CMAKE_CROSSCOMPILING)
  set(ORVANTA_HOST_TOOLS "" CACHE FILEPATH
      "OrvantaHostTools.cmake of a native build of this source, whose tools run at build time")
  if(NOT EXISTS "${ORVANTA_HOST_TOOLS}")
    message(FATAL_ERROR "A cross build needs ORVANTA_HOST_TOOLS: the OrvantaHostTools.cmake "
                        "of a native build of this source")
  endif()
  include(${ORVANTA_HOST_TOOLS})
  set(ORVANTA_RENDER_ICON OrvantaHost::orvanta_render_icon)
  set(ORVANTA_MKDATA OrvantaHost::orvanta_mkdata)
else()
  set(ORVANTA_RENDER_ICON orvanta_render_icon)
  set(ORVANTA_MKDATA orvanta_mkdata)
endif()

# Called once both tools are defined.
function(orvanta_export_host_tools)
  if(NOT CMAKE_CROSSCOMPILING)
    export(TARGETS orvanta_render_icon orvanta_mkdata NAMESPACE OrvantaHost::
           FILE ${CMAKE_BINARY_DIR}/OrvantaHostTools.cmake)
  endif()
endfunction()
