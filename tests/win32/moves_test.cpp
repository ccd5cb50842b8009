// What the Win32 backend makes of position changes outside its own calls: dropped while moves
// are done at once, numbered echoes once a window manager is seen to answer them later.
#include <gtest/gtest.h>

#include "vcl/win32/Win32Moves.h"

namespace {

using vcl::TPoint;
using vcl::win32::TMoveLog;
using Paced = TMoveLog::TPaced;
using Report = TMoveLog::TReport;

constexpr TPoint kMade{247, 107};
constexpr TPoint kFirst{250, 107};
constexpr TPoint kSecond{250, 110};
constexpr TPoint kThird{260, 110};
constexpr TPoint kElsewhere{600, 400};

// A log whose window has moved to kFirst and then kSecond and that has then seen the late echo
// of kFirst: from here on moves are answered later.
TMoveLog AnsweredLater() {
  TMoveLog log(kMade);
  log.Made(kFirst, Paced::Yes);
  log.Made(kSecond, Paced::Yes);
  EXPECT_EQ(log.Reported(kFirst).Kind, Report::Drop);
  EXPECT_TRUE(log.AnsweredLater());
  return log;
}

TEST(MoveLog, WhileMovesAreDoneAtOnceTheyGetNoSerialAndTheirRepeatsAreDropped) {
  TMoveLog log(kMade);
  EXPECT_EQ(log.Made(kFirst, Paced::Yes), std::nullopt);
  EXPECT_EQ(log.Reported(kFirst).Kind, Report::Drop);  // where it stands: no sign of lateness
  EXPECT_FALSE(log.AnsweredLater());
  EXPECT_EQ(log.Made(kSecond, Paced::Yes), std::nullopt);
  EXPECT_EQ(log.Origin(), kSecond);
}

TEST(MoveLog, TheWindowsFirstPlaceRepeatedLateIsALateAnswerToo) {
  TMoveLog log(kMade);
  log.Made(kFirst, Paced::Yes);
  EXPECT_EQ(log.Reported(kMade).Kind, Report::Drop);
  EXPECT_TRUE(log.AnsweredLater());
}

TEST(MoveLog, SomeoneElsesMoveIsNewsAndBecomesTheOrigin) {
  TMoveLog log(kMade);
  log.Made(kFirst, Paced::Yes);
  EXPECT_EQ(log.Reported(kElsewhere).Kind, Report::News);
  EXPECT_EQ(log.Origin(), kElsewhere);
  EXPECT_FALSE(log.AnsweredLater());
  // Now where it stands, repeated.
  EXPECT_EQ(log.Reported(kElsewhere).Kind, Report::Drop);
}

TEST(MoveLog, OnceAnsweredLaterMovesAreNumberedAndEchoesNameTheirMove) {
  TMoveLog log = AnsweredLater();
  const std::optional<unsigned long> third = log.Made(kThird, Paced::Yes);
  const std::optional<unsigned long> fourth = log.Made(kElsewhere, Paced::Yes);
  ASSERT_TRUE(third && fourth);
  EXPECT_LT(*third, *fourth);
  const TMoveLog::TVerdict echo = log.Reported(kThird);
  EXPECT_EQ(echo.Kind, Report::Echo);
  EXPECT_EQ(echo.Serial, *third);
  // The echo of the newest move, where the window stands, is the answer to wait for.
  EXPECT_EQ(log.Reported(kElsewhere).Serial, *fourth);
  EXPECT_EQ(log.Origin(), kElsewhere);
}

TEST(MoveLog, MovesWithoutASerialStayUnnumberedInTheirEchoes) {
  TMoveLog log = AnsweredLater();
  // Made before lateness was known, or by the backend itself: nobody waits for their echo.
  EXPECT_EQ(log.Reported(kSecond).Kind, Report::Drop);
  EXPECT_EQ(log.Made(kThird, Paced::No), std::nullopt);
  EXPECT_EQ(log.Reported(kThird).Kind, Report::Drop);
}

TEST(MoveLog, AnEchoNamesTheNewestMoveToThatPlace) {
  TMoveLog log = AnsweredLater();
  const auto there = log.Made(kThird, Paced::Yes);
  log.Made(kElsewhere, Paced::Yes);
  const auto back = log.Made(kThird, Paced::Yes);
  ASSERT_TRUE(there && back);
  EXPECT_EQ(log.Reported(kThird).Serial, *back);
}

TEST(MoveLog, SomeoneElsesMoveCarriesTheNewestSerial) {
  TMoveLog log = AnsweredLater();
  const auto newest = log.Made(kThird, Paced::Yes);
  const TMoveLog::TVerdict news = log.Reported(kElsewhere);
  EXPECT_EQ(news.Kind, Report::News);
  EXPECT_EQ(news.Serial, *newest);
}

TEST(MoveLog, NumberedMovesAreAwaitedUntilEchoedOrGivenUp) {
  TMoveLog log(kMade, true);
  EXPECT_FALSE(log.Awaiting());
  log.Made(kFirst, Paced::Yes);
  const auto second = log.Made(kSecond, Paced::Yes);
  ASSERT_TRUE(second);
  EXPECT_EQ(log.Reported(kFirst).Kind, Report::Echo);
  EXPECT_TRUE(log.Awaiting());  // the second still is
  EXPECT_EQ(log.GiveUp().Serial, *second);
  EXPECT_FALSE(log.Awaiting());
  // Moves the backend makes itself are not awaited.
  log.Made(kThird, Paced::No);
  EXPECT_FALSE(log.Awaiting());
}

TEST(MoveLog, KnownFromTheStartMovesAreNumberedAtOnce) {
  TMoveLog log(kMade, true);
  EXPECT_TRUE(log.Made(kFirst, Paced::Yes));
}

}  // namespace
