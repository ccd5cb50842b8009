# Cross-builds for 64-bit Windows with Debian's mingw-w64, and runs what is built for Windows
# at build and test time under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOADSTOOL_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model: the win32 one has no std::mutex, which GoogleTest needs.
set(CMAKE_C_COMPILER ${TOADSTOOL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOADSTOOL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOADSTOOL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOADSTOOL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine runs what is built for Windows when the build or a test needs it run, in one Wine prefix
# per build tree, made on first use.
get_filename_component(TOADSTOOL_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TOADSTOOL_WINE_RUN} ${CMAKE_BINARY_DIR}/wine)
