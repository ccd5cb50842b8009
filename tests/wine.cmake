# The tests of a Windows build run under Wine, through the toolchain's emulator. One wineserver
# serves the whole run, with Wine's services started once and their output detached (so that
# they hold no test's output open), and ends with it, taking every Wine process of the prefix.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "A Windows build's tests run under Wine: configure with the mingw preset")
endif()
add_test(NAME wine.server.start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --start-server)
add_test(NAME wine.server.stop COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --stop-server)
# Making the prefix on the first run takes about 10 s.
set_tests_properties(wine.server.start PROPERTIES
  FIXTURES_SETUP wine_server TIMEOUT 300 LABELS wine)
set_tests_properties(wine.server.stop PROPERTIES
  FIXTURES_CLEANUP wine_server TIMEOUT 60 LABELS wine)
