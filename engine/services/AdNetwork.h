// The in-process stand-in for the ad network the mediation adapter talks to: SDK start-up with a
// success flag, interstitial, rewarded and banner loads that succeed or fail after the latencies and
// fill rates of ServicesSettings, and showing. A load asked for before the SDK has started waits
// for it. Every answer reaches its listeners on the main
// thread, in a later frame than the call that caused it (Update delivers them; ServicesSystem calls
// it each frame). An ad on screen ends when its time is up (where no person watches), when its
// close control is pressed, or when a script says "close" (early: a rewarded video earns nothing)
// or "watch" (to the end).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/services/ServicesSettings.h"

namespace engine::services {

enum class AdErrorCode : int32_t { NoFill, NoNetwork, Timeout, InternalError, AdNotReady, DisplayFailed };
std::string_view AdErrorCodeName(AdErrorCode code);
std::optional<AdErrorCode> AdErrorCodeFromName(std::string_view name);
std::string AdErrorCodeNames();

enum class AdFormat : uint8_t { Interstitial, Rewarded, Banner };
std::string_view AdFormatName(AdFormat format);

enum class BannerPosition : uint8_t { BottomCenter, TopCenter };

// The requests whose answers a real network decides, and a recording of the run keeps: the SDK's
// start and the loads of each format.
enum class AdRequest : uint8_t { Sdk, Interstitial, Rewarded, Banner };
inline constexpr int kAdRequestKinds = 4;
std::string_view AdRequestName(AdRequest request);  // "sdk", "interstitial", "rewarded", "banner"
std::optional<AdRequest> AdRequestFromName(std::string_view name);

// One answer: delivered in `frame`, `latency` seconds after its request was made, with `result`:
// "success" or "failure" for the SDK's start; "loaded" or an error code name for an interstitial
// or rewarded load; "loaded" or "failed" for the banner.
struct AdAnswer {
  int64_t frame = 0;
  double latency = 0;
  std::string result;
};
// Whether `result` is one the request can have.
bool IsAdResult(AdRequest request, std::string_view result);

// What a person sees of the ads: an overlay in a window, nothing headless.
class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  virtual void ShowFullScreen(AdFormat format, double duration) = 0;
  // Every frame while a full-screen ad is on: seconds left, and whether its reward is earned.
  virtual void Tick(double remaining, bool rewardEarned) = 0;
  virtual void HideFullScreen() = 0;
  virtual void SetBannerVisible(bool visible, BannerPosition position, Color background) = 0;
  // Opens the debugger listing `states` (one line per format), or closes it.
  virtual void SetDebuggerOpen(bool open, const std::string& states) = 0;
  // Whether the debugger is open; only then is it told the states.
  virtual bool DebuggerOpen() const = 0;
  // Every frame while the debugger is open: the states now.
  virtual void UpdateDebugger(const std::string& states) = 0;
};

class AdNetwork {
 public:
  struct Notifications {
    Event<bool /*success*/, const std::string& /*consentDialogState*/> OnSdkInitialized{"AdNetwork.OnSdkInitialized"};
    Event<const std::string&> OnInterstitialLoaded{"AdNetwork.OnInterstitialLoaded"};
    Event<const std::string&, AdErrorCode> OnInterstitialLoadFailed{"AdNetwork.OnInterstitialLoadFailed"};
    Event<const std::string&, AdErrorCode> OnInterstitialDisplayFailed{"AdNetwork.OnInterstitialDisplayFailed"};
    Event<const std::string&> OnInterstitialHidden{"AdNetwork.OnInterstitialHidden"};
    Event<const std::string&> OnInterstitialDisplayed{"AdNetwork.OnInterstitialDisplayed"};
    Event<const std::string&> OnRewardedLoaded{"AdNetwork.OnRewardedLoaded"};
    Event<const std::string&, AdErrorCode> OnRewardedLoadFailed{"AdNetwork.OnRewardedLoadFailed"};
    Event<const std::string&, AdErrorCode> OnRewardedDisplayFailed{"AdNetwork.OnRewardedDisplayFailed"};
    Event<const std::string&> OnRewardedDisplayed{"AdNetwork.OnRewardedDisplayed"};
    Event<const std::string&> OnRewardedHidden{"AdNetwork.OnRewardedHidden"};
    // Unit id, reward label, reward amount.
    Event<const std::string&, const std::string&, int> OnRewardedReceivedReward{"AdNetwork.OnRewardedReceivedReward"};
  };
  static Notifications& Events();

  static void Configure(const ServicesSettings& settings);
  static const ServicesSettings& Settings();
  // Whether full-screen ads end by themselves when their time is up (no person to close them).
  static void SetAutoClose(bool on);
  static void SetPresenter(AdPresenter* presenter);

  static void SetSdkKey(std::string key);
  static void InitializeSdk();
  static bool IsInitialized();

  static void LoadInterstitial(const std::string& unitId);
  static bool IsInterstitialReady(const std::string& unitId);
  static void ShowInterstitial(const std::string& unitId);
  static void LoadRewardedAd(const std::string& unitId);
  static bool IsRewardedAdReady(const std::string& unitId);
  static void ShowRewardedAd(const std::string& unitId);

  static void CreateBanner(const std::string& unitId, BannerPosition position);
  static void SetBannerBackgroundColor(const std::string& unitId, Color color);
  static void LoadBanner(const std::string& unitId);
  static void ShowBanner(const std::string& unitId);
  static void HideBanner(const std::string& unitId);
  static bool IsBannerVisible();

  static void ShowMediationDebugger();
  static void HideMediationDebugger();
  // One line per format: its unit, state, failed loads in a row and what is on screen.
  static std::string DescribeStates();

  // The ad on screen ends now: closed early, or watched to the end.
  static void Close();
  static void Watch();
  static bool IsShowing();

  // --record: hears every answer as it is delivered; n counts the requests of its kind from 1.
  static void SetAnswerRecorder(std::function<void(AdRequest, int n, const AdAnswer&)> recorder);
  // --replay: the answers come from here instead of the settings and the stand-in's draws, each in
  // its recorded frame. Nothing for a request the recorded run never saw answered: it stays open.
  static void SetAnswerSource(std::function<std::optional<AdAnswer>(AdRequest, int n)> source);

  // Delivers what is due: `now` in unscaled seconds, `frame` the frame number.
  static void Update(double now, int64_t frame);
  // Nothing loaded, nothing pending, no listeners, default settings (the recorder and source stay).
  static void Reset();
};

}  // namespace engine::services
