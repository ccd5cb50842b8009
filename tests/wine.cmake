# The tests of a Windows build run under Wine, through the toolchain's emulator. One wineserver
# serves the whole run: started once with its output detached, it spares each test the start of
# Wine's services, and ctest the wait for them to let go of its output pipe.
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
