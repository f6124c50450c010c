// What the main loop tells a recording of the run (--record), and what it asks a replay of one
// (--replay) instead of the devices, the script and the bot. The application calls these at fixed
// points of a frame, so a replay feeds the same events at the same points in the same order.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/platform/InputState.h"
#include "engine/platform/PlatformBackend.h"

namespace engine {

// Who writes the input events that follow: the devices (untraced), or the script and the bot,
// whose events are "input" trace lines.
enum class InputSource : uint8_t { Device, Script, Bot };

class RunRecorder : public InputObserver {
 public:
  // A step of the main loop begins for `frame` (a paused step repeats the frame it waits in).
  virtual void BeginStep(int64_t frame) = 0;
  virtual void SetSource(InputSource source) = 0;
  // The application notifications, as they reach the application.
  virtual void OnFocus(bool focused) = 0;
  virtual void OnPause(bool paused) = 0;
  virtual void OnQuit() = 0;
  virtual void OnResize(int width, int height) = 0;
  // The step ended without running the world (paused): what came in it belongs to no frame.
  virtual void OnWaited() = 0;
  // The real delta the frame runs with, when it was measured rather than fixed.
  virtual void OnMeasuredDelta(float seconds) = 0;
  // The frame ran (the world's frame and its presentation are done).
  virtual void EndFrame() = 0;
};

class RunPlayback {
 public:
  virtual ~RunPlayback() = default;
  // Feeds the recorded events of this step of `frame`: input into `input`, notifications to
  // `events`, in their recorded order, up to the next paused step.
  virtual void Feed(int64_t frame, InputState& input, PlatformEvents& events) = 0;
  // The measured delta recorded for the frame fed last, if it had one.
  virtual std::optional<float> MeasuredDelta() = 0;
  // The frame ran.
  virtual void EndFrame(int64_t frame) = 0;
};

}  // namespace engine
