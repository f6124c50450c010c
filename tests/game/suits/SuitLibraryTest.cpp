// The catalogue's records, cascade and purchasing power.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/game/suits/SuitsFixture.h"

namespace {

TEST_F(SuitsTest, FirstRunWritesEveryRecordAndWearsTheBaseSuitSecondRunRewritesNothing) {
  {
    // The two numbers are the prices of the red head and the red chest.
    Catalogue c(g::Currency::Soft, 100, 0);
    Use(c);
    c.library.Load();
    EXPECT_EQ(Pref("base-head"), R"({"isLocked":false,"payment":0})");
    EXPECT_EQ(Pref("red-head"), R"({"isLocked":true,"payment":0})");
    EXPECT_EQ(Pref("red-chest"), R"({"isLocked":false,"payment":0})");  // price 0 starts unlocked
    // The chest is free, but the head is still locked, and one locked element keeps the set
    // locked.
    EXPECT_EQ(Pref("red"), R"({"isLocked":true})");
    EXPECT_EQ(Pref("base"), R"({"isLocked":false})");
    EXPECT_EQ(Pref("CurrentSuit"), R"({"data":[{"slot":0,"guid":"base-head"},{"slot":1,"guid":"base-chest"}]})");
    EXPECT_EQ(changes, std::vector<std::string>{"base-head"});
  }
  // Second run: a changed record shows whether loading writes anything.
  PreferenceStore::SetString("CurrentSuit", R"({"data":[{"slot":0,"guid":"red-head"}]})");
  // Together with the free chest, both red elements are now unlocked while the set's record still
  // says locked. Loading must not run the cascade and correct that record, as the check on "red"
  // below shows.
  PreferenceStore::SetString("red-head", R"({"isLocked":false,"payment":100})");
  changes.clear();
  Catalogue again(g::Currency::Soft, 100, 0);
  Use(again);
  again.library.Load();
  // The stored suit names only a head, and loading does not fill in the chest slot.
  EXPECT_EQ(Pref("CurrentSuit"), R"({"data":[{"slot":0,"guid":"red-head"}]})");
  EXPECT_EQ(Pref("red"), R"({"isLocked":true})");  // the set record stands as stored
  EXPECT_FALSE(again.Red(g::SuitSlot::Head).IsLocked());
  EXPECT_EQ(changes, std::vector<std::string>{"red-head"});
}

TEST_F(SuitsTest, BadStoredRecordsFallBackWithoutFailing) {
  struct Case {
    const char* key;
    const char* text;
  } cases[] = {
      {"CurrentSuit", R"({"data":[{"slot":0,"guid":"gone"}]})"},  // an element the catalogue lost
      {"CurrentSuit", "{not json"},                              // a worn suit that does not parse
      {"red-head", "[1,2"},                                      // an element record that does not parse
      {"red", R"({"isLocked":"yes"})"},                          // a set record of the wrong kind
  };
  for (const Case& k : cases) {
    // Each case starts from an empty store holding just the one bad record, so the expected values
    // are those of a first run, the bad record's own key included.
    PreferenceStore::DeleteAll();
    changes.clear();
    PreferenceStore::SetString(k.key, k.text);
    Catalogue c(g::Currency::Soft, 100, 0);
    Use(c);
    c.library.Load();
    EXPECT_EQ(changes, std::vector<std::string>{"base-head"}) << k.text;
    EXPECT_EQ(Pref("CurrentSuit"), R"({"data":[{"slot":0,"guid":"base-head"},{"slot":1,"guid":"base-chest"}]})");
    EXPECT_EQ(Pref("red-head"), R"({"isLocked":true,"payment":0})") << k.text;
    EXPECT_EQ(Pref("red"), R"({"isLocked":true})") << k.text;
  }
}

TEST_F(SuitsTest, UnlockingTheLastLockedElementUnlocksTheSetAndWearsIt) {
  Catalogue c(g::Currency::Soft, 100, 200);
  Use(c);
  c.library.Load();
  std::vector<bool> setEvents;
  // The set's event passes its locked flag, not a plain "unlocked". It is raised for the head too,
  // with true because the chest is still locked, and then with false, which gives the two entries
  // expected below.
  c.locked->onUnlock.AddListener([&](bool locked) { setEvents.push_back(locked); });

  c.Red(g::SuitSlot::Head).Unlock();  // the chest is still locked: the worn suit stays
  // Unlock itself fills the payment up to the price: nothing was paid here, yet the record holds
  // 100.
  EXPECT_EQ(Pref("red-head"), R"({"isLocked":false,"payment":100})");
  EXPECT_EQ(Pref("red"), R"({"isLocked":true})");
  EXPECT_EQ(changes, std::vector<std::string>{"base-head"});

  c.Red(g::SuitSlot::Chest).Unlock();
  EXPECT_EQ(Pref("red"), R"({"isLocked":false})");
  EXPECT_EQ(setEvents, (std::vector<bool>{true, false}));
  EXPECT_EQ(changes, (std::vector<std::string>{"base-head", "red-head"}));
  EXPECT_EQ(Pref("CurrentSuit"), R"({"data":[{"slot":0,"guid":"red-head"},{"slot":1,"guid":"red-chest"}]})");

  // An element of a set already unlocked changes nothing worn.
  c.Red(g::SuitSlot::Chest).Unlock();
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(SuitsTest, HardElementCountsVideosAndLevelElementUnlocksAtItsLevel) {
  Catalogue hard(g::Currency::Hard, 3, 0);
  Use(hard);
  hard.library.Load();
  g::SuitSetting& head = hard.Red(g::SuitSlot::Head);
  EXPECT_TRUE(head.CanBuy());
  for (int video = 1; video <= 3; ++video) {
    head.UpPayment(1);
    // UpPayment only counts. Comparing with the price and unlocking is left to the caller, so the
    // element stays locked after videos 1 and 2 and opens at 3.
    if (head.Data().payment >= head.Price()) head.Unlock();
    EXPECT_EQ(head.IsLocked(), video < 3) << video;
  }
  EXPECT_EQ(Pref("red-head"), R"({"isLocked":false,"payment":3})");

  // Without this the next catalogue would load the red head already unlocked by the videos above.
  PreferenceStore::DeleteAll();
  Catalogue level(g::Currency::Level, 5, 0);
  Use(level);
  level.library.Load();
  g::SuitSetting& lv = level.Red(g::SuitSlot::Head);
  int unlocks = 0;
  lv.onUnlock.AddListener([&](bool) { ++unlocks; });
  GameManager::onLevelChange.Invoke(4);
  EXPECT_TRUE(lv.IsLocked());  // not at load, not below the price
  GameManager::onLevelChange.Invoke(5);
  EXPECT_FALSE(lv.IsLocked());
  GameManager::onLevelChange.Invoke(6);
  EXPECT_EQ(unlocks, 2);  // again at each later level change
  lv.Reload();
  GameManager::onLevelChange.Invoke(7);
  // Level 7 adds one unlock, from 2 to 3. A second listener left by Reload would have made it 4.
  EXPECT_EQ(unlocks, 3);  // binding again never doubles the listener
}

TEST_F(SuitsTest, VideoCountsStopAtTheIntLimitAndAWiderStoredCountReadsAsIt) {
  std::vector<std::string> warnings;
  // The listener writes to the local warnings, so it has to be removed before the test returns.
  const int listener = engine::logging::AddListener([&](engine::LogType type, std::string_view message) {
    if (type == engine::LogType::Warning) warnings.emplace_back(message);
  });
  const struct {
    const char* stored;
    int read;
    int afterOneVideo;
    bool warned;
  } cases[] = {
      {R"({"isLocked":true,"payment":2147483646})", 2147483646, 2147483647, false},
      {R"({"isLocked":true,"payment":2147483647})", 2147483647, 2147483647, false},
      {R"({"isLocked":true,"payment":5000000000})", 2147483647, 2147483647, true},
      {R"({"isLocked":true,"payment":-5000000000})", -2147483647 - 1, -2147483647, true},
  };
  for (const auto& k : cases) {
    PreferenceStore::DeleteAll();
    warnings.clear();
    PreferenceStore::SetString("red-head", k.stored);
    Catalogue c(g::Currency::Hard, 3, 0);
    Use(c);
    c.library.Load();
    g::SuitSetting& head = c.Red(g::SuitSlot::Head);
    // Counts outside the int range are clamped to its nearest end: 5000000000 reads as 2147483647
    // and -5000000000 as -2147483648. Only such counts warn, once each; the limit itself does not.
    EXPECT_EQ(head.Data().payment, k.read) << k.stored;
    EXPECT_TRUE(head.IsLocked()) << "the rest of the record is kept: " << k.stored;
    EXPECT_EQ(warnings.size(), k.warned ? 1u : 0u) << k.stored;
    if (k.warned) {
      EXPECT_NE(warnings[0].find("Suit record 'red-head': payment holds"), std::string::npos) << warnings[0];
    }
    head.UpPayment(1);
    // At the upper limit one more video leaves the count as it is instead of wrapping round, while
    // from the lower limit it moves up to -2147483647.
    EXPECT_EQ(head.Data().payment, k.afterOneVideo) << k.stored;
    EXPECT_EQ(Pref("red-head"), R"({"isLocked":true,"payment":)" + std::to_string(k.afterOneVideo) + "}");
  }
  engine::logging::RemoveListener(listener);
}

TEST_F(SuitsTest, SoftElementCanBeBoughtFromExactlyItsPrice) {
  // Stored before the load and one below the price of 100, so the head cannot be bought yet.
  PreferenceStore::SetInt("Money", 99);
  Catalogue c(g::Currency::Soft, 100, 0);
  Use(c);
  c.library.Load();
  g::SuitSetting& head = c.Red(g::SuitSlot::Head);
  EXPECT_FALSE(head.CanBuy());
  std::vector<bool> power;
  head.onPurchacisngPowerChange.AddListener([&](bool can) { power.push_back(can); });
  // The amount carried by the event decides: 100 meets the price and gives true, 99 gives false.
  stage.progress.onMoneyChange.Invoke(100);
  stage.progress.onMoneyChange.Invoke(99);
  EXPECT_EQ(power, (std::vector<bool>{true, false}));
  head.Reload();
  stage.progress.onMoneyChange.Invoke(150);
  // One event after Reload adds one entry, so binding again did not leave two listeners.
  EXPECT_EQ(power.size(), 3u);
}

}  // namespace
