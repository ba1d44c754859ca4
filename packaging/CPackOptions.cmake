# Read by cpack once per generator: the .deb installs the Program layout
# under /usr, the archives hold the Portable folder.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL Program)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
  set(CPACK_COMPONENTS_ALL Portable)
  set(CPACK_PACKAGE_FILE_NAME "orvanta-${CPACK_PACKAGE_VERSION}-portable-${CPACK_SYSTEM_NAME}")
  # One folder, named as the archive.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
