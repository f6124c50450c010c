// The validator over a whole asset folder: the shipped assets are clean, and a broken folder gets
// every problem listed once, with its file and place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DataTestTypes.h"
#include "engine/data/AssetValidator.h"

using namespace datatest;

namespace {

// The shipped assets name the engine's render and physics types, which only the app registers:
// tests/scenario/data.py validates them through the real binary.

TEST(DataValidatorTest, ReportsEveryProblemOnceAndLeavesTheCurrentWorldCurrent) {
  RegisterTestTypes();
  namespace fs = std::filesystem;
  fs::path root = fs::path(::testing::TempDir()) / "skyrail-validate";
  fs::remove_all(root);
  auto write = [&](const std::string& file, const std::string& text) {
    fs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  };
  write("project.json", std::string(kProject));
  write("config/Game.json", R"({"type": "TestConfig", "lives": "many"})");
  write("templates/Shared.json", R"({"components": [{"type": "Missing"}]})");
  write("templates/UsesShared.json", R"({"children": [{"template": "templates/Shared"}]})");
  write("levels/Level01.json", R"({"children": [{"template": "templates/Shared"}, {"layer": "Sky"}]})");
  write("scenes/Main.json", R"({"objects": [{"name": "Ok"}], "extra": 1})");
  // Objects a running game keeps are not there to find: not an error here.
  write("templates/Hud.json", R"({"components": [{"type": "TestKinds", "target": {"ref": "/GameManager"}}]})");
  write("sounds/list.json", R"({"not": "ours"})");

  World world;
  std::vector<DataError> errors;
  EXPECT_FALSE(ValidateAssets(root.string(), errors));
  EXPECT_EQ(World::Current(), &world);
  std::vector<std::string> messages;
  for (const DataError& e : errors) messages.push_back(e.Message());
  // Shared's error shows once, though Level01, UsesShared and Shared itself all build it.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "config/Game.json: /lives: expected an integer, found a string",
                          "templates/Shared.json: /components/0/type: unknown type 'Missing'",
                          "levels/Level01.json: /children/1/layer: unknown layer 'Sky' (project.json names the layers)",
                          "scenes/Main.json: /extra: unknown field",
                      }));
  fs::remove_all(root);
}

}  // namespace
