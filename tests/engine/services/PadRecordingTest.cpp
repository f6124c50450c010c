// A gamepad's events in a recording: what the window's pads wrote into the input state comes back
// the same from the replay, frame by frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/InputState.h"
#include "engine/services/RunRecording.h"

namespace {
using namespace engine;
using namespace engine::services;

// Plays five frames of pad events into an input state that a recording observes, then feeds the
// saved file to a second input state and compares the readings. Both passes keep one order in a
// frame: BeginFrame, the events, EndEvents, then Read. The recording has BeginStep before this and
// EndFrame after it. The replay also needs somewhere to send window events; this receiver ignores
// them, as the test makes none.
class NoEvents : public PlatformEvents {
 public:
  void Focus(bool) override {}
  void Pause(bool) override {}
  void QuitRequested() override {}
  void Resized(int, int) override {}
};

struct PadFrame {
  float horizontal, vertical;
  bool cancelDown, cancelUp;
  // Compares the floats exactly: a replay has to give the same values, not close ones.
  bool operator==(const PadFrame&) const = default;
};

PadFrame Read(const InputState& in) {
  return {in.AxisRaw("Horizontal"), in.AxisRaw("Vertical"), in.ButtonDown("Cancel"), in.ButtonUp("Cancel")};
}

TEST(PadRecording, StickButtonsAndAPadGoneReplayTheSame) {
  const std::string path = (std::filesystem::temp_directory_path() / ("pads-" + std::to_string(::getpid()) + ".rec")).string();
  // The script by frame: the stick goes right, then fully along Y with B pressed, B is let go, B
  // is pressed as the pad disappears, and frame 5 brings nothing new.
  auto pads = [](int frame, InputState& in) {
    if (frame == 1) in.GamepadAxisEvent(GamepadAxis::LeftX, 0.75f);
    if (frame == 2) {
      in.GamepadAxisEvent(GamepadAxis::LeftY, -1.0f);
      in.GamepadButtonEvent(GamepadButton::B, true);
    }
    if (frame == 3) in.GamepadButtonEvent(GamepadButton::B, false);
    if (frame == 4) {
      in.GamepadButtonEvent(GamepadButton::B, true);
      in.GamepadReleased();
    }
  };
  constexpr int kFrames = 5;
  std::vector<PadFrame> live, replayed;
  {
    RunRecording recording;
    std::string error;
    ASSERT_TRUE(recording.Open(path, &error)) << error;
    RecordingHeader header;
    header.version = "test";
    header.scene = "Prototype";
    header.data = "0";
    recording.WriteHeader(header);
    InputState input;
    // The recording is declared before the input state, so it outlives the state that reports to
    // it.
    input.SetObserver(&recording);
    for (int frame = 1; frame <= kFrames; ++frame) {
      recording.BeginStep(frame);
      input.BeginFrame();
      pads(frame, input);
      input.EndEvents(1.0f / 60);
      live.push_back(Read(input));
      recording.EndFrame();
    }
    ASSERT_TRUE(recording.Close("frames", kFrames, &error)) << error;
  }
  std::string error;
  std::unique_ptr<RunReplay> replay = RunReplay::Load(path, "test", "", &error);
  ASSERT_TRUE(replay) << error;
  InputState input;
  NoEvents events;
  for (int frame = 1; frame <= kFrames; ++frame) {
    input.BeginFrame();
    replay->Feed(frame, input, events);
    input.EndEvents(1.0f / 60);
    replayed.push_back(Read(input));
    replay->EndFrame(frame);
  }
  // Removed before the checks, since a failed ASSERT leaves the test at once.
  std::filesystem::remove(path);
  ASSERT_EQ(replayed.size(), live.size());
  for (size_t i = 0; i < live.size(); ++i) EXPECT_EQ(replayed[i], live[i]) << "frame " << i + 1;
  // (0.75 - 0.19) / 0.81 to the right, full down, and B pressed.
  EXPECT_NEAR(live[1].horizontal, 0.6914f, 1e-4f);
  // Index 1 is frame 2. The stick's 0.75 came in frame 1 and still holds.
  EXPECT_TRUE(live[1].vertical == -1 && live[1].cancelDown);
  EXPECT_TRUE(live[4 - 1].cancelUp && live[4 - 1].horizontal == 0);  // the pad went with B held
}

}  // namespace
