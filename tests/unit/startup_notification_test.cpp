// The startup-notification texts: the "remove" message with its quoting, and the launch time
// that an ID may carry.
#include <gtest/gtest.h>

#include "vcl/StartupNotification.h"

namespace {

using vcl::StartupRemoveMessage;
using vcl::StartupTime;

TEST(StartupRemoveMessage, QuotesTheIdAndEndsWithNul) {
  using namespace std::string_literals;
  EXPECT_EQ(StartupRemoveMessage("abc"), "remove: ID=\"abc\"\0"s);
  EXPECT_EQ(StartupRemoveMessage(R"(a "b" \c)"), "remove: ID=\"a \\\"b\\\" \\\\c\"\0"s);
  EXPECT_EQ(StartupRemoveMessage(""), "remove: ID=\"\"\0"s);
}

TEST(StartupTime, IsTheNumberAfterTheLastTimeMarker) {
  struct Case {
    const char* id;
    std::optional<unsigned long> time;
  };
  for (const Case& c : {
           Case{"launcher-4242-host_TIME31415926", 31415926},
           Case{"a_TIME1_TIME2", 2},
           Case{"x_TIME0", 0},
           Case{"x_TIME4294967295", 4294967295},
           Case{"x_TIME4294967296", std::nullopt},  // past X's 32-bit times
           Case{"x_TIME", std::nullopt},
           Case{"x_TIME-5", std::nullopt},
           Case{"x_TIME12abc", 12},
           Case{"no-time-here", std::nullopt},
       }) {
    EXPECT_EQ(StartupTime(c.id), c.time) << c.id;
  }
}

}  // namespace
