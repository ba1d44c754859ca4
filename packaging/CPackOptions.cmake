# Read by cpack once per generator: the .deb installs the Program layout
# under /usr and the Windows installer under Program Files, the archives hold
# the Portable folder.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL Program)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
elseif(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_COMPONENTS_ALL Program)
  # One program, nothing to choose: no components page.
  set(CPACK_MONOLITHIC_INSTALL ON)
  set(CPACK_PACKAGE_FILE_NAME "orvanta-${CPACK_PACKAGE_VERSION}-setup-win64")
else()
  set(CPACK_COMPONENTS_ALL Portable)
  set(CPACK_PACKAGE_FILE_NAME "orvanta-${CPACK_PACKAGE_VERSION}-portable-${CPACK_SYSTEM_NAME}")
  # One folder, named as the archive.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
