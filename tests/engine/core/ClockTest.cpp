/*
 * Checks the engine clock: ISO dates read into ticks and printed back, jump texts read into
 * seconds, and virtual time moved by world frames and jumps up to its last instant. The clock is
 * static state that the tests share, so those that switch its source declare a ClockReset. Virtual
 * tests call StartVirtual with a known instant, move time, then compare ticks or text.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {
using engine::Clock;

constexpr int64_t kSecond = Clock::TicksPerSecond;

// A failed parse is reported with its reason but does not end the test. The start value of -1
// matches no date, since the first instant is 0.
int64_t Parse(const std::string& text) {
  int64_t ticks = -1;
  std::string error;
  EXPECT_TRUE(Clock::ParseIso8601(text, &ticks, &error)) << text << ": " << error;
  return ticks;
}

// Puts the system clock back when a test ends, also when it leaves early, so no later test runs on
// virtual time.
struct ClockReset {
  ~ClockReset() { Clock::UseSystem(); }
};

TEST(Clock, ReadsIsoDatesAsUtcTicks) {
  // Ticks are 100 ns from 0001-01-01 UTC: the Unix epoch is 621355968000000000.
  EXPECT_EQ(Parse("0001-01-01T00:00:00Z"), 0);
  EXPECT_EQ(Parse("1970-01-01T00:00:00Z"), 621355968000000000);
  EXPECT_EQ(Parse("1970-01-01"), 621355968000000000);
  // The offset is taken off to reach UTC: 12:00 at +02:00 is 10:00, and 12:00 at -01:30 is 13:30.
  // The colon in the offset may be left out.
  EXPECT_EQ(Parse("2026-12-23T12:00:00+02:00"), Parse("2026-12-23T10:00:00Z"));
  EXPECT_EQ(Parse("2026-12-23T12:00:00-0130"), Parse("2026-12-23T13:30:00Z"));
  EXPECT_EQ(Parse("2026-12-23 12:00:00"), Parse("2026-12-23T12:00:00Z"));
  EXPECT_EQ(Parse("2026-12-23T12:00"), Parse("2026-12-23T12:00:00Z"));
  EXPECT_EQ(Parse("2026-12-23T12:00:00.25Z") - Parse("2026-12-23T12:00:00Z"), kSecond / 4);
  EXPECT_EQ(Parse("2024-03-01") - Parse("2024-02-29"), 86400 * kSecond);
  // Printing gives back the same text: no fraction for whole seconds, no trailing zeros after .5,
  // and Z for UTC.
  for (const char* text : {"2026-12-23T12:00:00Z", "2024-02-29T23:59:59.5Z", "0001-01-01T00:00:00Z"})
    EXPECT_EQ(Clock::FormatIso8601(Parse(text)), text);
}

TEST(Clock, RefusesWhatIsNoDate) {
  // 2023 has no 29 February, a decimal point needs digits after it, and year 0 lies before tick 0.
  for (const char* text : {"", "yesterday", "2026-12-23T", "2023-02-29", "2026-13-01", "2026-00-10", "12:00:00",
                           "2026-12-23T24:00:00Z", "2026-12-23T12:60:00Z", "2026-12-23T12:00:00Q",
                           "2026-12-23T12:00:00Z!", "2026-12-23T12:00:00.Z", "0000-12-31"}) {
    int64_t ticks = 7;
    std::string error;
    EXPECT_FALSE(Clock::ParseIso8601(text, &ticks, &error)) << text;
    EXPECT_EQ(ticks, 7) << text;
    EXPECT_NE(error.find("bad date \"" + std::string(text) + "\""), std::string::npos) << error;
  }
}

TEST(Clock, ReadsJumps) {
  struct Case {
    const char* text;
    double seconds;
  };
  for (const Case& c : {Case{"+30s", 30}, Case{"+2m", 120}, Case{"+1.5h", 5400}, Case{"+1d", 86400}, Case{"+0s", 0}}) {
    double seconds = -1;
    std::string error;
    EXPECT_TRUE(Clock::ParseJump(c.text, &seconds, &error)) << c.text << ": " << error;
    EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.text;
  }
  for (const char* text : {"30s", "+30", "-5s", "+s", "+1e3s", "+3x", "+ 3s", "+1..5s"}) {
    double seconds = 0;
    std::string error;
    EXPECT_FALSE(Clock::ParseJump(text, &seconds, &error)) << text;
    EXPECT_NE(error.find(text), std::string::npos) << error;
  }
}

TEST(Clock, VirtualClockMovesWithFramesAndJumpsOnly) {
  ClockReset reset;
  const int64_t start = Parse("2026-12-23T12:00:00Z");
  Clock::StartVirtual(start);
  EXPECT_TRUE(Clock::IsVirtual());
  EXPECT_EQ(Clock::UtcNow(), start);
  engine::World world;
  world.GetTime().fixedRealDelta = 1.0f / 60;
  for (int i = 0; i < 1800; ++i) world.Frame(1.0f / 60);
  // 1800 frames of a float 1/60 s: 30 s, give or take the float's rounding.
  EXPECT_NEAR(Clock::SecondsBetween(start, Clock::UtcNow()), 30.0, 1e-5);
  const int64_t before = Clock::UtcNow();
  Clock::Jump(30);
  EXPECT_EQ(Clock::UtcNow() - before, 30 * kSecond);
  // Never backwards.
  Clock::Jump(-1);
  Clock::AdvanceFrame(-1);
  EXPECT_EQ(Clock::UtcNow() - before, 30 * kSecond);
}

TEST(Clock, JumpsStayInsideTheRange) {
  // Longest jump: the whole range; "+9999999999999999d" used to wrap the clock to the year -27201.
  double seconds = 0;
  std::string error;
  // The range holds 3652059 days less one tick, so 3652058 is the longest whole number of days.
  EXPECT_TRUE(Clock::ParseJump("+3652058d", &seconds, &error)) << error;
  for (const char* text : {"+3652059d", "+9999999999999999d", "+1e400s"}) {
    EXPECT_FALSE(Clock::ParseJump(text, &seconds, &error)) << text;
  }
  Clock::ParseJump("+9999999999999999d", &seconds, &error);
  EXPECT_NE(error.find("longer than the clock's whole range"), std::string::npos) << error;

  // At run time, up to the last instant and not past it: a refused jump leaves the clock where it
  // is, logged and counted, however often it is tried.
  ClockReset reset;
  engine::logging::SetConsoleEnabled(false);
  Clock::StartVirtual(Clock::MaxTicks - 10 * kSecond);
  EXPECT_TRUE(Clock::Jump(10));
  EXPECT_EQ(Clock::FormatIso8601(Clock::UtcNow()), "9999-12-31T23:59:59.9999999Z");
  // This length is within what ParseJump accepts; it is refused because the clock already stands
  // at its last instant. With the one-second try below that makes four refusals.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Clock::Jump(86400.0 * 3652000));
  EXPECT_FALSE(Clock::Jump(1));
  EXPECT_EQ(Clock::UtcNow(), Clock::MaxTicks);
  EXPECT_EQ(Clock::RefusedJumps(), 4);
  engine::logging::SetConsoleEnabled(true);
}

TEST(Clock, SystemClockIgnoresJumps) {
  ClockReset reset;
  Clock::UseSystem();
  EXPECT_FALSE(Clock::IsVirtual());
  Clock::Jump(3600);
  // An hour's jump would show as 3600 s; 5 s leaves room for the time between the two reads.
  EXPECT_LT(std::abs(Clock::SecondsBetween(Clock::SystemUtcNow(), Clock::UtcNow())), 5.0);
  // Local time is UTC shifted by the zone: never more than a day apart.
  EXPECT_LT(std::abs(Clock::SecondsBetween(Clock::UtcNow(), Clock::LocalNow())), 86400.0);
}

}  // namespace
