// The money bar's flying reward: on a screen half the reference size it still covers 2000 screen
// pixels a second, in a straight line, and lands exactly on the target.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "game/ui/UMoneyBar.h"
#include "game/ui/UiScreenTypes.h"

namespace {

engine::Vector2 PivotPoint(const engine::RectTransform& rect) {
  const engine::UiRect r = rect.ScreenRect();
  return {r.x + r.width * rect.Pivot().x, r.y + r.height * rect.Pivot().y};
}

engine::SceneObject& Box(engine::World& world, const char* name, engine::SceneObject& parent, engine::Vector2 at) {
  engine::SceneObject& o = world.CreateObject(name, &parent.GetTransform());
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.SetAnchors({0, 0}, {0, 0});
  rect.SetAnchoredPosition(at);
  rect.SetSizeDelta({100, 50});
  return o;
}

TEST(MoneyBarTest, TheRewardFliesAt2000ScreenPixelsASecond) {
  engine::logging::SetConsoleEnabled(false);
  engine::RegisterUiTypes();
  RegisterUiScreenTypes();
  engine::Screen::SetSize(540, 960);  // a reference unit is half a pixel
  {
    engine::World world;
    world.MakeCurrent();
    engine::SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    // Without a first child there is no punch at the landing (no tweens needed here).
    engine::SceneObject& bar = Box(world, "MoneyBar", canvas, {0, 0});
    auto& reward = Box(world, "Reward", canvas, {100, 100}).AddComponent<engine::Label>();
    auto& target = *Box(world, "Target", canvas, {980, 1820}).GetComponent<engine::RectTransform>();
    bar.SetActive(false);
    auto& moneyBar = bar.AddComponent<UMoneyBar>();
    moneyBar.levelMoneyText.Reset(&reward);
    moneyBar.targetTransform.Reset(&target);
    bar.SetActive(true);
    world.Frame(1.0f / 60);

    moneyBar.PlayMoneyEffect();
    ASSERT_TRUE(moneyBar.moneyEffectTransform);
    const engine::Vector2 end = PivotPoint(target);
    std::vector<engine::Vector2> path{PivotPoint(*moneyBar.moneyEffectTransform)};
    for (int frame = 0; frame < 120 && moneyBar.moneyEffectTransform; ++frame) {
      world.Frame(1.0f / 60);
      if (moneyBar.moneyEffectTransform) path.push_back(PivotPoint(*moneyBar.moneyEffectTransform));
    }
    EXPECT_FALSE(moneyBar.moneyEffectTransform) << "landed and gone";
    ASSERT_GE(path.size(), 3u);
    const engine::Vector2 direction = (end - path.front()) * (1 / (end - path.front()).Magnitude());
    for (size_t i = 1; i + 1 < path.size(); ++i) {
      const engine::Vector2 step = path[i] - path[i - 1];
      EXPECT_NEAR(step.Magnitude(), 2000.0f / 60, 0.05f) << "frame " << i;
      EXPECT_NEAR(step.x * direction.y - step.y * direction.x, 0, 0.05f) << "straight at the target, frame " << i;
    }
    EXPECT_NEAR((path.back() - end).Magnitude(), 0, 1e-3f) << "the last step lands on it";
    // (980 - 100, 1820 - 100) reference units at half a pixel each: 966 pixels, 29 steps.
    EXPECT_EQ(path.size(), 29u);
  }
  engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
  engine::logging::SetConsoleEnabled(true);
}

}  // namespace
