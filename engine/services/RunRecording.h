// Recordings of a run (--record FILE) and their replay (--replay FILE). A recording is JSON lines:
// a header with what the run started from (build, game data, seed, clock, screen, settings, the save
// and service files), then, in the order they happened, every input event and application
// notification with its frame, each measured frame delta, every ad network answer and remote values
// reading, and an end line. docs/DATA.md "Recordings" describes the lines.
//
// The services' answers are recorded rather than re-derived: a real network's fill and latency are
// not reproducible, so a replay feeds the recorded answers back in their frames and never asks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/JsonText.h"
#include "engine/platform/RunTape.h"
#include "engine/platform/RuntimePlatform.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/RemoteValues.h"

namespace engine::services {

inline constexpr int kRecordingFormat = 1;
// A recording larger than this is refused before it is read.
inline constexpr uintmax_t kMaxRecordingBytes = 512ull << 20;
// Every this many frames a recording notes a digest of the run's state, so a replay that goes
// another way is caught near where it parted.
inline constexpr int64_t kCheckEvery = 60;

// What the digest is made of (the caller's choice: cheap, and the same on every run that repeats).
using StateDigest = std::function<std::string()>;

struct RecordingHeader {
  std::string version;  // the behaviour of the build: a replay needs the same
  std::string build;    // what the build was made from, for people (commit, changes)
  std::string data;     // a hash of the game data files
  uint32_t seed = 0;
  int64_t clock = 0;  // the date clock's start, in ticks
  RuntimePlatform platform = RuntimePlatform::Headless;
  int width = 540, height = 960;
  float dpi = 96;
  float fixedDelta = 0;  // the real delta of every frame; 0: measured, recorded frame by frame
  bool offline = false;
  bool adsVisible = false;    // the ads were drawn (a window or pictures)
  bool adsAutoClose = true;   // full-screen ads ended by themselves
  std::string scene;
  std::vector<std::string> setPrefs;       // --set-pref, in order
  std::optional<std::string> prefsJson;    // prefs.json as it was at start; none: there was none
  std::optional<std::string> servicesJson; // services.json as it was at start
  std::string services;                    // --services
  std::string analyticsSession;            // the analytics client's session id, taken again by a replay
  Json run;  // how the recorded run was started, for people: mode, frames, script, bot, folders
};

// Writes a recording while the run goes. Open it, write the header once the application has
// started, and Close it after the run; in between it hears the application, the script's clock and
// ad entries, the ad network's answers and the remote values' readings.
class RunRecording : public RunRecorder {
 public:
  RunRecording();
  ~RunRecording() override;
  RunRecording(const RunRecording&) = delete;
  RunRecording& operator=(const RunRecording&) = delete;

  bool Open(const std::string& path, std::string* error);
  void WriteHeader(const RecordingHeader& header);
  // In a window: the date clock follows the frames' measured deltas, and a return from the
  // background jumps it by the real time spent there (recorded like a script's clock jump).
  void SetClockFollowsRealTime(bool on) { clockFollowsRealTime_ = on; }
  void SetStateDigest(StateDigest digest) { digest_ = std::move(digest); }
  // The end line (how the run ended, the frames it ran); false with the reason when any line could
  // not be written.
  bool Close(std::string_view reason, int64_t frames, std::string* error);

  void BeginStep(int64_t frame) override;
  void SetSource(InputSource source) override { source_ = source; }
  void OnPointer(PointerKind kind, float x, float y, int button) override;
  void OnTouch(int fingerId, TouchPhase phase, float x, float y) override;
  void OnKey(Key key, bool down) override;
  void OnText(std::string_view utf8) override;
  void OnMousePresent(bool present) override;
  void OnTextEventsPresent(bool present) override;
  void OnGamepadAxis(GamepadAxis axis, float value) override;
  void OnGamepadButton(GamepadButton button, bool down) override;
  void OnGamepadReleased() override;
  void OnFocus(bool focused) override;
  void OnPause(bool paused) override;
  void OnQuit() override;
  void OnResize(int width, int height) override;
  void OnWaited() override;
  void OnMeasuredDelta(float seconds) override;
  void EndFrame() override;

 private:
  void Line(Json line);
  void Flush();
  Json Event(std::string_view kind, Json value);
  Json By(Json line) const;

  std::string path_;
  std::FILE* file_ = nullptr;
  std::string failure_;
  int64_t frame_ = 0;
  int64_t lines_ = 0;
  InputSource source_ = InputSource::Device;
  bool lastWasWait_ = false;
  bool dirty_ = false;
  bool mousePresent_ = false, textEvents_ = false;
  bool clockFollowsRealTime_ = false;
  std::chrono::steady_clock::time_point pausedAt_{};
  StateDigest digest_;
};

// A recording read back and checked whole, then fed to the run in place of the devices, the script,
// the bot and the services.
class RunReplay : public RunPlayback {
 public:
  // Reads and checks `path`. A recording of another build is refused first, naming both versions;
  // then any fault names the file and the line: "run.jsonl: line 12 (/x): ...". Nothing on failure.
  // `build` says what this build was made from, for the message.
  static std::unique_ptr<RunReplay> Load(const std::string& path, std::string_view version, std::string_view build,
                                         std::string* error);
  ~RunReplay() override;
  RunReplay(const RunReplay&) = delete;
  RunReplay& operator=(const RunReplay&) = delete;

  const RecordingHeader& Header() const { return header_; }
  int64_t Frames() const { return endFrames_; }
  // The frames a replay may run: one more for a run that was told to quit, whose quit is fed as
  // that frame begins.
  int64_t FrameLimit() const { return endFrames_ + (endedByQuit_ ? 1 : 0); }
  const std::string& Path() const { return path_; }
  // Makes the ad network and the remote values answer from the recording (until destroyed), and
  // compares the state digests with `digest`.
  void Install(StateDigest digest);

  void Feed(int64_t frame, InputState& input, PlatformEvents& events) override;
  std::optional<float> MeasuredDelta() override { return delta_; }
  void EndFrame(int64_t frame) override;

  // After the run: false with the first place the replay left the recording (an event it never
  // fed, an answer never asked for, a different end), which means the run did not repeat.
  bool Finish(int64_t framesRun, std::string* error) const;

  struct Op;

 private:
  RunReplay() = default;
  void Apply(const Op& op, InputState& input, PlatformEvents& events);
  void Diverged(std::string what);

  struct Answer {
    AdAnswer answer;
    int line = 0;
    bool used = false;
  };
  struct Reading {
    int64_t frame = 0;
    RemoteReload reload;
    int line = 0;
    bool used = false;
  };

  std::string path_;
  RecordingHeader header_;
  std::vector<Op> ops_;
  size_t next_ = 0;
  std::map<std::pair<int, int>, Answer> answers_;  // (request kind, n)
  std::vector<Reading> readings_;
  struct Check {
    std::string digest;
    int line = 0;
  };
  std::map<int64_t, Check> checks_;
  StateDigest digest_;
  int64_t endFrames_ = 0;
  bool endedByQuit_ = false;
  std::optional<float> delta_;
  std::string divergence_;
  bool installed_ = false;
};

// Reads a small file whole for a header (prefs.json, services.json): nothing when there is none;
// false with the reason when it is not a regular file, or larger than `cap`, or unreadable.
bool ReadStartFile(const std::string& path, uintmax_t cap, std::optional<std::string>& out, std::string* error);

// A hash of every file under `root` (names and contents, in name order): the game data a run read.
std::string HashDataFolder(const std::string& root);

}  // namespace engine::services
