/*
 * Checks that a failed condition is logged as an error and the caller gets its fallback value, and
 * that debug builds die at the failure instead.
 */
#include "engine/core/Check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

int Guarded(int value) {
  SKYRAIL_CHECK_OR_RETURN(value >= 0, "negative input", -1);
  return value * 2;
}

TEST(Check, LogModeReportsConditionFileAndLineAndReturnsTheSafeValue) {
  // While this is in scope a failure is logged and counted and does not end the process, so the
  // code after Guarded(-5) can run in debug builds as well.
  check::ScopedCheckLog scope;
  logging::SetConsoleEnabled(false);
  std::vector<std::string> lines;
  int id = logging::AddListener([&](LogType type, std::string_view text) {
    if (type == LogType::Error) lines.emplace_back(text);
  });
  EXPECT_EQ(Guarded(3), 6);
  EXPECT_EQ(Guarded(-5), -1);
  logging::RemoveListener(id);
  logging::SetConsoleEnabled(true);
  EXPECT_EQ(check::FailureCount(), 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("programmer error: negative input [value >= 0] at "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("CheckTest.cpp:"), std::string::npos) << lines[0];
}

#ifndef NDEBUG
TEST(CheckDeathTest, DebugBuildsStopAtTheFirstFailure) {
  EXPECT_DEATH(Guarded(-1), "programmer error: negative input");
}
#endif

}  // namespace
}  // namespace engine
