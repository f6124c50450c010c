/*
 * Checks that animation clips and controllers load from JSON held in memory, and that broken ones
 * are reported with the file and the field at fault. One test loads a valid controller and follows
 * it to the sampled pose; the other runs a table of broken assets through LoadErrors and searches
 * the messages. Controller wraps state text in a full controller, so a case spells out only what
 * it is about.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"

using namespace engine;

namespace {

// A half-second looping run: the left thigh turns from 30 to -30 degrees about X, so it passes
// through no rotation at 0.25 s; the hips stay at height 1.
const char* kRun = R"({"type": "AnimationClip", "duration": 0.5, "loop": true,
  "bones": {"LeftUpperLeg": [{"time": 0, "rotation": [30, 0, 0]}, {"time": 0.5, "rotation": [-30, 0, 0]}]},
  "hips": [{"time": 0, "position": [0, 1, 0]}],
  "events": [{"time": 0.25, "method": "Step", "argument": "1"}]})";

// Puts the state objects into a controller with one layer, a parameter X that blends can use and a
// Bool parameter On that they can't. The extra text lands just before the states key, so it must
// end with a comma.
std::string Controller(const std::string& states, const std::string& extra = "") {
  return R"({"type": "AnimatorController", "parameters": [{"name": "X"}, {"name": "On", "type": "Bool"}],
    "layers": [{"name": "Base", )" + extra + R"("states": [)" + states + "]}]}";
}

std::vector<std::string> LoadErrors(const std::vector<std::pair<std::string, std::string>>& files, const char* asset) {
  // The root does not exist, so only files set in memory can be found.
  AssetDatabase database("/nonexistent-asset-root");
  for (auto& [file, text] : files) database.SetMemoryFile(file, text);
  std::vector<DataError> errors;
  Asset* loaded = database.LoadAsset(asset, errors);
  std::vector<std::string> out;
  for (auto& e : errors) out.push_back(e.Message());
  // Keeps a load that fails without an error from looking like a success.
  if (!loaded && out.empty()) out.push_back("(failed without a message)");
  return out;
}

TEST(AnimData, ClipsAndControllersLoadFromJson) {
  RegisterAnimTypes();
  AssetDatabase database("/nonexistent-asset-root");
  database.SetMemoryFile("anim/Run.json", kRun);
  database.SetMemoryFile("anim/Ctl.json",
                         Controller(R"({"name": "Run", "clip": {"asset": "anim/Run"}, "speed": 2},
                                       {"name": "Aim", "blend": {"parameter": "X", "motions": [
                                         {"clip": {"asset": "anim/Run"}, "threshold": -1},
                                         {"clip": {"asset": "anim/Run"}, "threshold": 1}]}})",
                                    R"("defaultState": "Aim", )"));
  std::vector<DataError> errors;
  auto* controller = database.Load<AnimatorController>("anim/Ctl", errors);
  ASSERT_TRUE(controller) << (errors.empty() ? "" : errors[0].Message());
  const AnimatorLayer& layer = controller->Layers()[0];
  ASSERT_EQ(layer.states.size(), 2u);
  EXPECT_EQ(layer.states[0].hash, Animator::StringToHash("Run"));
  EXPECT_EQ(layer.states[0].speed, 2);
  EXPECT_TRUE(layer.states[1].IsBlend());
  const AnimationClip* run = layer.states[0].clip.Get();
  ASSERT_TRUE(run);
  EXPECT_TRUE(run->Loop());
  // The mask has one bit for each bone with rotation keys, at the bone's enum index; the hips
  // position key adds none.
  EXPECT_EQ(run->BoneMask(), 1u << static_cast<int>(HumanBone::LeftUpperLeg));
  Pose pose;
  run->Sample(0.25f, pose);
  EXPECT_EQ(pose.rotations[static_cast<int>(HumanBone::LeftUpperLeg)], Quaternion::Identity());
  EXPECT_EQ(pose.hipsPosition, Vector3(0, 1, 0));
  EXPECT_EQ(run->Events()[0].method, "Step");
}

TEST(AnimData, BrokenClipsAndControllersNameTheFileAndField) {
  RegisterAnimTypes();
  // The cases make the loader fail on purpose, so the console is silenced meanwhile and turned
  // back on at the end.
  logging::SetConsoleEnabled(false);
  // A motion object for the blend cases. The default-state case uses it without its opening brace,
  // so the clip field and the closing brace complete the state begun before it.
  const std::string clip = R"({"clip": {"asset": "anim/Run"}})";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* asset;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"clip names a bone no humanoid has",
       {{"anim/Tail.json", R"({"type": "AnimationClip", "bones": {"Tail": [{"time": 0, "rotation": [0, 0, 0]}]}})"}},
       "anim/Tail", "anim/Tail.json: /bones: no humanoid bone 'Tail'"},
      {"clip keys out of order",
       {{"anim/Odd.json", R"({"type": "AnimationClip", "duration": 1, "hips": [{"time": 0.5}, {"time": 0.2}]})"}},
       "anim/Odd", "anim/Odd.json: /hips: hips: key 1 comes before"},
      {"event past the end",
       {{"anim/Late.json", R"({"type": "AnimationClip", "duration": 1, "events": [{"time": 2, "method": "Land"}]})"}},
       "anim/Late", "anim/Late.json: /events: event 0 ('Land')"},
      {"state names a missing clip",
       {{"anim/C.json", Controller(R"({"name": "Run", "clip": {"asset": "anim/Nope"}})")}},
       "anim/C", "anim/C.json: /layers/0/states/0/clip/asset: no asset 'anim/Nope'"},
      {"default state missing",
       {{"anim/Run.json", kRun}, {"anim/C.json", Controller(R"({"name": "Run", )" + clip.substr(1), R"("defaultState": "Fly", )")}},
       "anim/C", "anim/C.json: /layers/0/defaultState: no state 'Fly'"},
      {"blend of one motion",
       {{"anim/Run.json", kRun},
        {"anim/C.json", Controller(R"({"name": "Aim", "blend": {"parameter": "X", "motions": [)" + clip + "]}}")}},
       "anim/C", "anim/C.json: /layers/0/states/0/blend/motions: a blend needs at least two motions, found 1"},
      {"blend over a parameter that is not a float",
       {{"anim/Run.json", kRun},
        {"anim/C.json", Controller(R"({"name": "Aim", "blend": {"parameter": "On", "motions": [)" + clip + "," + clip + "]}}")}},
       "anim/C", "anim/C.json: /layers: layer 'Base', state 'Aim': blend parameter 'On' is not a float parameter"},
      {"state with neither clip nor blend",
       {{"anim/C.json", Controller(R"({"name": "Empty"})")}}, "anim/C", "anim/C.json: /layers/0/states/0/clip: state 'Empty' needs"},
      {"a broken clip shows through the controller",
       {{"anim/Tail.json", R"({"type": "AnimationClip", "bones": {"Tail": [{"time": 0}]}})"},
        {"anim/C.json", Controller(R"({"name": "Run", "clip": {"asset": "anim/Tail"}})")}},
       "anim/C", "anim/Tail.json: /bones: no humanoid bone 'Tail'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> errors = LoadErrors(c.files, c.asset);
    bool found = false;
    // A case passes if one of the messages contains the expected text, so further errors and a
    // longer wording are allowed.
    for (auto& e : errors) found = found || e.find(c.expected) != std::string::npos;
    EXPECT_TRUE(found) << "got: " << (errors.empty() ? std::string("no error") : errors[0]);
  }
  logging::SetConsoleEnabled(true);
}

}  // namespace
