# Windows: the program and its licence, packed by `cpack` as a zip and as an installer
# (toadstool-VERSION-win64.zip and .exe) that installs under Program Files, with a Start-menu
# shortcut and an entry in the list of installed programs, from which it uninstalls.

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Toadstool developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Toadstool)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Toadstool)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# The installer is a 64-bit program itself: it runs where the program runs (Wine without its
# 32-bit half too), and Program Files and the registry are the 64-bit ones without redirection.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME Toadstool)
set(CPACK_NSIS_DISPLAY_NAME Toadstool)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
# The program's icon for the installer, the uninstaller and the list of installed programs.
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/res/toadstool.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/res/toadstool.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME toadstool.exe)
# The Start-menu shortcut "Toadstool" to the program, which stands at the top of its folder.
set(CPACK_PACKAGE_EXECUTABLES toadstool Toadstool)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)

include(CPack)
