// The beam line's shape: its alpha keys and its vertex list follow the length and the tip fade.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/LineRenderer.h"
#include "game/combat/LineController.h"

namespace {

struct Beam {
  engine::World world;
  engine::LineRenderer* line = nullptr;
  LineController* controller = nullptr;

  Beam() {
    engine::SceneObject& object = world.CreateObject("Beam");
    line = &object.AddComponent<engine::LineRenderer>();
    engine::Gradient colours;
    colours.SetKeys({{engine::Color{1, 0, 0, 1}, 0}, {engine::Color{1, 1, 0, 1}, 0.5f}}, {});
    line->SetColorGradient(colours);
    controller = &object.AddComponent<LineController>();
    controller->fadeInStart = 0;
    controller->fadeInEnd = 1;
    controller->fadeOutStart = 2;
    controller->fadeOutEnd = 0;
  }

  std::vector<std::pair<float, float>> AlphaKeys() const {
    std::vector<std::pair<float, float>> keys;
    for (const auto& k : line->ColorGradient().AlphaKeys()) keys.emplace_back(k.alpha, k.time);
    return keys;
  }
  std::vector<float> Zs() const {
    std::vector<float> zs;
    for (const auto& p : line->Positions()) zs.push_back(p.z);
    return zs;
  }
};

TEST(LineControllerTest, AlphaKeysAndVerticesFollowLengthAndFade) {
  const struct {
    float length;
    bool fade;
    std::vector<std::pair<float, float>> alpha;  // (alpha, time)
    std::vector<float> z;
  } cases[] = {
      // Hit: fade in at the root only; a vertex at each alpha key and at the colour key 0.5.
      {10, false, {{0, 0}, {1, 0.1f}, {1, 1}}, {0, 1, 5, 10}},
      // Miss: the tip fades out over the last two units.
      {10, true, {{0, 0}, {1, 0.1f}, {1, 0.8f}, {0, 1}}, {0, 1, 5, 8, 10}},
      // Shorter than its fades: the gradient holds key times within the line, so do the vertices.
      {0.5f, false, {{0, 0}, {1, 1}, {1, 1}}, {0, 0.25f, 0.5f}},
  };
  for (const auto& c : cases) {
    Beam beam;
    beam.controller->SetLength(c.length, c.fade);
    const auto alpha = beam.AlphaKeys();
    ASSERT_EQ(alpha.size(), c.alpha.size()) << c.length << " fade " << c.fade;
    for (size_t i = 0; i < alpha.size(); ++i) {
      EXPECT_FLOAT_EQ(alpha[i].first, c.alpha[i].first) << c.length << " key " << i;
      EXPECT_FLOAT_EQ(alpha[i].second, c.alpha[i].second) << c.length << " key " << i;
    }
    const auto z = beam.Zs();
    ASSERT_EQ(z.size(), c.z.size()) << c.length << " fade " << c.fade;
    for (size_t i = 0; i < z.size(); ++i) EXPECT_NEAR(z[i], c.z[i], 1e-5f) << c.length << " vertex " << i;
    for (const auto& p : beam.line->Positions()) EXPECT_TRUE(p.x == 0 && p.y == 0);
    EXPECT_EQ(beam.line->ColorGradient().ColorKeys().size(), 2u) << "the colour keys are kept";
  }
}

TEST(LineControllerTest, TheSameLengthAndFadeChangeNothing) {
  Beam beam;
  beam.controller->SetLength(10, false);
  beam.line->SetPositions({{0, 0, 0}, {0, 0, 3}});  // a marker a rebuild would overwrite
  beam.controller->SetLength(10, false);
  EXPECT_EQ(beam.line->PositionCount(), 2);
  beam.controller->SetLength(10, true);
  EXPECT_EQ(beam.Zs(), (std::vector<float>{0, 1, 5, 8, 10}));
}

}  // namespace
