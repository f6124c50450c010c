// The ads manager and its limiter over a recording back end, with the date clock virtual and the
// preference store in a file of its own: availability, the interstitial cool-down, rewards, the
// remote values and the notifications.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/PreferenceStore.h"
#include "engine/platform/Application.h"
#include "engine/services/RemoteValues.h"
#include "game/core/GameManager.h"
#include "game/marketing/AdsManager.h"
#include "game/marketing/AdsSettings.h"
#include "game/marketing/ConcreteAdsLimiter.h"
#include "game/marketing/SdkAdsMediator.h"

namespace {
using namespace Module::MarketingSDK;
using engine::Clock;
using engine::PreferenceStore;
using engine::services::RemoteValues;

// Times in these tests are written in ticks, so adding 1 to a multiple of this is the smallest
// step past a limit. A second is 10000000 ticks.
constexpr int64_t kSecond = Clock::TicksPerSecond;

// Records every call; ads are ready as `ready` says.
class FakeAds : public IAdsImplementation {
 public:
  // The events are handed out by reference, so a test that invokes the member of the same object
  // reaches whatever the manager subscribed.
  engine::Event<AdType>& OnAdShowedEvent() override { return showed; }
  engine::Event<AdType>& OnAdHidedEvent() override { return hided; }
  engine::Event<AdType>& OnAdShowFailedEvent() override { return showFailed; }
  engine::Event<AdType>& OnAdAvailabilityChangedEvent() override { return availability; }
  engine::Event<const std::string&>& OnShouldGiveRewardEvent() override { return reward; }
  // The type is ignored and the flag stays true in these tests, so a refused ad is refused by the
  // manager or the limiter and not by the back end.
  bool IsAdAvailable(AdType) override { return ready; }
  // The callback is kept instead of run, which lets a test look at the state between the manager's
  // start and the moment the back end reports that it is ready.
  void Initialize(std::function<void()> callback) override {
    calls.push_back("Initialize");
    ready_ = std::move(callback);
  }
  void Deinitialize() override { calls.push_back("Deinitialize"); }
  // The entries are plain text made from the type's name, for example "Load Banner". Tests compare
  // them exactly, so a change of wording here must be made in the expectations too.
  void LoadMediatorAds(AdType t) override { calls.push_back("Load " + std::string(AdTypeName(t))); }
  void ShowMediatorAds(AdType t, const std::string&) override { calls.push_back("Show " + std::string(AdTypeName(t))); }
  void HideMediatorAds(AdType t) override { calls.push_back("Hide " + std::string(AdTypeName(t))); }

  engine::Event<AdType> showed, hided, showFailed, availability;
  engine::Event<const std::string&> reward;
  // In the order of arrival. The fixture and Shows clear it, so its content covers the calls since
  // the last clear.
  std::vector<std::string> calls;
  // Empty until Initialize has run; calling an empty std::function throws.
  std::function<void()> ready_;
  bool ready = true;
};

// Derives from RefTarget so that the manager's handle to a requester can tell when the requester
// has been destroyed.
struct Requester : engine::RefTarget {};

class AdsManagerTest : public ::testing::Test {
 protected:
  // The manager, the remote values, the preferences, the clock and the level are all static state
  // that outlives a test, so each test begins by putting them back. The member initialisers below
  // have already run by the time this body does, so start, limiter and fake can be used here.
  AdsManagerTest() {
    // The path comes before DeleteAll so that the deletion hits this file. The process id keeps
    // test processes running side by side out of each other's preferences.
    PreferenceStore::SetPath(::testing::TempDir() + "/skyrail-ads-" + std::to_string(::getpid()) + ".json");
    PreferenceStore::DeleteAll();
    RemoteValues::Reset();
    AdsManager::Reset();
    GameManager::currentLevel = 0;
    Clock::StartVirtual(start);
    AdsManager::InitialData data;
    data.adsLimiter = limiter;
    // Records the pause requests in order instead of pausing anything; the handler argument is
    // dropped.
    data.SetGamePaused = [this](bool paused, AdHandler) { pauses.push_back(paused); };
    // The data and the back end must be in place before Initialize, which calls the back end at
    // once.
    AdsManager::SetData(std::move(data), fake);
    AdsManager::Initialize([] {});
    // Drops the entries that Initialize made, so a test sees just the calls it causes itself.
    fake->calls.clear();
  }
  // The body runs before the members are destroyed, so the manager is reset while the fake, the
  // limiter and the pause list still exist. Reachability is restored here because one test
  // switches it off and leaves it off.
  ~AdsManagerTest() override {
    AdsManager::Reset();
    RemoteValues::Reset();
    PreferenceStore::DeleteAll();
    engine::Application::SetInternetReachable(true);
    Clock::UseSystem();
    GameManager::currentLevel = 0;
  }
  // Shows one ad of the type and closes it through the back end's notifications.
  void WatchOne(AdType type, Requester& who) {
    // The fake raises nothing by itself, so the two notifications are invoked by hand. They go out
    // even when the limiter turned the request into a load, and the close still counts.
    AdsManager::AttemptShowAd(type, &who);
    fake->showed.Invoke(type);
    fake->hided.Invoke(type);
  }
  // True when the request ended in a show of that very type. The list is cleared first and left
  // filled, so the caller can check what happened instead. No close is raised, so probing with
  // this does not restart the cool-down.
  bool Shows(AdType type, Requester& who) {
    fake->calls.clear();
    AdsManager::AttemptShowAd(type, &who);
    return !fake->calls.empty() && fake->calls.back() == "Show " + std::string(AdTypeName(type));
  }

  // A fixed noon in UTC, parsed in a lambda because the parser writes its result through a
  // pointer. The virtual clock starts here and stands still until a test moves it.
  int64_t start = [] {
    int64_t t = 0;
    Clock::ParseIso8601("2026-12-23T12:00:00Z", &t, nullptr);
    return t;
  }();
  // Shared with the manager: the test keeps its own pointer to raise notifications and read the
  // calls.
  std::shared_ptr<FakeAds> fake = std::make_shared<FakeAds>();
  // The very object the manager consults, so a test can read and set the limits directly.
  std::shared_ptr<ConcreteAdsLimiter> limiter = std::make_shared<ConcreteAdsLimiter>();
  std::vector<bool> pauses;
  Requester a, b;
};

TEST_F(AdsManagerTest, InitialisesInOrderAndReadsTheRemoteDefaults) {
  // Undoes the fixture's own Initialize so that the start can be watched from the beginning.
  AdsManager::Reset();
  AdsManager::InitialData data;
  data.adsLimiter = limiter;
  AdsManager::SetData(std::move(data), fake);
  fake->calls.clear();
  bool started = false;
  AdsManager::Initialize([&] { started = true; });
  // Both loads are requested before the back end has reported ready, since the kept callback has
  // not been run yet. The banner is not loaded at the start.
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"Initialize", "Load Interstitial", "Load RewardedVideo"}));
  EXPECT_EQ(limiter->interstitialsCooldown, 30);
  EXPECT_EQ(limiter->interstitialsStartLevel, 2);
  // Running the kept callback completes the chain back to the one given to AdsManager::Initialize.
  fake->ready_();
  EXPECT_TRUE(started);
  // Subscribed: the back end's notifications reach the manager's events.
  int shown = 0;
  AdsManager::OnAdShowed.AddListener([&](AdHandler, AdType) { ++shown; });
  fake->showed.Invoke(AdType::Banner);
  EXPECT_EQ(shown, 1);
  // The event is static and the listener refers to a local counter, so it must go before the test
  // returns.
  AdsManager::OnAdShowed.RemoveAllListeners();
}

TEST_F(AdsManagerTest, AnInterstitialWaitsMoreThanTheCooldownAfterAFullScreenAdCloses) {
  struct Case {
    AdType closed;
    int64_t after;  // ticks from the close
    bool shows;
  };
  // With a cool-down of 30, the limit is 300000000 ticks. The comparison is strict: 300000000
  // elapsed is refused and 300000001 is allowed.
  const std::vector<Case> cases = {
      {AdType::Interstitial, 29 * kSecond, false},
      {AdType::Interstitial, 30 * kSecond, false},  // exactly the cool-down: still held back
      {AdType::Interstitial, 30 * kSecond + 1, true},
      {AdType::Interstitial, 31 * kSecond, true},
      {AdType::RewardedVideo, 30 * kSecond, false},  // a rewarded video restarts it too
      {AdType::RewardedVideo, 30 * kSecond + 1, true},
  };
  EXPECT_TRUE(Shows(AdType::Interstitial, a));  // nothing stored yet: never held back
  for (const Case& c : cases) {
    // Each row goes back to the same moment, so the close is stamped with start and c.after is the
    // exact time elapsed at the second StartVirtual.
    Clock::StartVirtual(start);
    WatchOne(c.closed, a);
    Clock::StartVirtual(start + c.after);
    EXPECT_EQ(Shows(AdType::Interstitial, a), c.shows) << AdTypeName(c.closed) << " +" << c.after;
    // Held back, the request became a load request.
    if (!c.shows) {
      // The whole list is compared, which also proves that no show came before the load.
      EXPECT_EQ(fake->calls, (std::vector<std::string>{"Load Interstitial"}));
    }
    // Asked at the same moment as the refused interstitial, so the refusal depends on the type and
    // not on the time alone.
    EXPECT_TRUE(Shows(AdType::RewardedVideo, a));  // rewarded videos and the banner never wait
    EXPECT_TRUE(Shows(AdType::Banner, a));
  }
}

TEST_F(AdsManagerTest, TheWatchTimeIsStoredAsUtcTicksAndUnreadableTextCountsAsMissing) {
  WatchOne(AdType::Interstitial, a);
  const std::string key = "last_interstitial_watch_time_Interstitial";
  // The stored number is the ticks with bit 62 set as the UTC flag. The last date is about 3.16e18
  // ticks and 2^62 is about 4.61e18, so the flag never overlaps the ticks of a date.
  EXPECT_EQ(PreferenceStore::GetString(key), std::to_string(start | (int64_t{1} << 62)));
  // Reading strips the flag again, otherwise the result would be later than start by 2^62.
  EXPECT_EQ(limiter->GetLastAdWatchTime(AdType::Interstitial), start);
  EXPECT_FALSE(PreferenceStore::HasKey("last_interstitial_watch_time_RewardedVideo"));
  // Covers empty text, letters, trailing and leading characters around a number, a value too large
  // for 64 bits and a fraction. The number has to fill the whole text to count.
  for (const char* text : {"", "abc", "12x", " 5", "99999999999999999999999", "1.5"}) {
    PreferenceStore::SetString(key, text);
    // Zero stands for no watch time, and the next line shows that it does not hold an interstitial
    // back.
    EXPECT_EQ(limiter->GetLastAdWatchTime(AdType::Interstitial), 0) << text;
    EXPECT_TRUE(Shows(AdType::Interstitial, a)) << text;
  }
}

TEST_F(AdsManagerTest, AStoredWatchTimePastTheLastDateCountsAsMissing) {
  const std::string key = "last_interstitial_watch_time_Interstitial";
  const int64_t utc = int64_t{1} << 62;
  const int64_t lastDate = 3155378975999999999;  // 9999-12-31 23:59:59.9999999
  // After the flag bits are removed, a value is accepted up to lastDate and read as 0 beyond it.
  // For "-5" the remaining bits give 4611686018427387899, which is above 3155378975999999999, so
  // it is treated as missing.
  const struct {
    std::string text;
    int64_t read;
  } cases[] = {
      {"-5", 0},                                       // ticks 2^62 - 5 once the kind bits go
      {"9223372036854775807", 0},                      // every tick bit set, the UTC flag too
      {std::to_string(utc - 1), 0},                    // every tick bit set, no flag
      {std::to_string((lastDate + 1) | utc), 0},       // one tick past the last date
      {std::to_string(lastDate | utc), lastDate},      // the last date itself is a date
      {std::to_string(start | utc), start},
      {"0", 0},
  };
  for (const auto& c : cases) {
    PreferenceStore::SetString(key, c.text);
    EXPECT_EQ(limiter->GetLastAdWatchTime(AdType::Interstitial), c.read) << c.text;
    // A missing time lets the ad show. The two real dates hold it back: start because no time has
    // elapsed, lastDate because the elapsed time is negative and so not more than the cool-down.
    EXPECT_EQ(Shows(AdType::Interstitial, a), c.read != start && c.read != lastDate) << c.text;
  }
  // The close of the next interstitial writes a good date over it.
  PreferenceStore::SetString(key, "-5");
  WatchOne(AdType::Interstitial, a);
  EXPECT_EQ(PreferenceStore::GetString(key), std::to_string(start | utc));
}

TEST_F(AdsManagerTest, AnAdTypeWithoutASlotIsANotImplementedErrorWithItsOwnText) {
  std::vector<std::string> errors;
  // Keeps just the errors, so messages of other levels cannot disturb the exact comparison below.
  const int listener = engine::logging::AddListener([&](engine::LogType type, std::string_view message) {
    if (type == engine::LogType::Error) errors.emplace_back(message);
  });
  bool ran = false;
  AdsManager::AttemptShowAd(AdType::None, &a, [&] { ran = true; });
  // Removed before the checks because the listener writes to a local vector.
  engine::logging::RemoveListener(listener);
  EXPECT_EQ(errors, std::vector<std::string>{"adType = None"});
  EXPECT_EQ(fake->calls, std::vector<std::string>{}) << "nothing is shown";
  // A reward callback was passed, yet it must not be kept, or a later reward could run it for an
  // ad that was never shown.
  EXPECT_TRUE(AdsManager::callbacks().empty());
  EXPECT_FALSE(ran);
}

TEST_F(AdsManagerTest, WithoutReachabilityNothingIsAvailable) {
  // The fake still reports its ads as ready, so the refusals below come from reachability alone.
  engine::Application::SetInternetReachable(false);
  for (AdType t : {AdType::Interstitial, AdType::RewardedVideo, AdType::Banner}) {
    EXPECT_FALSE(AdsManager::IsAdAvailable(t)) << AdTypeName(t);
    EXPECT_FALSE(Shows(t, a)) << AdTypeName(t);
    // A refused request is still passed on as a load, even without a connection.
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"Load " + std::string(AdTypeName(t))}));
  }
  EXPECT_TRUE(AdsManager::callbacks().empty());
}

TEST_F(AdsManagerTest, TheRewardGoesToTheLatestRequesterOnly) {
  std::vector<std::string> rewarded;
  // The callbacks are kept as pairs in request order: a, b1, b2. The interstitial request in
  // between carries no callback.
  AdsManager::AttemptShowAd(AdType::RewardedVideo, &a, [&] { rewarded.push_back("a"); });
  AdsManager::AttemptShowAd(AdType::Interstitial, &b);
  AdsManager::AttemptShowAd(AdType::RewardedVideo, &b, [&] { rewarded.push_back("b1"); });
  AdsManager::AttemptShowAd(AdType::RewardedVideo, &b, [&] { rewarded.push_back("b2"); });
  std::vector<AdHandler> told;
  AdsManager::OnShouldGiveReward.AddListener([&](AdHandler h, const std::string&) { told.push_back(h); });
  fake->reward.Invoke("unit");
  // The first pair of the latest requester runs; all of its pairs go, a's stays.
  EXPECT_EQ(rewarded, (std::vector<std::string>{"b1"}));
  // An ASSERT, because the next line indexes the list and would read past its end if it were
  // empty.
  ASSERT_EQ(AdsManager::callbacks().size(), 1u);
  EXPECT_EQ(AdsManager::callbacks()[0].first.Get(), &a);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].Get(), &b);
  // b asked last, and has nothing left: a second reward runs nothing.
  fake->reward.Invoke("unit");
  EXPECT_EQ(rewarded.size(), 1u);
  AdsManager::OnShouldGiveReward.RemoveAllListeners();
}

TEST_F(AdsManagerTest, ARequesterThatIsGoneGetsNoReward) {
  bool ran = false;
  {
    // The block ends the requester's life before the reward arrives, leaving the manager with a
    // handle to nothing.
    auto gone = std::make_unique<Requester>();
    AdsManager::AttemptShowAd(AdType::RewardedVideo, gone.get(), [&] { ran = true; });
  }
  fake->reward.Invoke("unit");
  EXPECT_FALSE(ran);
  // The pair of the vanished requester is removed as well, not just skipped.
  EXPECT_TRUE(AdsManager::callbacks().empty());
}

TEST_F(AdsManagerTest, NotificationsPauseReloadAndRaise) {
  std::vector<std::string> raised;
  AdsManager::OnAdShowed.AddListener([&](AdHandler, AdType t) { raised.push_back("showed " + std::string(AdTypeName(t))); });
  AdsManager::OnAdHided.AddListener([&](AdHandler, AdType t) { raised.push_back("hided " + std::string(AdTypeName(t))); });
  AdsManager::OnAdFailed.AddListener([&](AdHandler, AdType t) { raised.push_back("failed " + std::string(AdTypeName(t))); });
  // No request precedes these notifications: the manager handles them by type alone.
  fake->showed.Invoke(AdType::Interstitial);
  fake->hided.Invoke(AdType::Interstitial);
  fake->showFailed.Invoke(AdType::RewardedVideo);
  fake->showed.Invoke(AdType::Banner);
  fake->hided.Invoke(AdType::Banner);
  EXPECT_EQ(raised, (std::vector<std::string>{"showed Interstitial", "hided Interstitial", "failed RewardedVideo",
                                              "showed Banner", "hided Banner"}));
  // Only full-screen ads pause and unpause; a hided ad is reloaded, a failed one is not.
  EXPECT_EQ(pauses, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"Load Interstitial", "Load Banner"}));
  // A banner closing does not restart the interstitial cool-down; the interstitial did.
  EXPECT_EQ(limiter->GetLastAdWatchTime(AdType::Interstitial), start);
  AdsManager::OnAdShowed.RemoveAllListeners();
  AdsManager::OnAdHided.RemoveAllListeners();
  AdsManager::OnAdFailed.RemoveAllListeners();
}

TEST_F(AdsManagerTest, RemoteValuesTuneTheLimitsWhenTheyAreIntegers) {
  struct Case {
    const char* cooldown;
    const char* startLevel;
    int currentLevel;
    int expectCooldown, expectStartLevel;
    bool interstitialShows;
  };
  // The level is counted from zero, so currentLevel 0 with a start level of 2 gives 1 + 1 >= 2 and
  // shows. 2147483648 is one more than an int holds, and "7.5" is no whole number, so both are
  // ignored.
  const std::vector<Case> cases = {
      {"10", "5", 2, 10, 5, false},  // level 3: 3 + 1 < 5
      {"10", "5", 3, 10, 5, true},   // level 4: 4 + 1 >= 5
      {"abc", "", 0, 30, 2, true},   // not integers: the limits stay
      {"2147483648", "7.5", 0, 30, 2, true},
  };
  for (const Case& c : cases) {
    // The limiter lives through all rows. Without this reset, the unreadable rows would find the
    // 10 and 5 of the rows before them.
    limiter->interstitialsCooldown = 30;
    limiter->interstitialsStartLevel = 2;
    GameManager::currentLevel = c.currentLevel;
    // Setting the values is enough to change the limits; the manager is not initialised again.
    RemoteValues::SetAll({{"inters_cd", c.cooldown}, {"inters_level", c.startLevel}});
    EXPECT_EQ(limiter->interstitialsCooldown, c.expectCooldown) << c.cooldown;
    EXPECT_EQ(limiter->interstitialsStartLevel, c.expectStartLevel) << c.startLevel;
    EXPECT_EQ(Shows(AdType::Interstitial, a), c.interstitialShows) << c.currentLevel;
  }
}

TEST_F(AdsManagerTest, HideAdReachesTheBackEnd) {
  // A hide is passed on without a show before it, for a banner and a full-screen ad alike.
  AdsManager::HideAd(AdType::Banner);
  AdsManager::HideAd(AdType::Interstitial);
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"Hide Banner", "Hide Interstitial"}));
}

TEST(AdsSettings, ARecordOfUnitIdsThatPicksTheIphoneOnesOnAnIphone) {
  AdsSettings settings;
  const engine::RecordResult read = engine::FromJson(
      R"({"AndroidInterstitialID":"ai","AndroidRewardID":"ar","AndroidBannerID":"ab","IosInterstitialID":"ii",)"
      R"("IosRewardID":"ir","IosBannerID":"ib","TimeBetweenInterstitial":30,"MinLevelForInterstitial":2,"InactiveTimer":30.5})",
      settings);
  // An ASSERT with the parser's message, since the fields below mean nothing after a failed read.
  ASSERT_TRUE(read) << read.error;
  EXPECT_EQ(settings.TimeBetweenInterstitial, 30);
  EXPECT_EQ(settings.MinLevelForInterstitial, 2);
  EXPECT_FLOAT_EQ(settings.InactiveTimer, 30.5f);
  using engine::RuntimePlatform;
  // Everything but the iPhone takes the Android ids. The three are joined so that one comparison
  // also catches two ids swapped with each other.
  for (RuntimePlatform p : {RuntimePlatform::Android, RuntimePlatform::Linux, RuntimePlatform::Headless}) {
    EXPECT_EQ(settings.InterstitialID(p) + settings.RewardID(p) + settings.BannerID(p), "aiarab")
        << engine::RuntimePlatformName(p);
  }
  EXPECT_EQ(settings.InterstitialID(RuntimePlatform::IPhone) + settings.RewardID(RuntimePlatform::IPhone) +
                settings.BannerID(RuntimePlatform::IPhone),
            "iiirib");
  EXPECT_EQ(settings.InterstitialID(), "ai") << "the platform this runs on is no iPhone";
  // rfind with position 0 can match at the very beginning only, so this is a test for the prefix.
  EXPECT_EQ(engine::ToJson(settings).rfind(R"({"AndroidInterstitialID":"ai",)", 0), 0u) << "written in field order";
}

TEST(SdkAdsMediator, ReloadsBackOffByPowersOfTwoUpTo64Seconds) {
  // The delay is 2 to the power of the attempts, with the exponent held at 6: attempt 3 waits 8
  // seconds, and attempt 9 waits 64 instead of 512.
  const std::vector<std::pair<int, float>> cases = {{1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 32}, {6, 64}, {9, 64}};
  for (auto [attempts, delay] : cases) EXPECT_FLOAT_EQ(SdkAdsMediator::RetryDelay(attempts), delay) << attempts;
}

}  // namespace
