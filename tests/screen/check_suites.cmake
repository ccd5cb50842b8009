# Fails the build when a suite of the screen test binary would never run under ctest: every
# suite (with its instantiation's prefix) must start with exactly one name of screen_suites,
# the --gtest_filter prefixes that CMakeLists.txt registers a test for.
# Usage: cmake -DTESTS=BINARY -DSUITES=A;B;... -DSTAMP=FILE -P check_suites.cmake
execute_process(COMMAND ${TESTS} --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TESTS} --gtest_list_tests failed (${result})")
endif()

# Suites are the lines that do not start with a space: "Prefix/Suite.  # TypeParam = ...".
string(REPLACE "\n" ";" lines "${listing}")
set(problems)
foreach(line IN LISTS lines)
  if(line STREQUAL "" OR line MATCHES "^ ")
    continue()
  endif()
  string(REGEX REPLACE "\\..*" "" suite "${line}")
  set(matches)
  foreach(prefix IN LISTS SUITES)
    string(FIND "${suite}" "${prefix}" at)
    if(at EQUAL 0)
      list(APPEND matches ${prefix})
    endif()
  endforeach()
  list(LENGTH matches count)
  if(count EQUAL 0)
    list(APPEND problems "${suite} starts with no name of screen_suites, so it would never run")
  elseif(count GREATER 1)
    list(JOIN matches " and " names)
    list(APPEND problems "${suite} starts with ${names}, so it would run more than once")
  endif()
endforeach()
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "tests/screen/CMakeLists.txt: screen_suites does not fit the tests:\n"
                      "  ${text}")
endif()
file(TOUCH ${STAMP})
