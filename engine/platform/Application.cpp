/*
 * Runs the main loop: each Step numbers the frame, gathers input from the device or a replay, then
 * from the script and the bot, settles the delta, and runs and presents one world frame. Start
 * must succeed before Step or Finish does anything, and Finish takes effect once. Focus, pause and
 * quit reach the loop as callbacks made while events are polled or fed; they change one
 * process-wide set of facts, which Step checks and the static accessors read. A quit therefore
 * only raises a flag, and the loop ends at the next check.
 */
#include "engine/platform/Application.h"

#include "engine/core/Clock.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"

namespace engine {
namespace {

// Process-wide, so the static questions have answers before an application exists and after it is
// gone. Start resets focused, paused and quitting; the constructor overwrites reachable and
// dataPath from its config.
struct Facts {
  Application* current = nullptr;
  bool focused = true;
  bool paused = false;
  bool reachable = true;
  bool quitting = false;
  std::string dataPath;
};

Facts& F() {
  static Facts facts;
  return facts;
}

}  // namespace

std::string_view RuntimePlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::Headless: return "Headless";
    case RuntimePlatform::Linux: return "Linux";
    case RuntimePlatform::Windows: return "Windows";
    case RuntimePlatform::MacOS: return "MacOS";
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::IPhone: return "IPhone";
  }
  return "Unknown";
}

Application::Application(std::unique_ptr<PlatformBackend> backend, ApplicationConfig config)
    : backend_(std::move(backend)), config_(std::move(config)) {
  F().current = this;
  F().reachable = !config_.offline;
  F().dataPath = config_.dataPath;
}

Application::~Application() {
  // Finish comes before current is cleared, so quit callbacks in the world can still use
  // Current(). After a successful Start, the world has to outlive the application unless Finish
  // has already run.
  if (started_ && !finished_) Finish();
  // A later Application may have taken the slot, and its entry must survive.
  if (F().current == this) F().current = nullptr;
  trace::BeginFrame(0);
}

bool Application::Start(World& world, std::string* error) {
  world_ = &world;
  // On failure started_ stays false, which makes Step return false and turns Finish and the
  // destructor's call to it into no-ops.
  if (!backend_->Create(config_.backend, error)) return false;
  started_ = true;
  trace::BeginFrame(0);
  F().focused = true;
  F().paused = false;
  F().quitting = false;
  input_.MakeCurrent();
  input_.SetObserver(config_.recorder);
  Screen::SetSize(backend_->Width(), backend_->Height());
  Screen::SetDpi(backend_->Dpi());
  TimeState& time = world.GetTime();
  // A delta already set on the world wins: 1/30 stays 1/30, while 0 becomes the config's value,
  // 1/60 by default.
  if (backend_->FixedDelta() && time.fixedRealDelta <= 0) time.fixedRealDelta = config_.fixedRealDelta;
  lastTick_ = std::chrono::steady_clock::now();
  // Date rules in fixed-delta and scripted runs must not depend on when the run happens.
  if (config_.clockStart || backend_->FixedDelta() || config_.script) {
    Clock::StartVirtual(config_.clockStart.value_or(Clock::SystemUtcNow()));
  } else {
    Clock::UseSystem();
  }
  trace::Write("app", "Application.Start",
               trace::Args().Add(RuntimePlatformName(backend_->Platform())).Add(Screen::Width()).Add(Screen::Height()));
  trace::Write("app", "Clock", trace::Args().Add(Clock::IsVirtual() ? "virtual" : "system").Add(Clock::FormatIso8601(Clock::UtcNow())));
  return true;
}

// The tick moves on even when a fixed delta is returned, so a later switch to measured time yields
// one frame's length and not the whole fixed stretch.
float Application::NextDelta() {
  auto now = std::chrono::steady_clock::now();
  float measured = std::chrono::duration<float>(now - lastTick_).count();
  lastTick_ = now;
  float fixed = world_->GetTime().fixedRealDelta;
  return fixed > 0 ? fixed : measured;
}

bool Application::Step() {
  if (!started_ || finished_ || F().quitting) return false;
  // Counts completed frames only, so steps spent paused do not use up the limit; a limit of 0 runs
  // none.
  if (config_.frames >= 0 && framesRun_ >= config_.frames) return false;

  // One numbering for the script, the bot, the trace and Time::FrameCount(): the first frame is 1,
  // and a frame begins with its input, so what is fed for frame N is stamped N (the world counts the
  // frame only in its time phase, after the input).
  const int64_t frame = world_->GetTime().frameCount + 1;
  trace::BeginFrame(frame);
  input_.BeginFrame();
  RunRecorder* recorder = config_.recorder;
  if (recorder) {
    recorder->BeginStep(frame);
    recorder->SetSource(InputSource::Device);
  }
  // The replay feeds the real input and this object's callbacks. The backend is still polled, into
  // a scratch state, so that closing the window can end the run.
  if (config_.playback) {
    config_.playback->Feed(frame, input_, *this);
    backendInput_.BeginFrame();
    backend_->PollEvents(backendInput_, backendEvents_);
  } else {
    backend_->PollEvents(input_, *this);
  }
  // Polling or feeding may just have changed these flags. The world's frame count has not moved,
  // so the next Step reuses this frame number; returning true lets it poll again, which is how a
  // resume arrives.
  if (F().quitting || F().paused) {
    if (recorder) recorder->OnWaited();
    // This frame does not run: what follows belongs to the last one that did.
    trace::BeginFrame(0);
    if (F().quitting) return false;
    backend_->WaitWhilePaused();
    return true;
  }
  if (config_.script) {
    if (recorder) recorder->SetSource(InputSource::Script);
    // Focus changes come first: losing focus releases what is held.
    if (std::optional<bool> focused = config_.script->FocusAt(frame)) Focus(*focused);
    config_.script->Feed(frame, input_, Screen::Width(), Screen::Height());
    // A new device speed from this frame on, the frame's own delta included.
    if (std::optional<double> delta = config_.script->DeltaAt(frame)) {
      world_->GetTime().fixedRealDelta = static_cast<float>(*delta);
      trace::Write("input", "delta", trace::Args().Add(*delta));
    }
  }
  if (config_.inputSource) {
    if (recorder) recorder->SetSource(InputSource::Bot);
    config_.inputSource(frame, input_);
  }
  float delta = NextDelta();
  // A recorded delta replaces the fixed or measured one; without one, NextDelta's value stands.
  if (config_.playback) {
    if (std::optional<float> recorded = config_.playback->MeasuredDelta()) delta = *recorded;
  }
  if (recorder && world_->GetTime().fixedRealDelta <= 0) recorder->OnMeasuredDelta(delta);
  input_.EndEvents(delta);

  backend_->BeginFrame();
  world_->Frame(delta);
  backend_->EndFrame();
  backend_->PresentAndWait(world_->GetTime());
  ++framesRun_;
  if (recorder) recorder->EndFrame();
  if (config_.playback) config_.playback->EndFrame(frame);

  // A quit raised during the world's frame lets that frame be presented and counted first, unlike
  // one raised while polling, which skips the frame.
  if (F().quitting) {
    backend_->RequestQuit();
    return false;
  }
  // False can accompany a frame that did run: with a limit of 3, the third call runs its frame and
  // returns false.
  return config_.frames < 0 || framesRun_ < config_.frames;
}

// Both flags are set before the world is told, so a nested call returns at once and quit callbacks
// see IsQuitting() as true. The backend closes last, still open during those callbacks.
void Application::Finish() {
  if (!started_ || finished_) return;
  finished_ = true;
  F().quitting = true;
  input_.SetObserver(nullptr);
  world_->SendApplicationQuit();
  trace::Write("app", "Application.Quit", trace::Args().Add(static_cast<long long>(framesRun_)));
  backend_->Shutdown();
}

int Application::Run(World& world, std::string* error) {
  if (!Start(world, error)) return 2;
  while (Step()) {
  }
  Finish();
  return 0;
}

// Repeated notifications stop at the first check, so the recorder and the world hear changes only.
// The fact is updated first, so IsFocused() already gives the new answer inside the world's
// callbacks.
void Application::Focus(bool focused) {
  if (F().focused == focused) return;
  F().focused = focused;
  if (config_.recorder) config_.recorder->OnFocus(focused);
  // Keys held while another window takes the keyboard would never see their release.
  if (!focused) input_.ReleaseAll();
  trace::Write("app", "Application.Focus", trace::Args().Add(focused));
  world_->SendApplicationFocus(focused);
}

void Application::Pause(bool paused) {
  if (F().paused == paused) return;
  F().paused = paused;
  if (config_.recorder) config_.recorder->OnPause(paused);
  if (paused) input_.ReleaseAll();
  // The time spent paused is no frame's delta.
  if (!paused) lastTick_ = std::chrono::steady_clock::now();
  trace::Write("app", "Application.Pause", trace::Args().Add(paused));
  world_->SendApplicationPause(paused);
}

void Application::QuitRequested() {
  // Only the first request is recorded, and none once Quit() has raised the flag.
  if (config_.recorder && !F().quitting) config_.recorder->OnQuit();
  F().quitting = true;
}

// Goes straight to the flag, past the recorder.
void Application::QuitOnly::QuitRequested() { Application::Quit(); }

void Application::Resized(int width, int height) {
  if (config_.recorder) config_.recorder->OnResize(width, height);
  Screen::SetSize(width, height);
}

Application* Application::Current() { return F().current; }

RuntimePlatform Application::Platform() {
  Application* app = F().current;
  return app ? app->backend_->Platform() : RuntimePlatform::Headless;
}

bool Application::InternetReachable() { return F().reachable; }
void Application::SetInternetReachable(bool reachable) { F().reachable = reachable; }

bool Application::IsDebugBuild() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

bool Application::IsFocused() { return F().focused; }
bool Application::IsPaused() { return F().paused; }
std::string Application::DataPath() { return F().dataPath; }
void Application::SetDataPath(std::string path) { F().dataPath = std::move(path); }

void Application::Quit() { F().quitting = true; }
bool Application::IsQuitting() { return F().quitting; }

int Application::TargetFrameRate() { return Time::TargetFrameRate(); }
void Application::SetTargetFrameRate(int fps) { Time::SetTargetFrameRate(fps); }

}  // namespace engine
