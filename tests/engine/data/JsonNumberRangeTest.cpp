// A number too large for a double is thrown by the JSON reader as something other than a parse
// error: every data file and the preference file refuse it at its place instead of crashing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/JsonText.h"
#include "engine/data/PreferenceStore.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

TEST(JsonNumberRange, ANumberTooLargeForADoubleIsAnErrorAtItsPlace) {
  Json json;
  std::string error;
  EXPECT_FALSE(ParseJson("{\"speed\": 2,\n \"lives\": 1e999}", json, &error));
  EXPECT_EQ(error, "line 2, column 11: number overflow parsing '1e999'");
  EXPECT_TRUE(ParseJson("{\"speed\": 1e308}", json, &error));
}

TEST(JsonNumberRange, APreferenceFileWithOneIsSetAsideAndTheStoreStartsEmpty) {
  fs::path dir = fs::temp_directory_path() / ("skyrail-prefs-range-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path file = dir / "prefs.json";
  std::ofstream(file) << "{\"Money\": 5, \"Volume\": 1e999}";
  logging::SetConsoleEnabled(false);
  PreferenceStore::Load(file.string());
  logging::SetConsoleEnabled(true);
  EXPECT_FALSE(PreferenceStore::HasKey("Money"));
  EXPECT_FALSE(fs::exists(file));
  int aside = 0;
  for (const auto& e : fs::directory_iterator(dir)) aside += e.path().filename().string().starts_with("prefs.json.corrupt-");
  EXPECT_EQ(aside, 1);
  PreferenceStore::SetPath({});
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
