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
  # In place of NSIS's own name and version at the foot of every page: not
  # through CPACK_NSIS_BRANDING_TEXT, which always adds a /TRIM option that
  # NSIS refuses outside Windows.
  string(APPEND CPACK_NSIS_DEFINES "\n  BrandingText \"Orvanta ${CPACK_PACKAGE_VERSION}\"")
else()
  set(CPACK_COMPONENTS_ALL Portable)
  set(CPACK_PACKAGE_FILE_NAME "orvanta-${CPACK_PACKAGE_VERSION}-portable-${CPACK_SYSTEM_NAME}")
  # One folder, named as the archive.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
