# Run by CPack's External generator (cpack -G External, or the windows
# package preset): builds quendar-VERSION-windows-x86_64.msi with wixl from
# the files CPack staged, the same files the zip holds, as described by
# quendar.wxs.
if(NOT CPACK_QUENDAR_WIXL)
  message(FATAL_ERROR "no wixl to build the installer with (Debian package wixl)")
endif()
set(msi "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.msi")
# wixl finds the files named in quendar.wxs from the folder it runs in: the
# staged files in their folder, and the icon beside it.
file(COPY_FILE "${CPACK_QUENDAR_ICON_DLL}" "${CPACK_TOPLEVEL_DIRECTORY}/quendar-icon.dll")
cmake_path(GET CPACK_TEMPORARY_DIRECTORY FILENAME stage)
execute_process(
  COMMAND "${CPACK_QUENDAR_WIXL}" --arch x64 --output "${msi}"
          -D "Stage=${stage}"
          -D "Version=${CPACK_PACKAGE_VERSION}"
          -D "Manufacturer=${CPACK_QUENDAR_MANUFACTURER}"
          -D "Summary=${CPACK_QUENDAR_SUMMARY}"
          -D "Homepage=${CPACK_QUENDAR_HOMEPAGE}"
          -D "RecordingType=${CPACK_QUENDAR_RECORDING_TYPE}"
          -D "UpgradeCode=${CPACK_QUENDAR_UPGRADE_CODE}"
          -D "ProductCode=${CPACK_QUENDAR_PRODUCT_CODE}"
          -D "ProgramsFolderGuid=${CPACK_QUENDAR_PROGRAMS_FOLDER_GUID}"
          "${CPACK_QUENDAR_WXS}"
  WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}"
  COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES "${msi}")
