# Finds libsodium without needing pkg-config: pkg-config's answer, where there
# is one (Debian), only guides the search for its header and library; on
# Windows they are found through CMAKE_PREFIX_PATH or Sodium_ROOT (a
# libsodium release's folder, or vcpkg's installed tree).
# Defines Sodium::Sodium, for the whole project (the install rules ship its DLL).
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(PC_SODIUM QUIET libsodium)
endif()
find_path(SODIUM_INCLUDE_DIR sodium.h HINTS ${PC_SODIUM_INCLUDE_DIRS})
find_library(SODIUM_LIBRARY NAMES sodium libsodium HINTS ${PC_SODIUM_LIBRARY_DIRS})

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Sodium REQUIRED_VARS SODIUM_LIBRARY SODIUM_INCLUDE_DIR)
# On Windows the library found is the DLL's import library; the DLL, which
# ships beside the program, is in the bin folder next to it.
if(WIN32)
  get_filename_component(sodium_prefix ${SODIUM_LIBRARY} DIRECTORY)
  find_file(SODIUM_DLL NAMES libsodium-23.dll libsodium.dll HINTS ${sodium_prefix}/../bin
            NO_CMAKE_FIND_ROOT_PATH)
endif()
if(Sodium_FOUND AND NOT TARGET Sodium::Sodium)
  if(SODIUM_DLL)
    add_library(Sodium::Sodium SHARED IMPORTED GLOBAL)
    set_target_properties(Sodium::Sodium PROPERTIES
      IMPORTED_LOCATION ${SODIUM_DLL} IMPORTED_IMPLIB ${SODIUM_LIBRARY})
  else()
    add_library(Sodium::Sodium UNKNOWN IMPORTED GLOBAL)
    set_target_properties(Sodium::Sodium PROPERTIES IMPORTED_LOCATION ${SODIUM_LIBRARY})
  endif()
  set_target_properties(Sodium::Sodium PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${SODIUM_INCLUDE_DIR})
endif()
mark_as_advanced(SODIUM_INCLUDE_DIR SODIUM_LIBRARY SODIUM_DLL)
