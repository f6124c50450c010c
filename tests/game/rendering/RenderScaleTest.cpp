// The render-scale pieces a run cannot show by itself: the frame-rate window at the thresholds, the
// labels' text and colours, and stepping the level by hand at the ends of the table. The level
// sequences on the engine clock are the scenario test render_scale.py.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/PreferenceStore.h"
#include "engine/render/RenderPipelineAsset.h"
#include "engine/ui/Label.h"
#include "game/rendering/FrameRateWindow.h"
#include "game/rendering/RenderScaleManager.h"
#include "game/rendering/RenderingTypes.h"
#include "game/rendering/UFPS.h"
#include "game/rendering/URenderScale.h"

namespace {

TEST(RenderScale, SteadyRatesReadAsThemselvesInEveryWindow) {
  // Deltas as a person writes them (--delta, a script): 1/44 and 1/59 to ten places are not exact in
  // binary. A window's overshoot is not carried into the next one: a device at 44.2 would then read
  // 43.4 from the second window on, and be stepped down.
  struct Row {
    float delta;
    float fps;
  } rows[] = {{0.0227272727f, 44}, {0.0169491525f, 59}, {1 / 30.0f, 30}, {1 / 60.0f, 60}, {0.1f, 10},
              {1 / 44.2f, 44.2f}, {1 / 58.6f, 58.6f}};
  for (const Row& row : rows) {
    int frames = 0;
    double dt = 0;
    float fps = 0;
    std::vector<float> windows;
    for (int i = 0; i < 2000 && windows.size() < 8; ++i)
      if (Rendering::FrameRateWindow::Add(frames, dt, fps, 1, row.delta)) windows.push_back(fps);
    ASSERT_EQ(windows.size(), 8u);
    for (float w : windows) EXPECT_NEAR(w, row.fps, 0.001) << "delta " << row.delta;
  }
  // A half-second window.
  int frames = 0;
  double dt = 0;
  float fps = 0;
  int closed = 0;
  for (int i = 0; i < 60; ++i) closed += Rendering::FrameRateWindow::Add(frames, dt, fps, 2, 1 / 60.0f);
  EXPECT_EQ(closed, 2);
  EXPECT_FLOAT_EQ(fps, 60);
}

TEST(RenderScale, LabelsShowTheRateAndTheLevel) {
  engine::World world;
  world.MakeCurrent();
  auto& label = world.CreateObject("Label").AddComponent<engine::Label>();
  struct Rate {
    float fps;
    const char* text;
    bool green;
  } rates[] = {{0, "0", false}, {29.6f, "30", false}, {30, "30", false}, {30.4f, "30", true}, {59.5f, "60", true}};
  for (const Rate& r : rates) {
    UFPS::Show(label, r.fps);
    EXPECT_EQ(label.Text(), r.text);
    const engine::Color c = label.Color();
    if (r.green) {
      EXPECT_TRUE(c.r == 0 && c.g == 1 && c.b == 0) << r.fps;
    } else {
      EXPECT_TRUE(c.r == 1 && c.g == 0.92156863f && c.b == 0.015686275f) << r.fps;
    }
  }
  auto& rs = label.Object().AddComponent<URenderScale>();
  rs.text.Reset(&label);
  std::pair<int, const char*> levels[] = {{1, "RS: Low"}, {2, "RS: Medium"}, {3, "RS: High"}, {4, "RS: Ultra"},
                                          {0, "RS: Ultra"}, {7, "RS: Ultra"}};
  for (auto [level, text] : levels) {
    rs.UpdateRenderScaleText(level);
    EXPECT_EQ(label.Text(), text) << level;
  }
}

struct Manager : ::testing::Test {
  engine::World world;
  engine::RenderPipelineAsset asset;
  RenderScaleManager* manager = nullptr;
  std::vector<int> raised;
  engine::ListenerId listener = 0;
  void SetUp() override {
    RegisterRenderingTypes();
    engine::PreferenceStore::SetPath(::testing::TempDir() + "/skyrail-render-scale-" + std::to_string(::getpid()) + ".json");
    engine::PreferenceStore::DeleteAll();
    world.MakeCurrent();
    manager = &world.CreateObject("RenderScale").AddComponent<RenderScaleManager>();
    manager->renderPipelineAsset.Reset(&asset);
    listener = RenderScaleManager::OnRenderScaleChangedEvent().AddListener([this](int level) { raised.push_back(level); });
  }
  void TearDown() override {
    RenderScaleManager::OnRenderScaleChangedEvent().RemoveListener(listener);
    engine::PreferenceStore::DeleteAll();
    engine::PreferenceStore::SetPath({});
  }
};

TEST_F(Manager, ChangeScaleLevelStepsOnceAndNotPastTheEnds) {
  manager->renderScaleLevel = 4;
  manager->ChangeScaleLevel(true);
  EXPECT_TRUE(raised.empty());
  EXPECT_FALSE(engine::PreferenceStore::HasKey(RenderScaleManager::kLevelKey));

  for (int i = 0; i < 3; ++i) manager->ChangeScaleLevel(false);
  EXPECT_EQ(raised, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(engine::PreferenceStore::GetInt(RenderScaleManager::kLevelKey), 1);
  EXPECT_FLOAT_EQ(asset.RenderScale(), 0.6f);
  EXPECT_FALSE(manager->Enabled()) << "measuring pauses after a change";
  EXPECT_TRUE(manager->IsInvoking("DelayEnabled"));

  manager->ChangeScaleLevel(false);
  EXPECT_EQ(raised.size(), 3u);
  EXPECT_EQ(manager->renderScaleLevel, 1);
  manager->ChangeScaleLevel(true);
  EXPECT_EQ(raised.back(), 2);
  EXPECT_FLOAT_EQ(asset.RenderScale(), 0.7f);
}

TEST_F(Manager, ALevelOffTheTableIsRaisedAndStoredButKeepsTheScale) {
  asset.SetRenderScale(0.8f);
  manager->ChangeRenderScaleValue(9);
  EXPECT_EQ(raised, (std::vector<int>{9}));
  EXPECT_EQ(engine::PreferenceStore::GetInt(RenderScaleManager::kLevelKey), 9);
  EXPECT_FLOAT_EQ(asset.RenderScale(), 0.8f);
  // Read back at the next start, such a level starts at 4 (with a warning), as an empty store does.
  EXPECT_EQ(RenderScaleManager::StoredLevel(), 4);
  engine::PreferenceStore::SetInt(RenderScaleManager::kLevelKey, 0);
  EXPECT_EQ(RenderScaleManager::StoredLevel(), 4);
  engine::PreferenceStore::SetInt(RenderScaleManager::kLevelKey, 2);
  EXPECT_EQ(RenderScaleManager::StoredLevel(), 2);
}

}  // namespace
