// The element button of the store: labels, the lock and its badge, money purchases and rewarded
// videos through the ads manager (a back end that rewards every shown video).
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiTypes.h"
#include "game/core/PlayerAccount.h"
#include "game/marketing/AdsManager.h"
#include "game/suits/SuitElementButton.h"
#include "tests/game/suits/SuitsFixture.h"

namespace {

namespace m = Module::MarketingSDK;

// Each call to ShowMediatorAds runs a whole video before it returns: showed, then the reward, then
// hided. The tests can therefore check the lock and the label on the line right after a click,
// without running any frames.
class RewardingAds : public m::IAdsImplementation {
 public:
  engine::Event<m::AdType> showed, hided, failed, availability;
  engine::Event<const std::string&> reward;
  engine::Event<m::AdType>& OnAdShowedEvent() override { return showed; }
  engine::Event<m::AdType>& OnAdHidedEvent() override { return hided; }
  engine::Event<m::AdType>& OnAdShowFailedEvent() override { return failed; }
  engine::Event<m::AdType>& OnAdAvailabilityChangedEvent() override { return availability; }
  engine::Event<const std::string&>& OnShouldGiveRewardEvent() override { return reward; }
  bool IsAdAvailable(m::AdType) override { return true; }
  void Initialize(std::function<void()> callback) override {
    // The callback runs at once, so initialization needs no frame. The check matters because
    // calling an empty std::function throws std::bad_function_call.
    if (callback) callback();
  }
  void Deinitialize() override {}
  void LoadMediatorAds(m::AdType) override {}
  void ShowMediatorAds(m::AdType type, const std::string& placement) override {
    ++shown;
    showed.Invoke(type);
    // The reward comes between showed and hided and carries the caller's placement back unchanged.
    // Other ad types get the two events alone.
    if (type == m::AdType::RewardedVideo) reward.Invoke(placement);
    hided.Invoke(type);
  }
  void HideMediatorAds(m::AdType) override {}
  int shown = 0;
};

// Members are built in declaration order: the inactive object must come before the click and the
// button added to it, and the badges, lock and label must exist before the constructor body binds
// them.
struct ElementButtonTest : SuitsTest {
  engine::SceneObject& object = Inactive("Element");
  engine::CanvasGroup& group = Group("Locked");
  engine::CanvasGroup& levelBadge = Group("Level");
  engine::CanvasGroup& coinBadge = Group("Coin");
  engine::CanvasGroup& videoBadge = Group("Video");
  engine::CanvasGroup& lock = Group("Lock");
  engine::Label& label = stage.world.CreateObject("Price").AddComponent<engine::Label>();
  engine::Button& click = object.AddComponent<engine::Button>();
  Skyrail::UI::SuitElementButton& button = object.AddComponent<Skyrail::UI::SuitElementButton>();
  PlayerAccount& account = stage.managers.AddComponent<PlayerAccount>();
  std::shared_ptr<RewardingAds> ads = std::make_shared<RewardingAds>();

  ElementButtonTest() {
    engine::RegisterUiTypes();
    stage.game.playerAccount.Reset(&account);
    button.button.Reset(&click);
    button.group.Reset(&group);
    button.level.Reset(&levelBadge);
    button.currency.Reset(&coinBadge);
    button.rewardVideo.Reset(&videoBadge);
    button.lockGroup.Reset(&lock);
    button.label.Reset(&label);
    object.SetActive(true);  // wakes the button with its fields set: it listens to its click
    // AdsManager is used through static calls, so its state is shared by the tests of one process.
    // Reset comes first, then SetData hands over this test's own back end, then Initialize starts
    // it.
    m::AdsManager::Reset();
    m::AdsManager::SetData({}, ads);
    m::AdsManager::Initialize({});
  }
  ~ElementButtonTest() override { m::AdsManager::Reset(); }
  // The object is switched off before it gets any component, so what is added later does not wake
  // until SetActive(true).
  engine::SceneObject& Inactive(const char* name) {
    engine::SceneObject& o = stage.world.CreateObject(name);
    o.SetActive(false);
    return o;
  }
  engine::CanvasGroup& Group(const char* name) { return stage.world.CreateObject(name).AddComponent<engine::CanvasGroup>(); }
};

TEST_F(ElementButtonTest, LabelsShowThePriceByCurrency) {
  struct Case {
    g::Currency currency;
    int price, payment;
    std::string label;
  } cases[] = {
      {g::Currency::Soft, 1500, 0, "1.5K"}, {g::Currency::Soft, 999, 0, "999"},
      {g::Currency::Hard, 3, 2, "2/3"},     {g::Currency::Level, 5, 0, ""},
  };
  for (const Case& k : cases) {
    // Every pass uses the same guids, so a red-head record left by the previous case would
    // otherwise be loaded into this one.
    PreferenceStore::DeleteAll();
    Catalogue c(k.currency, k.price, 0);
    Use(c);
    c.library.Load();
    // Set after Load, which would start the payment at 0 from the emptied store. For the Hard case
    // 2 of 3 videos then reads "2/3".
    c.Red(g::SuitSlot::Head).Data().payment = k.payment;
    button.UpdateElement(c.Red(g::SuitSlot::Head));
    EXPECT_EQ(label.Text(), k.label) << k.price;
    EXPECT_EQ(group.Alpha(), 1.0f);
    // Just one badge is opaque in each case, the one of the element's currency.
    EXPECT_EQ(coinBadge.Alpha(), k.currency == g::Currency::Soft ? 1.0f : 0.0f);
    EXPECT_EQ(videoBadge.Alpha(), k.currency == g::Currency::Hard ? 1.0f : 0.0f);
    EXPECT_EQ(levelBadge.Alpha(), k.currency == g::Currency::Level ? 1.0f : 0.0f);
  }
}

TEST_F(ElementButtonTest, TheLockHidesWhenTheBalanceReachesThePriceAndAClickBuys) {
  // One coin short of the price, so the test covers both sides of the boundary with a single step
  // to 100.
  account.Money().SetValue(99);
  // The chest's price of 50 keeps it locked too, so buying the head does not complete the set.
  Catalogue c(g::Currency::Soft, 100, 50);
  Use(c);
  c.library.Load();
  g::SuitSetting& head = c.Red(g::SuitSlot::Head);
  button.UpdateElement(head);
  EXPECT_EQ(lock.Alpha(), 1.0f);
  click.onClick.Invoke();
  EXPECT_TRUE(head.IsLocked()) << "too little money: nothing happens";
  // The balance changes through the stage's progress and UpdateElement is not called again: the
  // button has to follow the change by itself.
  stage.progress.SetMoney(100);
  EXPECT_EQ(lock.Alpha(), 0.0f) << "the balance reached the price";
  click.onClick.Invoke();
  EXPECT_FALSE(head.IsLocked());
  // 100 - 100: the account sees the amount set through progress, not the 99 it was given at the
  // start.
  EXPECT_EQ(account.Money().GetValue(), 0);
  EXPECT_EQ(group.Alpha(), 0.0f);
}

TEST_F(ElementButtonTest, AHardElementUnlocksOnItsThirdVideoAndALevelElementIgnoresClicks) {
  account.IsEnabledAds().SetValue(true);
  Catalogue c(g::Currency::Hard, 3, 0);
  Use(c);
  c.library.Load();
  g::SuitSetting& head = c.Red(g::SuitSlot::Head);
  button.UpdateElement(head);
  // Clicks 1 and 2 bring the payment to 1 and 2, shown as "1/3" and "2/3". Click 3 reaches the
  // price of 3 and unlocks.
  for (int video = 1; video <= 3; ++video) {
    click.onClick.Invoke();
    EXPECT_EQ(head.IsLocked(), video < 3) << video;
    if (video < 3) {
      EXPECT_EQ(label.Text(), std::to_string(video) + "/3");
    }
  }
  EXPECT_EQ(Pref("red-head"), R"({"isLocked":false,"payment":3})");
  click.onClick.Invoke();
  EXPECT_EQ(ads->shown, 3) << "an unlocked element asks for no more videos";

  // Without this the new catalogue would load red-head as already unlocked, and the click below
  // would show no video for that reason instead of the ads switch.
  PreferenceStore::DeleteAll();
  account.IsEnabledAds().SetValue(false);  // ads off: a click shows nothing
  Catalogue again(g::Currency::Hard, 3, 0);
  Use(again);
  again.library.Load();
  button.UpdateElement(again.Red(g::SuitSlot::Head));
  click.onClick.Invoke();
  EXPECT_EQ(ads->shown, 3);

  // The store is not cleared here: the previous catalogue left red-head locked with payment 0, so
  // this element loads locked as well.
  Catalogue level(g::Currency::Level, 5, 0);
  Use(level);
  level.library.Load();
  button.UpdateElement(level.Red(g::SuitSlot::Head));
  click.onClick.Invoke();
  EXPECT_TRUE(level.Red(g::SuitSlot::Head).IsLocked());
}

}  // namespace
