// The log's sinks: ordinary lines on the terminal only when verbose, warnings and errors always on
// standard error, and every line in the log file, prefixed as on the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

using namespace engine;

namespace {
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

TEST(LogTest, OrdinaryLinesGoToTheFileAndTheTerminalOnlyWhenVerbose) {
  const std::string path = ::testing::TempDir() + "/skyrail-log-test.log";
  std::string error;
  ASSERT_TRUE(logging::OpenFile(path, &error)) << error;
  logging::SetVerbose(false);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  Log("Rebind");
  LogWarning("low on something");
  LogError("broken thing");
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "warning: low on something\nerror: broken thing\n");
  logging::SetVerbose(true);
  ::testing::internal::CaptureStdout();
  Log("placed an arm");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "placed an arm\n");
  logging::CloseFile();
  Log("after the close");
  EXPECT_EQ(ReadAll(path), "Rebind\nwarning: low on something\nerror: broken thing\nplaced an arm\n");
  std::filesystem::remove(path);
}

TEST(LogTest, AFileThatCannotBeOpenedIsReportedAndTheTerminalCarriesOn) {
  std::string error;
  EXPECT_FALSE(logging::OpenFile("/nonexistent-folder/skyrail.log", &error));
  EXPECT_NE(error.find("cannot write the log file '/nonexistent-folder/skyrail.log'"), std::string::npos) << error;
  ::testing::internal::CaptureStderr();
  LogWarning("still heard");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "warning: still heard\n");
  // A link planted in its place is not followed (the file it names keeps its text).
  const std::string victim = ::testing::TempDir() + "/skyrail-log-victim.txt";
  const std::string link = ::testing::TempDir() + "/skyrail-log-link.log";
  { std::ofstream(victim) << "keep me"; }
  std::filesystem::remove(link);
  std::filesystem::create_symlink(victim, link);
  EXPECT_FALSE(logging::OpenFile(link, &error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  EXPECT_EQ(ReadAll(victim), "keep me");
  std::filesystem::remove(link);
  std::filesystem::remove(victim);
}
