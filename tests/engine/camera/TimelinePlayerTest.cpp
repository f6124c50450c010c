// The timeline player: the state at a chosen time, animation clips posing an animator's bones,
// signals called once as playback passes them (also in long frames and across loops), the end
// signal, pause, and timeline data errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/camera/CameraTypes.h"
#include "engine/camera/TimelinePlayer.h"
#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneManager.h"

namespace engine {
namespace {

// One list shared by all probes, so calls to different receivers are kept in the order they came.
// It outlives a single test, which is why the TimelineTest constructor empties it.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Receives signals. Done() does what a stage does at its end: shows the first moment and stops.
struct SignalProbe : Component {
  TimelinePlayer* player = nullptr;
  void Cue() { Calls().push_back("Cue@" + std::to_string(player ? player->Time() : 0.0)); }
  void Done() {
    Calls().push_back("Done");
    // The order matters: setting the time applies nothing by itself, so Evaluate has to follow it
    // to show the first moment. All this happens while the player is still delivering the signal
    // that called Done.
    player->SetTime(0);
    player->Evaluate();
    player->Stop();
  }
};

// Both fixtures call this for every test, and the flag keeps the registration to one per process.
// Exposing the methods by name is what lets a timeline's signal find them.
void RegisterProbe() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterCameraTypes();
  TypeBuilder<SignalProbe>("SignalProbe").Base<Component>().Expose("Cue", &SignalProbe::Cue).Expose("Done", &SignalProbe::Done);
}

class TimelineTest : public ::testing::Test {
 protected:
  TimelineTest() {
    RegisterProbe();
    Calls().clear();
    world.MakeCurrent();
    // Door is on from 1 to 3 s and from 5 s to the end (6 s); Light from 2 to 4 s.
    timeline.SetDuration(6);
    // A span is a start and a duration, not a start and an end: {5, 1} runs from 5 to 6.
    timeline.ActivationTracks() = {{"Door", {{1, 2}, {5, 1}}}, {"Light", {{2, 2}}}};
    // No object is bound to "Cues", yet the probe on Stage is called: an unbound signal track goes
    // to the player's own object. The doubled signal at 2.5 checks that equal times are not
    // merged.
    timeline.SignalTracks() = {{"Cues", {{0, "Cue"}, {2.5f, "Cue"}, {2.5f, "Cue"}, {4, "Cue"}}}};
    timeline.SortSignals();
    SceneObject& stage = world.CreateObject("Stage");
    player = &stage.AddComponent<TimelinePlayer>();
    probe = &stage.AddComponent<SignalProbe>();
    probe->player = player;
    door = &world.CreateObject("Door");
    light = &world.CreateObject("Light");
    player->SetTimeline(&timeline);
    player->Bind("Door", door);
    player->Bind("Light", light);
    player->onStopped.AddListener([this] { ++stops; });
  }
  // The default step of 0.25 s is exact in binary, so the tests can compare times such as 1.5 and
  // 6.0 exactly.
  void Frames(int n, float dt = 0.25f) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }
  World world;
  TimelineAsset timeline;
  TimelinePlayer* player = nullptr;
  SignalProbe* probe = nullptr;
  SceneObject* door = nullptr;
  SceneObject* light = nullptr;
  int stops = 0;
};

TEST_F(TimelineTest, EvaluateShowsTheTracksAtATimeWithoutCallingSignals) {
  EXPECT_FLOAT_EQ(player->Duration(), 6);
  struct Case {
    double time;
    bool door, light;
  };
  // A span includes its start and excludes its end: the door is on at 1 and off at 3, and the
  // light is off at 4. The end of the timeline is the exception: at 6 the door's last span still
  // shows, so the final moment is not blank.
  const Case cases[] = {{0, false, false}, {1, true, false}, {2.5, true, true}, {3, false, true},
                        {4, false, false}, {5.5, true, false}, {6, true, false}};
  for (const Case& c : cases) {
    const bool before = door->ActiveSelf();
    player->SetTime(c.time);
    EXPECT_EQ(door->ActiveSelf(), before) << "setting the time alone applies nothing, at " << c.time;
    player->Evaluate();
    EXPECT_EQ(door->ActiveSelf(), c.door) << c.time;
    EXPECT_EQ(light->ActiveSelf(), c.light) << c.time;
  }
  // Times 0, 2.5 and 4 above fall exactly on signals, so this shows that Evaluate never calls
  // them, even on a direct hit.
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(player->State(), PlayState::Stopped);
  EXPECT_EQ(stops, 0);
}

TEST_F(TimelineTest, PlayingCallsEachSignalOnceAndRaisesTheEndSignalAtTheEnd) {
  player->Play();
  Frames(1);  // 0.25 s: the signal at 0 belongs to the start
  // The signal belongs to time 0 but the probe reads 0.25: the player's time has already moved to
  // the end of the frame when signals are called.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Cue@0.250000"}));
  EXPECT_FALSE(door->ActiveSelf());
  world.Frame(1.0f / 3.0f);  // the longest frame, from 0.25 to 0.58
  Frames(8);                 // to 2.58: both signals at 2.5, once each
  // One call at 0 and two at 2.5. The last of these frames runs from 2.33 to 2.58 and passes both
  // signals at once.
  EXPECT_EQ(Calls().size(), 3u);
  EXPECT_TRUE(door->ActiveSelf() && light->ActiveSelf());
  EXPECT_EQ(stops, 0);

  // 2.58 + 14 * 0.25 = 6.08, which passes the signal at 4 and then the end.
  Frames(14);  // past 6 s: the end
  EXPECT_EQ(Calls().size(), 4u);
  EXPECT_EQ(player->State(), PlayState::Stopped);
  // Stopping resets the time to 0 without evaluating it, so the time and the state shown on the
  // objects no longer match: the door stays as it was at 6 s.
  EXPECT_EQ(player->Time(), 0.0);
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(door->ActiveSelf()) << "a stopped player leaves the last moment shown";
  Frames(4);
  EXPECT_EQ(Calls().size(), 4u);
  EXPECT_EQ(stops, 1);
}

TEST_F(TimelineTest, PauseHoldsTheTimeAndPlayResumes) {
  player->Play();
  Frames(4);
  player->Pause();
  Frames(8);
  // Four frames bring the time to 1.0. The eight frames while paused would have added 2 s.
  EXPECT_DOUBLE_EQ(player->Time(), 1.0);
  EXPECT_EQ(player->State(), PlayState::Paused);
  player->Play();
  Frames(2);
  EXPECT_DOUBLE_EQ(player->Time(), 1.5);
  // Cue at 0 once: resuming is not a new start.
  EXPECT_EQ(Calls().size(), 1u);
  player->Stop();
  EXPECT_EQ(stops, 1);
  player->Stop();
  EXPECT_EQ(stops, 1) << "stopping a stopped player is not another end";
}

TEST_F(TimelineTest, ALoopCallsItsSignalsEveryLapAndNeverEnds) {
  player->SetWrapMode(TimelineWrap::Loop);
  player->Play();
  Frames(48);  // two laps of 6 s, ending on the first moment of the third
  // Four signals in each of two laps, and the signal at 0 once more as the third lap begins: 4 + 4
  // + 1 = 9.
  EXPECT_EQ(Calls().size(), 9u);
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(player->State(), PlayState::Playing);
  EXPECT_NEAR(player->Time(), 0.0, 1e-9);
  player->SetWrapMode(TimelineWrap::Hold);
  // These 7.5 s pass the end of the lap. Hold keeps the time at 6 and the state at Playing, so
  // onStopped is not raised.
  Frames(30);
  EXPECT_EQ(player->State(), PlayState::Playing);
  EXPECT_DOUBLE_EQ(player->Time(), 6.0);
  EXPECT_EQ(stops, 0);
}

TEST_F(TimelineTest, AnEndSignalThatRewindsAndStopsShowsTheFirstMoment) {
  // The signal sits exactly at the timeline's duration, so it has to be delivered before the
  // player treats the timeline as over.
  timeline.SignalTracks().push_back({"End", {{6, "Done"}}});
  SceneObject& receiver = world.CreateObject("Receiver");
  receiver.AddComponent<SignalProbe>().player = player;
  player->Bind("End", &receiver);
  player->Play();
  Frames(30);
  EXPECT_EQ(Calls().back(), "Done");
  // Playback runs for 7.5 s, past the end at 6, so a player that carried on after the rewind could
  // be caught calling Done again or stopping twice.
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "Done"), 1);
  EXPECT_EQ(player->State(), PlayState::Stopped);
  EXPECT_EQ(player->Time(), 0.0);
  // Done evaluated time 0, where the door is off. Without that the door would stay on, as it does
  // after a plain end.
  EXPECT_FALSE(door->ActiveSelf());
  EXPECT_EQ(stops, 1);
}

TEST_F(TimelineTest, AnimationTracksPoseTheAnimatorsBonesWithTheirClips) {
  // A body whose animator finds its bones by name; the clip raises the left arm 90 degrees in 1 s.
  SceneObject& body = world.CreateObject("Body");
  SceneObject& hips = world.CreateObject("Hips", &body.GetTransform());
  SceneObject& arm = world.CreateObject("LeftUpperArm", &hips.GetTransform());
  body.AddComponent<Animator>();
  AnimationClip raise, wave;
  raise.SetDuration(1);
  raise.AddRotationKey(HumanBone::LeftUpperArm, 0, Quaternion::Identity());
  raise.AddRotationKey(HumanBone::LeftUpperArm, 1, Quaternion::Euler(0, 0, 90));
  raise.AddHipsKey(0, {0, 1, 0});
  raise.AddHipsKey(1, {0, 2, 0});
  // The copy is taken before SetLoop, so `raise` still holds its last pose while `wave` repeats.
  wave = raise;
  wave.SetLoop(true);
  // The raise from 1 s for 2 s (held after its 1 s), nothing from 3 to 4 s, then the looping wave twice.
  timeline.AnimationTracks() = {{"Arm", {{Ref<AnimationClip>(&raise), 1, 2}, {Ref<AnimationClip>(&wave), 4, 2}}}};
  player->Bind("Arm", &body);
  EXPECT_FLOAT_EQ(player->Duration(), 6);

  const Quaternion untouched = Quaternion::Euler(30, 0, 0);
  arm.GetTransform().SetLocalRotation(untouched);
  struct Case {
    double time;
    float degrees;  // -1: the bones are left as they were
    float hipsY;
  };
  // 1.5 is 0.5 s into the raise: 45 degrees, hips at 1.5. 2.5 is 1.5 s into it, past the clip's
  // end, so it holds 90 degrees. 5.5 is 1.5 s into the wave, which wraps to 0.5 s and gives 45
  // again.
  const Case cases[] = {{0.5, -1, 0}, {1, 0, 1}, {1.5, 45, 1.5f}, {2.5, 90, 2}, {3.5, -1, 0}, {5.5, 45, 1.5f}};
  for (const Case& c : cases) {
    // The bones are put back before each case, so a pose left by the previous one cannot pass for
    // this one's result.
    arm.GetTransform().SetLocalRotation(untouched);
    hips.GetTransform().SetLocalPosition({0, 0, 0});
    player->SetTime(c.time);
    player->Evaluate();
    if (c.degrees < 0) {
      EXPECT_TRUE(arm.GetTransform().LocalRotation() == untouched) << c.time;
      continue;
    }
    EXPECT_NEAR(Quaternion::Angle(arm.GetTransform().LocalRotation(), Quaternion::Euler(0, 0, c.degrees)), 0, 0.1f) << c.time;
    EXPECT_NEAR(hips.GetTransform().LocalPosition().y, c.hipsY, 1e-4f) << c.time;
  }

  // With a controller of its own the animator shows its state outside the track's clips, and the
  // clip inside them, whatever its own update writes.
  AnimationClip hold;
  hold.SetLoop(true);
  // The track's clips never give -60 degrees, so this angle shows that the animator's own state
  // posed the arm.
  hold.AddRotationKey(HumanBone::LeftUpperArm, 0, Quaternion::Euler(0, 0, -60));
  AnimatorState state;
  state.name = "Hold";
  state.clip.Reset(&hold);
  AnimatorLayer layer;
  layer.name = "Base";
  layer.states = {state};
  AnimatorController controller;
  controller.Layers() = {layer};
  // Prepare comes after the layers are filled in and before the animator is given the controller.
  controller.Prepare();
  body.GetComponent<Animator>()->SetController(&controller);
  auto armAt = [&](float degrees) {
    return Quaternion::Angle(arm.GetTransform().LocalRotation(), Quaternion::Euler(0, 0, degrees)) < 0.1f;
  };
  // The cases above left the time at 5.5, so it is set back for the frame counts below to start
  // from 0.
  player->SetTime(0);
  player->Play();
  Frames(2);  // 0.5 s
  EXPECT_TRUE(armAt(-60));
  Frames(4);  // 1.5 s
  EXPECT_TRUE(armAt(45));
  Frames(8);  // 3.5 s
  EXPECT_TRUE(armAt(-60));
  Frames(8);  // 5.5 s
  EXPECT_TRUE(armAt(45));
  // A player that goes hands the body back to its animator.
  world.Destroy(player->Object());
  Frames(1);
  Frames(1);
  EXPECT_TRUE(armAt(-60));
}

class TimelineData : public ::testing::Test {
 protected:
  TimelineData() {
    RegisterProbe();
    logging::SetConsoleEnabled(false);
    database.SetMemoryFile("project.json", R"({"layers": ["Default"], "firstScene": "Main"})");
    std::vector<DataError> errors;
    EXPECT_TRUE(database.LoadProject(errors));
  }
  ~TimelineData() override { logging::SetConsoleEnabled(true); }
  // Stores the two files, loads the scene and returns the error messages, one per line; an empty
  // string means the load reported none. Stage is the second object, hence /objects/1 in the
  // expected messages.
  std::string LoadErrors(const std::string& timeline, const std::string& bindings) {
    database.SetMemoryFile("timelines/Show.json", timeline);
    database.SetMemoryFile("scenes/Main.json", R"({"objects": [{"name": "Door"},
      {"name": "Stage", "components": [{"type": "TimelinePlayer", "timeline": {"asset": "timelines/Show"},
        "playOnAwake": true, "bindings": )" + bindings + "}]}]}");
    std::vector<DataError> errors;
    // The timeline has the same name in every call, so what was loaded before is dropped to have
    // the new text read. The memory files set above survive this, as the load that follows still
    // finds them.
    database.Clear();
    scenes.LoadScene("Main", &errors);
    std::string out;
    for (auto& e : errors) out += e.Message() + "\n";
    return out;
  }
  World world;
  AssetDatabase database{"/nonexistent-asset-root"};
  SceneManager scenes{world, database};
};

TEST_F(TimelineData, TimelinesLoadAndBadOnesNameTheFileAndField) {
  const std::string good = R"({"type": "TimelineAsset", "activationTracks": [{"name": "Door", "spans": [{"start": 0, "duration": 2}]}],
                               "signalTracks": [{"name": "Cues", "signals": [{"time": 1, "method": "Cue"}]}]})";
  EXPECT_EQ(LoadErrors(good, R"([{"track": "Door", "object": {"ref": "Door"}}])"), "");
  auto* player = world.Find("Stage")->GetComponent<TimelinePlayer>();
  // Nothing here calls Play: playOnAwake in the scene started it.
  EXPECT_EQ(player->State(), PlayState::Playing);
  // The file gives no duration, so it comes from the tracks: the door's span ends at 2, later than
  // the signal at 1.
  EXPECT_FLOAT_EQ(player->Duration(), 2);
  EXPECT_TRUE(world.Find("Door")->ActiveSelf());

  struct Case {
    std::string timeline, bindings, message;
  };
  // A wrong binding is reported against the scene, and a fault inside a track against the
  // timeline's file. The last case shows that names must be unique across the kinds of track,
  // since a binding gives nothing but the name.
  const Case cases[] = {
      {good, R"([{"track": "Window", "object": {"ref": "Door"}}])",
       "scenes/Main.json: /objects/1/components/0/bindings: no track 'Window' in timelines/Show"},
      {R"({"type": "TimelineAsset", "activationTracks": [{"name": "Door", "spans": [{"start": 1, "duration": 0}]}]})", "[]",
       "timelines/Show.json: /activationTracks/0/spans/0/duration: must be above zero"},
      {R"({"type": "TimelineAsset", "animationTracks": [{"name": "Arm", "clips": [{"start": 1}]}]})", "[]",
       "timelines/Show.json: /animationTracks/0/clips/0/clip: names no clip"},
      {R"({"type": "TimelineAsset", "signalTracks": [{"name": "Cues", "signals": [{"time": 1}]}]})", "[]",
       "timelines/Show.json: /signalTracks/0/signals/0/method: names no method"},
      {R"({"type": "TimelineAsset", "activationTracks": [{"name": "A"}], "signalTracks": [{"name": "A"}]})", "[]",
       "timelines/Show.json: /signalTracks: two tracks are named 'A'"},
  };
  for (const Case& c : cases) {
    std::string errors = LoadErrors(c.timeline, c.bindings);
    EXPECT_NE(errors.find(c.message), std::string::npos) << "wanted " << c.message << "\ngot " << errors;
  }
}

}  // namespace
}  // namespace engine
