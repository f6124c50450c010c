// The store's set list: buttons bound to the catalogue's sets by currency and index, extra buttons
// switched off, one selection at a time, and only an unlocked set worn when clicked.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTypes.h"
#include "game/suits/StoreSceneView.h"
#include "game/suits/StoreView.h"
#include "game/suits/SuitSetButton.h"
#include "tests/game/suits/SuitsFixture.h"

namespace {

namespace ui = Skyrail::UI;

struct StoreViewTest : SuitsTest {
  struct Entry {
    ui::SuitSetButton* button;
    engine::CanvasGroup* unlocked;
    engine::CanvasGroup* selected;
  };
  engine::SceneObject& listObject = stage.world.CreateObject("List");
  std::vector<Entry> entries;

  StoreViewTest() { engine::RegisterUiTypes(); }
  Entry& Button(const std::string& name) {
    engine::SceneObject& o = stage.world.CreateObject(name);
    o.SetActive(false);
    Entry e{nullptr, &o.AddComponent<engine::CanvasGroup>(), &stage.world.CreateObject(name + "Frame").AddComponent<engine::CanvasGroup>()};
    auto& click = o.AddComponent<engine::Button>();
    e.button = &o.AddComponent<ui::SuitSetButton>();
    e.button->button.Reset(&click);
    e.button->unlocked.Reset(e.unlocked);
    e.button->selected.Reset(e.selected);
    o.SetActive(true);
    entries.push_back(e);
    return entries.back();
  }
  static void Click(Entry& e) { e.button->button->onClick.Invoke(); }
};

TEST_F(StoreViewTest, ButtonsTakeTheSetsOfTheirCurrencyAndOnlyAnUnlockedSetIsWorn) {
  Catalogue c(g::Currency::Soft, 100, 100);
  Use(c);
  c.library.Load();
  entries.reserve(4);
  Entry& base = Button("Base0");
  Entry& soft = Button("Soft0");
  Entry& extra = Button("Soft1");
  Entry& hard = Button("Hard0");
  listObject.SetActive(false);
  auto& view = listObject.AddComponent<ui::StoreView>();
  view.suitSets = {{g::Currency::Base, {base.button}}, {g::Currency::Soft, {soft.button, extra.button}},
                   {g::Currency::Hard, {hard.button}}};
  listObject.SetActive(true);
  stage.world.Frame(1.0f / 60);
  stage.world.Frame(1.0f / 60);  // the list fills a frame after it wakes

  EXPECT_EQ(base.button->SuitSet(), c.base.get());
  EXPECT_EQ(soft.button->SuitSet(), c.locked.get());
  EXPECT_FALSE(extra.button->Object().ActiveSelf()) << "more buttons than sets of the currency";
  EXPECT_FALSE(hard.button->Object().ActiveSelf()) << "a currency the catalogue lacks";
  EXPECT_EQ(base.unlocked->Alpha(), 1.0f);
  EXPECT_EQ(soft.unlocked->Alpha(), 0.0f);

  Click(soft);  // locked: shown and selected, not worn
  EXPECT_EQ(changes, std::vector<std::string>{"base-head"});
  EXPECT_EQ(soft.selected->Alpha(), 1.0f);
  EXPECT_EQ(base.selected->Alpha(), 0.0f);

  c.Red(g::SuitSlot::Head).Unlock();
  c.Red(g::SuitSlot::Chest).Unlock();  // the cascade wears it and turns the marker on
  EXPECT_EQ(soft.unlocked->Alpha(), 1.0f);
  EXPECT_EQ(changes, (std::vector<std::string>{"base-head", "red-head"}));

  Click(base);  // unlocked: worn again at the click
  EXPECT_EQ(changes, (std::vector<std::string>{"base-head", "red-head", "base-head"}));
  EXPECT_EQ(base.selected->Alpha(), 1.0f);
  EXPECT_EQ(soft.selected->Alpha(), 0.0f);
  EXPECT_EQ(Pref("CurrentSuit"), R"({"data":[{"slot":0,"guid":"base-head"},{"slot":1,"guid":"base-chest"}]})");
}

}  // namespace

namespace {

// The stage's animators (the arms, the preview) run only while the store is open: closed, it is out
// of sight, and nothing else about it changes.
TEST_F(SuitsTest, StoreStageAnimatesOnlyWhileTheStoreIsOpen) {
  engine::SceneObject& stageObject = stage.world.CreateObject("StoreStage");
  engine::SceneObject& arm = stage.world.CreateObject("Arm", &stageObject.GetTransform());
  auto& animator = arm.AddComponent<engine::Animator>();
  auto& view = stageObject.AddComponent<g::StoreSceneView>();
  EXPECT_FALSE(animator.Enabled());
  view.StoreStateHandler(true);
  EXPECT_TRUE(animator.Enabled());
  view.StoreStateHandler(false);
  EXPECT_FALSE(animator.Enabled());
}

}  // namespace
