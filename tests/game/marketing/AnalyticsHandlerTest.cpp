// The analytics module's own rules: the session time's rounding and text, the debug log's text,
// the attribution format, the level events' fields as queued, the whole seconds of a level and the
// rate-us date form.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/data/JsonText.h"
#include "engine/services/Analytics.h"
#include "game/marketing/AnalyticsHandler.h"
#include "game/marketing/AnalyticsManager.h"
#include "game/marketing/RateUsController.h"

namespace {
using namespace Module::MarketingSDK;
using engine::services::Analytics;

TEST(AnalyticsHandler, SessionTimeRoundsToTwoDecimalsHalvesToEven) {
  // The eighths are exact in binary, so they are true ties: 0.125 goes down to 0.12 and 0.375 up
  // to 0.38, each to the even digit. 1.005f is stored slightly below its decimal value and gives
  // 1. Trailing zeros are dropped, 1e10 is written out, and 3.0e38 switches to an exponent; scaled
  // by 100 it would no longer fit a float.
  const std::pair<float, const char*> table[] = {
      {0.125f, "0.12"}, {0.375f, "0.38"},  {0.625f, "0.62"}, {0.875f, "0.88"},  {2.5f, "2.5"},
      {3.0f, "3"},      {0.1f, "0.1"},     {0.135f, "0.14"}, {1.005f, "1"},     {0.994f, "0.99"},
      {0.996f, "1"},    {-0.125f, "-0.12"}, {-1.5f, "-1.5"}, {0.0f, "0"},       {59.999f, "60"},
      {1e10f, "10000000000"},               {3.0e38f, "3e+38"}};
  for (auto [time, text] : table) EXPECT_EQ(AnalyticsHandler::SessionTimeText(time), text) << time;
  // Values that are not finite have texts of their own instead of going through the rounding.
  EXPECT_EQ(AnalyticsHandler::SessionTimeText(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(AnalyticsHandler::SessionTimeText(-std::numeric_limits<float>::infinity()), "-Infinity");
}

TEST(AnalyticsHandler, DebugLogTextAndAttributionFormat) {
  // One parameter of each kind: integer, text, float, enum and bool.
  EventParams params = {{"session_number", 3}, {"time", std::string("0.12")}, {"level_time", 59.0f},
                        {"level_type", AnalyticKeys::LevelType::Boss}, {"won", true}};
  // Every parameter ends in a semicolon and a line break, the last one included. A whole float
  // loses its decimals, an enum is written by name and a bool with a capital letter.
  EXPECT_EQ(AnalyticsHandler::DebugLogText("session_finish", &params),
            "[Module.Analytics] Send event name = session_finish.\n"
            "session_number=3;\ntime=0.12;\nlevel_time=59;\nlevel_type=Boss;\nwon=True;\n");
  // A null parameter list is allowed and leaves the heading line alone.
  EXPECT_EQ(AnalyticsHandler::DebugLogText("x", nullptr), "[Module.Analytics] Send event name = x.\n");
  // Each value becomes the same text that the debug log shows for it.
  AttributionParams text = AnalyticsHandler::ToAttributionFormat(params);
  EXPECT_EQ(text, (AttributionParams{{"session_number", "3"}, {"time", "0.12"}, {"level_time", "59"},
                                     {"level_type", "Boss"}, {"won", "True"}}));
}

TEST(AnalyticsHandler, LevelEventsQueueTheirFieldsInOrder) {
  namespace fs = std::filesystem;
  // The process id separates parallel runs, and the removal below clears what an earlier process
  // with the same id may have left, which would otherwise add lines to the count.
  fs::path dir = fs::path(::testing::TempDir()) / ("skyrail-handler-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The queue directory must be set before the handler sends anything, because the events are read
  // back from there.
  Analytics::Configure({dir.string(), {}, false, false});
  AnalyticsHandler h;
  h.Initialize();
  EXPECT_TRUE(h.IsActivated());
  h.SendLevelStartEvent(4, "4", AnalyticKeys::LevelType::Common);
  // No progress is passed for a completed level; the 100 checked below is filled in by the
  // handler.
  h.SendLevelCompleteEvent(4, "4", 59.0f, AnalyticKeys::LevelResult::Win, AnalyticKeys::LevelType::Common);
  h.SendLevelFailedEvent(4, "4", 12.0f, AnalyticKeys::LevelResult::Lose, AnalyticKeys::LevelType::Bonus, 40);
  h.SendSessionFinishEvent(3, 0.375f);
  // The service is reset before its queue file is read and the directory deleted.
  Analytics::Reset();
  std::ifstream f(dir / Analytics::kQueueFile);
  std::vector<engine::Json> lines;
  for (std::string line; std::getline(f, line);) {
    engine::Json j;
    // One JSON value per line; a broken line ends the test here.
    ASSERT_TRUE(engine::ParseJson(line, j, nullptr));
    lines.push_back(j);
  }
  fs::remove_all(dir);
  // Four events were sent, and the checks below index all four.
  ASSERT_EQ(lines.size(), 4u);
  using V = std::vector<std::string>;
  EXPECT_EQ(lines[0]["status"], "start");
  EXPECT_EQ(lines[0]["progression"].get<V>(), (V{"World", "4", "Phase"}));
  EXPECT_EQ(lines[0]["field_names"].get<V>(), (V{"level_number", "level_id", "level_type"}));
  EXPECT_EQ(lines[1]["status"], "complete");
  EXPECT_EQ(lines[1]["field_names"].get<V>(),
            (V{"level_number", "level_id", "level_type", "level_time", "level_progress", "level_result"}));
  // Names and values are parallel arrays, so position matters: the result comes last although it
  // is passed before the level type.
  EXPECT_EQ(lines[1]["field_values"].get<V>(), (V{"4", "4", "Common", "59", "100", "Win"}));
  EXPECT_EQ(lines[2]["status"], "fail");
  // The last argument, 40, lands in level_progress, between the time and the result.
  EXPECT_EQ(lines[2]["field_values"].get<V>(), (V{"4", "4", "Bonus", "12", "40", "Lose"}));
  EXPECT_EQ(lines[3]["name"], "session_finish");
  // The session time goes through the same rounding as above, so 0.375 is queued as 0.38.
  EXPECT_EQ(lines[3]["field_values"].get<V>(), (V{"3", "0.38"}));
  // Unique ids: the session and a sequence number.
  EXPECT_EQ(lines[0]["id"].get<std::string>(), lines[0]["session"].get<std::string>() + "-1");
  // The sequence counts from 1 across all kinds of events, so the fourth event has 4.
  EXPECT_EQ(lines[3]["seq"], 4);
}

TEST(AnalyticsManager, LevelTimeIsTheWholeSecondsPlayed) {
  constexpr int64_t s = engine::Clock::TicksPerSecond;
  // 59.9 seconds give 59: the fraction is cut off, not rounded.
  EXPECT_EQ(::AnalyticsManager::WholeSeconds(0, 59 * s + 9 * s / 10), 59.0f);
  // One tick short of a second still counts as 0, and the start of 10 shows that the difference
  // matters, not the end time.
  EXPECT_EQ(::AnalyticsManager::WholeSeconds(10, 10 + s - 1), 0.0f);
  EXPECT_EQ(::AnalyticsManager::WholeSeconds(10, 10 + s), 1.0f);
  EXPECT_EQ(::AnalyticsManager::WholeSeconds(5 * s, 0), 0.0f);  // a clock set back
}

TEST(RateUsController, TheDateTextHasOneFormAndReadsBackToTheTick) {
  int64_t ticks = 0;
  // The seven digits of the fraction are single ticks, so this time lies 1234567 ticks after the
  // full second.
  ASSERT_TRUE(engine::Clock::ParseIso8601("2026-12-23T09:05:07.1234567Z", &ticks, nullptr));
  EXPECT_EQ(RateUsController::FormatDate(ticks), "2026-12-23T09:05:07.1234567");
  EXPECT_EQ(RateUsController::ParseDate("2026-12-23T09:05:07.1234567"), ticks);
  // A full second still gets its seven zeros, which keeps the text at one fixed length.
  EXPECT_EQ(RateUsController::FormatDate(ticks - 1234567), "2026-12-23T09:05:07.0000000");
  // Each text misses the form in some way: another order or separator, no fraction, a trailing Z,
  // day 32 or nothing at all. Even the engine's own ISO form with Z is refused, and the result is
  // an empty optional rather than a date.
  for (const char* other : {"23/12/2026 09:05:07", "2026-12-23 09:05:07", "2026-12-23T09:05:07Z",
                            "2026-12-23T09:05:07.1234567Z", "2026-12-32T09:05:07.1234567", "", "12/23/2026 9:05:07 AM"})
    EXPECT_FALSE(RateUsController::ParseDate(other).has_value()) << other;
}

}  // namespace
