// The win screen's multiplier: the dial's zones, the pointer's swing, and the video button's credit
// through the ads manager with a fake back end (150 becomes 600 in the green zone; one credit
// whatever the order of video and skip).
#include <gtest/gtest.h>

#include <string>

#include "../StageFixture.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/core/Level.h"
#include "game/core/PlayerAccount.h"
#include "game/marketing/AdsManager.h"
#include "game/ui/URVPointer.h"
#include "game/ui/URVTimer.h"
#include "game/ui/URewardButton.h"
#include "game/ui/UiScreenTypes.h"

namespace {

using namespace Module::MarketingSDK;

// A back end with one rewarded video ready; showing it grants the reward or closes without it.
class FakeAds : public IAdsImplementation {
 public:
  // Read on every IsAdAvailable call, so a test can withdraw the video after the screen is built.
  bool ready = true;
  bool grant = true;
  int shown = 0;
  engine::Event<AdType>& OnAdShowedEvent() override { return showed_; }
  engine::Event<AdType>& OnAdHidedEvent() override { return hided_; }
  engine::Event<AdType>& OnAdShowFailedEvent() override { return failed_; }
  engine::Event<AdType>& OnAdAvailabilityChangedEvent() override { return availability_; }
  engine::Event<const std::string&>& OnShouldGiveRewardEvent() override { return reward_; }
  bool IsAdAvailable(AdType type) override { return ready && type == AdType::RewardedVideo; }
  // Completion is reported inside the call, so no frames are needed for it; calling an empty
  // std::function would throw, hence the check.
  void Initialize(std::function<void()> callback) override {
    if (callback) callback();
  }
  void Deinitialize() override {}
  void LoadMediatorAds(AdType) override {}
  // The whole video plays inside this call: showed, then the reward if granted, then hided. With
  // grant false, listeners get showed and hided with no reward between them, as when a player
  // closes the video early.
  void ShowMediatorAds(AdType type, const std::string& placement) override {
    ++shown;
    showed_.Invoke(type);
    if (grant) reward_.Invoke(placement);
    hided_.Invoke(type);
  }
  void HideMediatorAds(AdType) override {}

 private:
  engine::Event<AdType> showed_, hided_, failed_, availability_;
  engine::Event<const std::string&> reward_;
};

struct WinScreen : StageFixture {
  std::shared_ptr<FakeAds> ads = std::make_shared<FakeAds>();
  PlayerAccount& account = managers.AddComponent<PlayerAccount>();
  URVPointer* pointer = nullptr;
  URewardButton* button = nullptr;
  engine::Label* money = nullptr;

  // Builds the screen with the pointer held at pointerZ degrees. The account, the ads back end and
  // the level's money are in place before the button wakes at the end.
  explicit WinScreen(float pointerZ, int levelMoney = 150) {
    RegisterUiScreenTypes();
    game.playerAccount.Reset(&account);
    account.Money().SetValue(0);
    account.IsEnabledAds().SetValue(true);
    // The ads manager is reached through static calls, so its state outlives a fixture; it is
    // cleared before the new back end goes in and again in the destructor.
    AdsManager::Reset();
    AdsManager::SetData({}, ads);
    AdsManager::Initialize({});
    world.CreateObject("Level").AddComponent<Level>().money = levelMoney;
    engine::SceneObject& dial = world.CreateObject("Pointer");
    dial.GetTransform().SetLocalRotation(engine::Quaternion::Euler(0, 0, pointerZ));
    pointer = &dial.AddComponent<URVPointer>();
    pointer->speed = 0;  // held where it was put
    engine::SceneObject& object = world.CreateObject("RewardButton");
    // Inactive while it is wired, so the button does not wake before its pointer and label are
    // set.
    object.SetActive(false);
    object.AddComponent<engine::Button>();
    money = &world.CreateObject("Money").AddComponent<engine::Label>();
    button = &object.AddComponent<URewardButton>();
    button->uRVPointer.Reset(pointer);
    button->moneyText.Reset(money);
    object.SetActive(true);
  }
  ~WinScreen() { AdsManager::Reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0f / 60);
  }
  // Pays a fixed 150 whatever levelMoney is, so it matches the level only in tests that keep the
  // default.
  void Skip() { progress.UpdateMoneyOnLevelWin(150); }
};

TEST(RewardTest, TheZonesGiveTheirMultipliers) {
  WinScreen s(0);
  struct Case {
    float z;
    int x;
  };
  // Designed zones: x2 below -50, x3 to -18, x4 to 18, x3 to 50, x2 from 50; angles above 180 wrap.
  for (Case c : {Case{-80, 2}, Case{-50.5f, 2}, Case{-50, 3}, Case{-18.5f, 3}, Case{-18, 4}, Case{0, 4},
                 Case{17.5f, 4}, Case{18, 3}, Case{49.5f, 3}, Case{50, 2}, Case{80, 2}, Case{350, 4}, Case{200, 2}})
    EXPECT_EQ(s.pointer->XMultiplierAt(c.z), c.x) << "z " << c.z;
}

TEST(RewardTest, ThePointerSwingsToTheUpperLimitFirstThenBack) {
  WinScreen s(0);
  s.pointer->speed = 100;
  // Folds the angle into -180 to 180 so the lower half of the swing compares as negative: 280
  // reads as -80.
  auto z = [&] {
    float a = s.pointer->GetTransform().LocalRotation().EulerAngles().z;
    return a > 180 ? a - 360 : a;
  };
  s.Frames(30);  // 0.5 s at 100°/s
  EXPECT_NEAR(z(), 50, 0.5f);
  // Over 3 s more: up to 80 first, then down to -80, never past either limit.
  float high = z(), low = z(), highAt = 0, lowAt = 0;
  // From 50 the upper limit is 0.3 s away (18 frames) and the lower one 1.6 s further (96 frames),
  // so both are met by about frame 114. The remaining 66 frames climb only about 110 degrees, to
  // 30, short of the top.
  for (int i = 1; i <= 180; ++i) {
    s.Frames(1);
    if (z() > high) high = z(), highAt = i;
    if (z() < low) low = z(), lowAt = i;
  }
  EXPECT_NEAR(high, 80, 0.01f);
  EXPECT_NEAR(low, -80, 0.01f);
  EXPECT_LT(highAt, lowAt);
}

TEST(RewardTest, AVideoInTheGreenZoneCreditsFourTimesTheReward) {
  WinScreen s(0);
  s.Frames(2);
  EXPECT_EQ(s.money->Text(), "600") << "the label shows the multiplied reward";
  s.button->OnRewardButtonClick();
  s.pointer->speed = 100;  // a stopped pointer does not move even so
  // 29 frames are 0.483 s and two more make 0.517 s, so the two checks bracket the half second.
  s.Frames(29);
  EXPECT_EQ(s.ads->shown, 0) << "the video waits 0.5 s";
  s.Frames(2);
  EXPECT_EQ(s.ads->shown, 1);
  EXPECT_EQ(s.account.Money().GetValue(), 600);
  s.Skip();
  EXPECT_EQ(s.account.Money().GetValue(), 600) << "a later skip adds nothing";
}

TEST(RewardTest, TheMultipliedRewardAndItsCreditStopAtTheIntLimit) {
  // Multiplying by 4 must saturate, not wrap: 536870912 x 4 is 2147483648, one more than an int
  // holds, so takeMoney stops at 2147483647. The last row saturates at the negative end, and its
  // label is written in full where the large positive amounts are shortened.
  const struct {
    int levelMoney, balance;
    const char* label;
    int takeMoney, balanceAfter;
  } cases[] = {{536870911, 0, "2.1B", 2147483644, 2147483644},           // x4 just below
               {536870912, 0, "2.1B", 2147483647, 2147483647},           // x4 one past the limit
               {2147483647, 2147483000, "2.1B", 2147483647, 2147483647},  // and onto a full balance
               {-536870913, 0, "-2147483648", -2147483647 - 1, 0}};  // never below an empty balance
  for (const auto& c : cases) {
    WinScreen s(0, c.levelMoney);
    // Set after the constructor, which zeroes the balance.
    s.account.Money().SetValue(c.balance);
    s.Frames(2);
    EXPECT_EQ(s.button->takeMoney, c.takeMoney) << c.levelMoney;
    EXPECT_EQ(s.money->Text(), c.label) << c.levelMoney;
    s.button->OnRewardButtonClick();
    // 40 frames are 0.67 s, enough to outlast the wait before the video.
    s.Frames(40);
    EXPECT_EQ(s.account.Money().GetValue(), c.balanceAfter) << c.levelMoney;
  }
}

TEST(RewardTest, OneCreditWhateverTheOrder) {
  {
    WinScreen s(30);  // x3
    s.Frames(2);
    s.Skip();
    s.button->OnRewardButtonClick();
    s.Frames(40);
    // Paying both would give 150 + 450 = 600.
    EXPECT_EQ(s.account.Money().GetValue(), 150) << "skip first: the base reward only";
  }
  {
    WinScreen s(30);
    s.ads->grant = false;  // closed before its end
    s.Frames(2);
    s.button->OnRewardButtonClick();
    s.Frames(40);
    EXPECT_EQ(s.ads->shown, 1);
    EXPECT_EQ(s.account.Money().GetValue(), 0) << "no reward, nothing credited";
    EXPECT_EQ(s.button->takeMoney, 450) << "frozen at the press";
    s.Skip();
    EXPECT_EQ(s.account.Money().GetValue(), 150) << "skip still pays the base";
  }
  {
    WinScreen s(0);
    s.ads->ready = false;  // gone during the half second
    s.Frames(2);
    s.button->OnRewardButtonClick();
    s.Frames(40);
    // Skip is not called here, so the button's own path pays the 150, without the x4 of the green
    // zone.
    EXPECT_EQ(s.account.Money().GetValue(), 150) << "no video: the base reward";
  }
}

TEST(RewardTest, TheSpinnerCountsDownFromEightEachTimeItShows) {
  WinScreen s(0);
  engine::SceneObject& spinner = s.world.CreateObject("Timer");
  spinner.SetActive(false);
  // The label sits on a child, so hiding it at zero leaves the timer's own object active.
  engine::SceneObject& count = s.world.CreateObject("Count");
  count.GetTransform().SetParent(&spinner.GetTransform(), false);
  auto& label = count.AddComponent<engine::Label>();
  auto& timer = spinner.AddComponent<URVTimer>();
  timer.timerText.Reset(&label);
  spinner.SetActive(true);
  s.Frames(1);
  EXPECT_EQ(label.Text(), "8");
  s.Frames(60 * 3);
  EXPECT_EQ(label.Text(), "5");
  // 486 frames in all, 8.1 s, just past the end of the count.
  s.Frames(60 * 5 + 5);
  EXPECT_FALSE(count.ActiveSelf()) << "gone after zero";
  spinner.SetActive(false);
  spinner.SetActive(true);
  s.Frames(1);
  // ActiveSelf reads the child's own flag, so toggling the parent is not enough by itself: the
  // timer has to switch the label back on.
  EXPECT_TRUE(count.ActiveSelf());
  EXPECT_EQ(label.Text(), "8") << "shown again: from 8";
}
}  // namespace
