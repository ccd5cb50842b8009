// Runs the screen tests on the display that run_on_xvfb.sh prepared, once the window manager
// that it names (if any) has taken over the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "ProgramTest.h"
#include "harness/Platform.h"
#include "harness/Servers.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The build lists the suites to check that ctest runs each of them; that needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // What concerns only another platform's machinery is left out, as if not asked for.
  if (const std::string_view skipped = screen::CurrentPlatform().not_applicable; !skipped.empty()) {
    std::string filter = ::testing::GTEST_FLAG(filter);
    filter += filter.find('-') == std::string::npos ? ":-" : ":";
    ::testing::GTEST_FLAG(filter) = filter + std::string(skipped);
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fprintf(stderr, "screen_tests: no DISPLAY; run it through run_on_xvfb.sh\n");
    return 2;
  }
  try {
    if (screen::UnderWindowManager() && !screen::WaitForWindowManager(display)) {
      std::fprintf(stderr, "screen_tests: %s did not take over %s\n",
                   std::string(screen::CurrentWindowManager().name).c_str(), display);
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "screen_tests: %s\n", e.what());
    return 2;
  }
  return RUN_ALL_TESTS();
}
