/*
 * Simulates an ad SDK inside the process. Requests change one shared State and queue their
 * answers, which Update delivers in a later frame as notifications. Full-screen ads go from idle
 * through loading and ready to showing, and UpdateShow gives the reward and ends them. An answer's
 * result comes from the settings and a private random sequence, or from a recording when an answer
 * source is set. Update must run on the same clock and frame count as Time, because queued answers
 * are stamped from there.
 */
#include "engine/services/AdNetwork.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"

namespace engine::services {
namespace {

// AdErrorCodeFromName and AdErrorCodeNames go through this list, so a new code belongs here as
// well as in AdErrorCodeName.
constexpr AdErrorCode kCodes[] = {AdErrorCode::NoFill,        AdErrorCode::NoNetwork,  AdErrorCode::Timeout,
                                  AdErrorCode::InternalError, AdErrorCode::AdNotReady, AdErrorCode::DisplayFailed};

enum class Status : uint8_t { Idle, Loading, Ready, Showing };

const char* StatusName(Status s) {
  switch (s) {
    case Status::Idle: return "not loaded";
    case Status::Loading: return "loading";
    case Status::Ready: return "ready";
    case Status::Showing: return "showing";
  }
  return "?";
}

struct FullScreenState {
  std::string unit;
  Status status = Status::Idle;
  // Also the position in the settings' outcome string: the first answer reads its first character.
  int answered = 0;    // load answers so far
  int failsInRow = 0;  // for the debugger
  bool reloadAfterShow = false;
  bool waitsForInit = false;  // asked for before the SDK started
};

struct BannerState {
  std::string unit;
  // `wanted` is what the game asked for, `visible` what the presenter was last told;
  // UpdateBannerView brings them together.
  bool created = false, loading = false, loaded = false, wanted = false, visible = false;
  BannerPosition position = BannerPosition::BottomCenter;
  Color background{0, 0, 0, 0};
};

struct ShowState {
  bool active = false;
  // Until then UpdateShow leaves the ad alone, so neither reward nor end can come before the
  // displayed notification.
  bool displayed = false;  // the displayed notification went out
  AdFormat format = AdFormat::Interstitial;
  std::string unit;
  double start = 0;
  double duration = 0;
  bool earned = false;
  bool closeAsked = false;
  bool watchAsked = false;
};

struct Pending {
  double due;
  int64_t frame;  // queued during this frame; delivered in a later one
  // Breaks ties between answers due at the same time, so they come in the order they were queued.
  uint64_t seq;
  std::function<void()> fn;
  int64_t dueFrame = -1;  // a replayed answer: delivered in this frame, as it was when recorded
};

struct State {
  ServicesSettings settings;
  bool autoClose = true;
  AdPresenter* presenter = nullptr;
  std::string sdkKey;
  bool initStarted = false;
  bool initialized = false;
  FullScreenState interstitial, rewarded;
  BannerState banner;
  ShowState show;
  std::vector<Pending> pending;
  uint64_t seq = 0;
  double now = 0;
  int64_t frame = 0;
  std::array<int, kAdRequestKinds> requests{};  // requests made so far, by kind
  // Its own sequence: the fill rate draws must not move the game's random numbers.
  std::minstd_rand rng{20261223};
};

State& S() {
  static State s;
  return s;
}

// The recorder and the source live outside State, so Reset does not remove them.
std::function<void(AdRequest, int, const AdAnswer&)>& AnswerRecorder() {
  static std::function<void(AdRequest, int, const AdAnswer&)> recorder;
  return recorder;
}

std::function<std::optional<AdAnswer>(AdRequest, int)>& AnswerSource() {
  static std::function<std::optional<AdAnswer>(AdRequest, int)> source;
  return source;
}

// A request about to be answered later: its number, its latency, and in a replay the recorded answer.
struct Asked {
  AdRequest kind;
  int n = 0;
  double latency = 0;
  std::optional<AdAnswer> replayed;
  bool unanswered = false;  // replayed, and the recorded run never saw its answer
};

Asked Ask(AdRequest kind, double latency) {
  // Numbers start at 1 and run separately for each kind. A recording is matched by kind and
  // number, so a replay must make its requests of a kind in the same order.
  Asked asked{kind, ++S().requests[static_cast<size_t>(kind)], latency, std::nullopt, false};
  if (AnswerSource()) {
    asked.replayed = AnswerSource()(kind, asked.n);
    if (asked.replayed) {
      // The recorded latency replaces the one in the settings, so settings changed since do not
      // matter.
      asked.latency = asked.replayed->latency;
    } else {
      // The request then stays open for good, as it did in the recorded run: callers queue nothing
      // and leave their loading state set.
      asked.unanswered = true;
    }
  }
  return asked;
}

void Answered(const Asked& asked, std::string_view result) {
  // The frame written here is the one DueFrame later holds a replayed answer to.
  if (AnswerRecorder()) AnswerRecorder()(asked.kind, asked.n, AdAnswer{S().frame, asked.latency, std::string(result)});
}

void Trace(std::string_view name, trace::Args args = {}) {
  trace::Write("ads", std::string("AdNetwork.") + std::string(name), args);
}

// Stamped with the frame that runs now, so the answer comes in a later one.
void Queue(double delay, std::function<void()> fn, int64_t dueFrame = -1) {
  State& s = S();
  s.pending.push_back({Time::UnscaledTime() + delay, Time::FrameCount(), s.seq++, std::move(fn), dueFrame});
}

// -1 means the answer is due by time, not by frame.
int64_t DueFrame(const Asked& asked) { return asked.replayed ? asked.replayed->frame : -1; }

FullScreenState& StateOf(AdFormat f) { return f == AdFormat::Rewarded ? S().rewarded : S().interstitial; }

void Load(AdFormat format, const std::string& unit) {
  State& s = S();
  FullScreenState& f = StateOf(format);
  f.unit = unit;
  Trace(format == AdFormat::Rewarded ? "LoadRewardedAd" : "LoadInterstitial",
        trace::Args().Add(unit).Add(StatusName(f.status)));
  // A load under way or an ad not yet shown is enough, so no second request is made or numbered.
  if (f.status == Status::Loading || f.status == Status::Ready) return;
  // Asked for before the SDK is up: it starts once the SDK is, so its answer has a listener.
  if (!s.initialized) {
    f.waitsForInit = true;
    return;
  }
  if (f.status == Status::Showing) {
    // UpdateShow starts the load once the ad on screen has closed.
    f.reloadAfterShow = true;
    return;
  }
  f.status = Status::Loading;
  const bool rewarded = format == AdFormat::Rewarded;
  double latency = rewarded ? s.settings.rewardedLatency : s.settings.interstitialLatency;
  Asked asked = Ask(rewarded ? AdRequest::Rewarded : AdRequest::Interstitial, latency);
  if (asked.unanswered) return;
  // Copies are captured, and the state is looked up again on delivery, since the call that queued
  // this has long returned.
  Queue(asked.latency, [format, rewarded, asked] {
    State& s = S();
    FullScreenState& f = StateOf(format);
    // An answer that no longer has a load waiting for it is dropped.
    if (f.status != Status::Loading) return;
    ++f.answered;
    std::optional<AdErrorCode> error;
    if (asked.replayed) {
      if (asked.replayed->result != "loaded")
        error = AdErrorCodeFromName(asked.replayed->result).value_or(AdErrorCode::InternalError);
    } else {
      const std::string& outcomes = rewarded ? s.settings.rewardedOutcomes : s.settings.interstitialOutcomes;
      double fill = rewarded ? s.settings.rewardedFill : s.settings.interstitialFill;
      // Drawn even when the outcome string decides, so a longer or shorter string does not shift
      // the later draws.
      double draw = std::uniform_real_distribution<double>(0.0, 1.0)(s.rng);
      size_t index = static_cast<size_t>(f.answered - 1);
      // With outcomes "FS" the first load fails, the second succeeds and from the third on the
      // draw decides: at a fill of 0.8 a draw of 0.35 loads, 0.9 does not.
      bool filled = index < outcomes.size() ? outcomes[index] == 'S' : draw < fill;
      // Being offline overrides even a scripted success.
      if (!Application::InternetReachable()) {
        error = AdErrorCode::NoNetwork;
      } else if (!filled) {
        // A name in the settings that is no known code counts as NoFill.
        error = AdErrorCodeFromName(s.settings.loadError).value_or(AdErrorCode::NoFill);
      }
    }
    // Recorded before the listeners run, so it stands ahead of anything they set off.
    Answered(asked, error ? AdErrorCodeName(*error) : "loaded");
    AdNetwork::Notifications& n = AdNetwork::Events();
    if (error) {
      // The status changes before the notification, so a listener can ask for the next load
      // straight away.
      f.status = Status::Idle;
      ++f.failsInRow;
      (rewarded ? n.OnRewardedLoadFailed : n.OnInterstitialLoadFailed).Invoke(f.unit, *error);
    } else {
      f.status = Status::Ready;
      f.failsInRow = 0;
      (rewarded ? n.OnRewardedLoaded : n.OnInterstitialLoaded).Invoke(f.unit);
    }
  }, DueFrame(asked));
}

bool IsReady(AdFormat format, const std::string& unit) {
  FullScreenState& f = StateOf(format);
  return f.status == Status::Ready && f.unit == unit;
}

void Show(AdFormat format, const std::string& unit) {
  State& s = S();
  FullScreenState& f = StateOf(format);
  const bool rewarded = format == AdFormat::Rewarded;
  Trace(rewarded ? "ShowRewardedAd" : "ShowInterstitial", trace::Args().Add(unit).Add(StatusName(f.status)));
  auto failDisplay = [rewarded, unit](AdErrorCode code) {
    // Queued even without delay, so the caller is never called back from inside its own Show.
    Queue(0, [rewarded, unit, code] {
      AdNetwork::Notifications& n = AdNetwork::Events();
      (rewarded ? n.OnRewardedDisplayFailed : n.OnInterstitialDisplayFailed).Invoke(unit, code);
    });
  };
  // Only one full-screen ad can be up at a time, whichever its format.
  if (f.status != Status::Ready || f.unit != unit || s.show.active) {
    failDisplay(AdErrorCode::AdNotReady);
    return;
  }
  if (s.settings.displayFail) {
    // A failed display uses the ad up; it has to be loaded again.
    f.status = Status::Idle;
    failDisplay(AdErrorCode::DisplayFailed);
    return;
  }
  f.status = Status::Showing;
  s.show = ShowState{};
  s.show.active = true;
  s.show.format = format;
  s.show.unit = unit;
  s.show.start = Time::UnscaledTime();
  s.show.duration = rewarded ? s.settings.rewardedDuration : s.settings.interstitialDuration;
  if (s.presenter) s.presenter->ShowFullScreen(format, s.show.duration);
  // Arrives in the next frame at the earliest, even for an ad with no duration.
  Queue(0, [rewarded, unit] {
    S().show.displayed = true;
    AdNetwork::Notifications& n = AdNetwork::Events();
    (rewarded ? n.OnRewardedDisplayed : n.OnInterstitialDisplayed).Invoke(unit);
  });
}

void UpdateBannerView() {
  State& s = S();
  bool visible = s.banner.created && s.banner.loaded && s.banner.wanted;
  // The presenter hears of changes only, so callers may call this after any step.
  if (visible == s.banner.visible) return;
  s.banner.visible = visible;
  Trace(visible ? "BannerShown" : "BannerHidden", trace::Args().Add(s.banner.unit));
  if (s.presenter) s.presenter->SetBannerVisible(visible, s.banner.position, s.banner.background);
}

// The full-screen ad on screen: its reward and its end.
void UpdateShow() {
  State& s = S();
  ShowState& show = s.show;
  if (!show.active || !show.displayed) return;
  // An ad of 30 s started at 100 has 18 s left at 112; below zero it has run out.
  double remaining = show.duration - (s.now - show.start);
  AdNetwork::Notifications& n = AdNetwork::Events();
  const bool rewarded = show.format == AdFormat::Rewarded;
  // Closed early, a rewarded video earns nothing.
  if (rewarded && !show.earned && !show.closeAsked && (remaining <= 0 || show.watchAsked)) {
    show.earned = true;
    n.OnRewardedReceivedReward.Invoke(show.unit, "reward", 1);
  }
  // With auto close off, an ad that has run out stays up until Close or Watch is called; a reward
  // earned by then is kept.
  if (show.closeAsked || show.watchAsked || (s.autoClose && remaining <= 0)) {
    // Copied because the show state is cleared before the listeners run, which lets them load or
    // show another ad from the notification.
    std::string unit = show.unit;
    FullScreenState& f = StateOf(show.format);
    f.status = Status::Idle;
    show = ShowState{};
    if (s.presenter) s.presenter->HideFullScreen();
    (rewarded ? n.OnRewardedHidden : n.OnInterstitialHidden).Invoke(unit);
    // If a listener has already started a load, the Load below finds it under way and does
    // nothing.
    if (f.reloadAfterShow) {
      f.reloadAfterShow = false;
      Load(rewarded ? AdFormat::Rewarded : AdFormat::Interstitial, f.unit);
    }
    return;
  }
  if (s.presenter) s.presenter->Tick(std::max(0.0, remaining), show.earned);
}

}  // namespace

std::string_view AdErrorCodeName(AdErrorCode code) {
  switch (code) {
    case AdErrorCode::NoFill: return "NoFill";
    case AdErrorCode::NoNetwork: return "NoNetwork";
    case AdErrorCode::Timeout: return "Timeout";
    case AdErrorCode::InternalError: return "InternalError";
    case AdErrorCode::AdNotReady: return "AdNotReady";
    case AdErrorCode::DisplayFailed: return "DisplayFailed";
  }
  return "InternalError";
}

// The match is exact, including case; anything else gives nullopt and the caller picks the
// fallback.
std::optional<AdErrorCode> AdErrorCodeFromName(std::string_view name) {
  for (AdErrorCode c : kCodes)
    if (AdErrorCodeName(c) == name) return c;
  return std::nullopt;
}

std::string AdErrorCodeNames() {
  std::string out;
  for (AdErrorCode c : kCodes) out += (out.empty() ? "" : ", ") + std::string(AdErrorCodeName(c));
  return out;
}

std::string_view AdRequestName(AdRequest request) {
  switch (request) {
    case AdRequest::Sdk: return "sdk";
    case AdRequest::Interstitial: return "interstitial";
    case AdRequest::Rewarded: return "rewarded";
    case AdRequest::Banner: return "banner";
  }
  return "?";
}

std::optional<AdRequest> AdRequestFromName(std::string_view name) {
  for (AdRequest r : {AdRequest::Sdk, AdRequest::Interstitial, AdRequest::Rewarded, AdRequest::Banner})
    if (AdRequestName(r) == name) return r;
  return std::nullopt;
}

// Checks a result against the words Answered writes for that kind of request: full-screen loads
// name their error code, while a banner only says "failed".
bool IsAdResult(AdRequest request, std::string_view result) {
  switch (request) {
    case AdRequest::Sdk: return result == "success" || result == "failure";
    case AdRequest::Banner: return result == "loaded" || result == "failed";
    case AdRequest::Interstitial:
    case AdRequest::Rewarded: return result == "loaded" || AdErrorCodeFromName(result).has_value();
  }
  return false;
}

void AdNetwork::SetAnswerRecorder(std::function<void(AdRequest, int n, const AdAnswer&)> recorder) {
  AnswerRecorder() = std::move(recorder);
}

void AdNetwork::SetAnswerSource(std::function<std::optional<AdAnswer>(AdRequest, int n)> source) {
  AnswerSource() = std::move(source);
}

std::string_view AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return "Interstitial";
    case AdFormat::Rewarded: return "Rewarded";
    case AdFormat::Banner: return "Banner";
  }
  return "?";
}

AdNetwork::Notifications& AdNetwork::Events() {
  // Never destroyed: listeners that go at exit still find it.
  static Notifications& n = *new Notifications();
  return n;
}

void AdNetwork::Configure(const ServicesSettings& settings) { S().settings = settings; }
const ServicesSettings& AdNetwork::Settings() { return S().settings; }
void AdNetwork::SetAutoClose(bool on) { S().autoClose = on; }
void AdNetwork::SetPresenter(AdPresenter* presenter) { S().presenter = presenter; }
void AdNetwork::SetSdkKey(std::string key) { S().sdkKey = std::move(key); }

void AdNetwork::InitializeSdk() {
  State& s = S();
  Trace("InitializeSdk", trace::Args().Add(s.sdkKey));
  // One start per run: later calls are traced but make no request.
  if (s.initStarted) return;
  s.initStarted = true;
  Asked asked = Ask(AdRequest::Sdk, s.settings.initDelay);
  if (asked.unanswered) return;
  Queue(asked.latency, [asked] {
    State& s = S();
    // Set even if the start failed, and before the notification, so that a listener's Load goes
    // ahead instead of waiting again.
    s.initialized = true;
    // The connection is checked when the answer comes, not when the start was asked for.
    bool success = asked.replayed ? asked.replayed->result == "success"
                                  : s.settings.initSuccess && Application::InternetReachable();
    Answered(asked, success ? "success" : "failure");
    Events().OnSdkInitialized.Invoke(success, "DoesNotApply");
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded}) {
      FullScreenState& st = StateOf(f);
      if (!st.waitsForInit) continue;
      // Cleared first, then the load goes through the normal path and gets its own latency and
      // request number.
      st.waitsForInit = false;
      Load(f, st.unit);
    }
  }, DueFrame(asked));
}

bool AdNetwork::IsInitialized() { return S().initialized; }

void AdNetwork::LoadInterstitial(const std::string& unitId) { Load(AdFormat::Interstitial, unitId); }
bool AdNetwork::IsInterstitialReady(const std::string& unitId) { return IsReady(AdFormat::Interstitial, unitId); }
void AdNetwork::ShowInterstitial(const std::string& unitId) { Show(AdFormat::Interstitial, unitId); }
void AdNetwork::LoadRewardedAd(const std::string& unitId) { Load(AdFormat::Rewarded, unitId); }
bool AdNetwork::IsRewardedAdReady(const std::string& unitId) { return IsReady(AdFormat::Rewarded, unitId); }
void AdNetwork::ShowRewardedAd(const std::string& unitId) { Show(AdFormat::Rewarded, unitId); }

void AdNetwork::CreateBanner(const std::string& unitId, BannerPosition position) {
  BannerState& b = S().banner;
  Trace("CreateBanner", trace::Args().Add(unitId));
  b.unit = unitId;
  b.created = true;
  b.position = position;
  UpdateBannerView();
}

void AdNetwork::SetBannerBackgroundColor(const std::string& unitId, Color color) {
  // Passed on by UpdateBannerView when the banner is next shown or hidden.
  if (unitId == S().banner.unit) S().banner.background = color;
}

void AdNetwork::LoadBanner(const std::string& unitId) {
  State& s = S();
  BannerState& b = s.banner;
  Trace("LoadBanner", trace::Args().Add(unitId));
  // A banner must be created before it can load, and once loaded it is not requested again.
  if (!b.created || unitId != b.unit || b.loading || b.loaded) return;
  b.loading = true;
  Asked asked = Ask(AdRequest::Banner, s.settings.bannerLatency);
  if (asked.unanswered) return;
  Queue(asked.latency, [asked] {
    State& s = S();
    BannerState& b = s.banner;
    b.loading = false;
    if (asked.replayed) {
      b.loaded = asked.replayed->result == "loaded";
    } else {
      double draw = std::uniform_real_distribution<double>(0.0, 1.0)(s.rng);
      // The draw is taken above whatever the connection, so being offline does not shift the
      // random sequence.
      b.loaded = Application::InternetReachable() && draw < s.settings.bannerFill;
    }
    Answered(asked, b.loaded ? "loaded" : "failed");
    // Banner results reach the trace only; no notification goes out for them.
    Trace(b.loaded ? "BannerLoaded" : "BannerLoadFailed", trace::Args().Add(b.unit));
    UpdateBannerView();
  }, DueFrame(asked));
}

void AdNetwork::ShowBanner(const std::string& unitId) {
  BannerState& b = S().banner;
  Trace("ShowBanner", trace::Args().Add(unitId));
  if (!b.created || unitId != b.unit) return;
  b.wanted = true;
  // Asking to show also loads if needed. The banner then appears when the answer comes, because
  // `wanted` is already set; after a failed load another ShowBanner tries again.
  if (!b.loaded) LoadBanner(unitId);
  UpdateBannerView();
}

void AdNetwork::HideBanner(const std::string& unitId) {
  BannerState& b = S().banner;
  Trace("HideBanner", trace::Args().Add(unitId));
  if (unitId != b.unit) return;
  // The loaded banner is kept, so showing it again needs no new request.
  b.wanted = false;
  UpdateBannerView();
}

bool AdNetwork::IsBannerVisible() { return S().banner.visible; }

void AdNetwork::ShowMediationDebugger() {
  Trace("ShowMediationDebugger");
  if (S().presenter) S().presenter->SetDebuggerOpen(true, DescribeStates());
}

void AdNetwork::HideMediationDebugger() {
  Trace("HideMediationDebugger");
  if (S().presenter) S().presenter->SetDebuggerOpen(false, {});
}

// One line for the SDK, one for each full-screen format and one for the banner, then a last one
// while an ad is on screen.
std::string AdNetwork::DescribeStates() {
  State& s = S();
  auto unit = [](const std::string& u) { return u.empty() ? std::string("-") : u; };
  std::string out = "SDK: ";
  out += s.initialized ? "initialised" : s.initStarted ? "starting" : "not started";
  out += Application::InternetReachable() ? ", online" : ", offline";
  for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded}) {
    FullScreenState& st = StateOf(f);
    out += "\n" + std::string(AdFormatName(f)) + " " + unit(st.unit) + ": " + StatusName(st.status);
    if (st.failsInRow) out += ", " + std::to_string(st.failsInRow) + " failed in a row";
  }
  const BannerState& b = s.banner;
  out += "\nBanner " + unit(b.unit) + ": ";
  out += !b.created ? "not created" : b.loading ? "loading" : !b.loaded ? "not loaded" : b.visible ? "shown" : "hidden";
  if (s.show.active) {
    char left[32];
    // Uses the time of the last Update, as UpdateShow does, and stops at 0.0 for an ad held open
    // past its end.
    std::snprintf(left, sizeof left, "%.1f", std::max(0.0, s.show.duration - (s.now - s.show.start)));
    out += "\nOn screen: " + std::string(AdFormatName(s.show.format)) + ", " + left + " s left";
  }
  return out;
}

void AdNetwork::Close() {
  Trace("Close", trace::Args().Add(S().show.active));
  // Only a request; the next UpdateShow that finds the ad displayed acts on it.
  if (S().show.active) S().show.closeAsked = true;
}

void AdNetwork::Watch() {
  Trace("Watch", trace::Args().Add(S().show.active));
  // Stands in for watching to the end: a rewarded ad pays out and closes at once, an interstitial
  // just closes.
  if (S().show.active) S().show.watchAsked = true;
}

bool AdNetwork::IsShowing() { return S().show.active; }

void AdNetwork::Update(double now, int64_t frame) {
  State& s = S();
  s.now = now;
  s.frame = frame;
  // Due answers in time order; what they queue waits for a later frame. Most frames nothing is
  // due, and the queue is left as it is. A replayed answer is due in its recorded frame.
  auto waits = [&](const Pending& p) {
    // An answer queued in frame 10 with no delay comes in frame 11. One recorded in frame 50 waits
    // for frame 50, whatever the clock says.
    return p.frame >= frame || (p.dueFrame >= 0 ? frame < p.dueFrame : p.due > now);
  };
  if (!std::ranges::all_of(s.pending, waits)) {
    std::vector<Pending> due, later;
    for (Pending& p : s.pending) (waits(p) ? later : due).push_back(std::move(p));
    // The queue is settled before any answer runs, since answers add to it through Queue and would
    // otherwise disturb the loop over it.
    s.pending = std::move(later);
    std::ranges::sort(due, [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (Pending& p : due) p.fn();
  }
  // Runs after the answers, so an ad whose displayed notification has just gone out can already
  // end in this frame.
  UpdateShow();
  // The states are put into words only for an open debugger.
  if (s.presenter && s.presenter->DebuggerOpen()) s.presenter->UpdateDebugger(DescribeStates());
}

void AdNetwork::Reset() {
  AdPresenter* presenter = S().presenter;
  // Drops queued answers and settings, restarts the request numbers and reseeds the random
  // sequence, so a new run draws the same values as the first.
  S() = State{};
  S().presenter = presenter;
  // All listeners are removed as well and must subscribe again.
  Events() = Notifications{};
}

}  // namespace engine::services
