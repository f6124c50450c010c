/*
 * Checks which source decides the data folder: an override beats SKYRAIL_DATA_DIR, which beats
 * XDG_DATA_HOME, which beats HOME. The one test adds the sources from weakest to strongest and
 * resolves again after each, so a new source must win over those still set. It changes the
 * environment of the whole process and works under a temporary root that it removes at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/data/DataFolder.h"

namespace engine {
namespace {

TEST(DataFolder, OverrideThenEnvironmentThenXdgThenHome) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folders.
  fs::path root = fs::temp_directory_path() / ("skyrail-datadir-" + std::to_string(::getpid()));
  fs::remove_all(root);
  std::string home = (root / "home").string();
  const char* oldHome = std::getenv("HOME");
  // Copied at once, because setenv may make the pointer from getenv invalid.
  std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("SKYRAIL_DATA_DIR");
  ::unsetenv("XDG_DATA_HOME");
  DataFolder::SetOverride({});

  EXPECT_EQ(DataFolder::Resolve(), home + "/.local/share/skyrail");
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  // A relative XDG path is passed over, and HOME still decides.
  EXPECT_EQ(DataFolder::Resolve(), home + "/.local/share/skyrail");
  ::setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
  EXPECT_EQ(DataFolder::Resolve(), (root / "xdg" / "skyrail").string());
  ::setenv("SKYRAIL_DATA_DIR", (root / "env").c_str(), 1);
  EXPECT_EQ(DataFolder::Resolve(), (root / "env").string());
  DataFolder::SetOverride((root / "flag" / "nested").string());
  // Setting an override creates nothing; Path does that below.
  EXPECT_FALSE(fs::exists(root / "flag"));
  EXPECT_EQ(DataFolder::Path(), (root / "flag" / "nested").string());
  EXPECT_TRUE(fs::is_directory(root / "flag" / "nested"));  // created on first use

  DataFolder::SetOverride({});
  ::unsetenv("SKYRAIL_DATA_DIR");
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", savedHome.c_str(), 1);
  fs::remove_all(root);
}

}  // namespace
}  // namespace engine
