// Trails: points recorded as the object moves, dropped once older than the trail's time, and the
// strip's colour and width over a point's age.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/TrailRenderer.h"

namespace engine {
namespace {

constexpr float kDt = 0.1f;

struct TrailScene {
  World world;
  TrailRenderer* trail = nullptr;
  TrailScene() {
    world.MakeCurrent();
    trail = &world.CreateObject("Trail").AddComponent<TrailRenderer>();
    trail->SetTime(1.0f);
    trail->SetMinVertexDistance(0.05f);
  }
  // Moves the object along +x by `step` per frame.
  void Run(int frames, float step) {
    for (int i = 0; i < frames; ++i) {
      Transform& t = trail->GetTransform();
      t.SetPosition(t.Position() + Vector3(step, 0, 0));
      world.Frame(kDt);
    }
  }
};

TEST(TrailRenderer, DropsPointsOlderThanItsTime) {
  TrailScene s;
  s.Run(30, 0.5f);  // 3 s of movement, 1 s of trail
  int count = s.trail->PositionCount();
  EXPECT_GE(count, 10);
  EXPECT_LE(count, 11);
  // The oldest point is at most a second (ten frames of 0.5) behind the object.
  float head = s.trail->GetTransform().Position().x;
  EXPECT_GE(s.trail->GetPosition(0).x, head - 5.0f - 1e-3f);
  EXPECT_EQ(s.trail->GetPosition(count - 1).x, head);

  // Stopped emitting, the recorded points age out; the object moving on adds none.
  s.trail->SetEmitting(false);
  s.Run(5, 0.5f);
  EXPECT_GT(s.trail->PositionCount(), 0);
  EXPECT_LT(s.trail->PositionCount(), count);
  s.Run(6, 0.5f);
  EXPECT_EQ(s.trail->PositionCount(), 0);

  // Standing still records one point, however long.
  s.trail->SetEmitting(true);
  s.Run(20, 0.0f);
  EXPECT_EQ(s.trail->PositionCount(), 1);
  s.trail->Clear();
  EXPECT_EQ(s.trail->PositionCount(), 0);
}

TEST(TrailRenderer, ColourAndWidthRunOverAgeFromTheObject) {
  TrailScene s;
  Gradient fade;
  fade.SetKeys({{Color::White(), 0}}, {{1.0f, 0}, {0.0f, 1}});
  s.trail->SetColorGradient(fade);
  s.trail->SetStartWidth(1.0f);
  s.trail->SetEndWidth(0.0f);
  s.Run(8, 0.5f);
  // Viewed from above so the strip lies across the view.
  const Mesh& mesh = s.trail->BuildMesh({{0, 20, 0}, Vector3::Down(), true});
  ASSERT_EQ(mesh.Vertices().size(), 2u * s.trail->PositionCount());
  const auto& c = mesh.Colors();
  const auto& v = mesh.Vertices();
  EXPECT_EQ(c[0].a, 255);  // the newest point, at the object
  EXPECT_NEAR(Vector3::Distance(v[0], v[1]), 1.0f, 1e-4f);
  for (size_t i = 2; i < c.size(); i += 2) {
    EXPECT_LT(c[i].a, c[i - 2].a) << i;
    EXPECT_LT(Vector3::Distance(v[i], v[i + 1]), Vector3::Distance(v[i - 2], v[i - 1]));
  }
  // The oldest point is 0.7 s old of a 1 s trail.
  EXPECT_NEAR(c.back().a, 0.3f * 255, 3);
}

}  // namespace
}  // namespace engine
