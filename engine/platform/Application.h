// The application: runs the main loop over a platform backend (per frame: device events and
// scripted input into the input state, focus/pause/quit to the world, then the world's frame), and
// answers the static questions game code asks about where and how it runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/InputScript.h"
#include "engine/platform/InputState.h"
#include "engine/platform/PlatformBackend.h"
#include "engine/platform/RunTape.h"
#include "engine/platform/RuntimePlatform.h"

namespace engine {

class World;

struct ApplicationConfig {
  BackendConfig backend;
  int64_t frames = -1;                   // frames to run; < 0 runs until Quit
  const InputScript* script = nullptr;   // not owned; fed before each frame
  // Input made up while the run goes (the --autoplay bot): called after the script, before each frame,
  // with the frame number the script would use.
  std::function<void(int64_t frame, InputState& input)> inputSource;
  float fixedRealDelta = 1.0f / 60.0f;   // for fixed-delta backends when the world's time sets none (--delta)
  bool offline = false;                  // InternetReachable() answers false
  std::string dataPath;                  // what DataPath() answers
  // The date clock: virtual from this instant (ticks, see Clock) when set; otherwise virtual from
  // the real time at start in fixed-delta and scripted runs, and the system clock in a window.
  std::optional<int64_t> clockStart;
  // --record: hears every event and notification the run takes (not owned).
  RunRecorder* recorder = nullptr;
  // --replay: the events and notifications come from here instead (not owned); the backend's own
  // only end the run (a closed window, a signal).
  RunPlayback* playback = nullptr;
};

class Application : private PlatformEvents {
 public:
  Application(std::unique_ptr<PlatformBackend> backend, ApplicationConfig config);
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Start, frames until the end, quit, shutdown. 0 on a normal end, 2 when the backend cannot start
  // (error then says why).
  int Run(World& world, std::string* error);
  // The same in pieces, for tests and tools that drive frames themselves.
  bool Start(World& world, std::string* error);
  bool Step();  // one frame; false once the run is over (quit asked, frames done)
  void Finish();  // OnApplicationQuit to the world, then the backend closes; once

  InputState& GetInput() { return input_; }
  PlatformBackend& Backend() { return *backend_; }
  int64_t FramesRun() const { return framesRun_; }

  // --- Static facts for game code; sensible answers when no application runs (unit tests).
  static Application* Current();
  static RuntimePlatform Platform();
  static bool InternetReachable();
  static void SetInternetReachable(bool reachable);
  static bool IsDebugBuild();
  static bool IsFocused();
  static bool IsPaused();
  static std::string DataPath();
  static void SetDataPath(std::string path);
  // Ends the run after the current frame (OnApplicationQuit follows).
  static void Quit();
  static bool IsQuitting();
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);

 private:
  void Focus(bool focused) override;
  void Pause(bool paused) override;
  void QuitRequested() override;
  void Resized(int width, int height) override;
  float NextDelta();

  // What a replay's backend reports: only a quit counts.
  struct QuitOnly : PlatformEvents {
    void Focus(bool) override {}
    void Pause(bool) override {}
    void QuitRequested() override;
    void Resized(int, int) override {}
  };

  std::unique_ptr<PlatformBackend> backend_;
  ApplicationConfig config_;
  InputState input_;
  InputState backendInput_;  // a replay's backend writes here, unread
  QuitOnly backendEvents_;
  World* world_ = nullptr;
  int64_t framesRun_ = 0;
  bool started_ = false;
  bool finished_ = false;
  std::chrono::steady_clock::time_point lastTick_;
};

}  // namespace engine
