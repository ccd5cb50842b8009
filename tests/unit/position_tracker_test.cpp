// The record of a window's moves in flight on its own; the form's and the motion pacing's tests
// cover it as they use it.
#include <gtest/gtest.h>

#include <optional>

#include "PrintTo.h"
#include "vcl/PositionTracker.h"

using namespace vcl;

namespace {

// A window manager may swallow moves without a word; the tracker keeps only the newest, so
// that the echo of the last move still ends the flight and reports are followed again.
TEST(PositionTracker, TheEchoOfTheLastOfTooManyMovesStillEndsTheFlight) {
  TPositionTracker tracker;
  for (int i = 0; i < 300; ++i) tracker.Sent({i, 0}, static_cast<unsigned long>(i) + 1);
  EXPECT_EQ(tracker.Report({10, 0}, 500), std::nullopt) << "forgotten, and more are in flight";
  EXPECT_EQ(tracker.Report({299, 0}, 501), (TPoint{299, 0})) << "the echo of the last move";
  EXPECT_EQ(tracker.Report({5, 5}, 502), (TPoint{5, 5})) << "nothing in flight any more";
}

}  // namespace
