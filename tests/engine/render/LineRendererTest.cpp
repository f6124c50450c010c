// Lines: the strip built for a viewer (colours, widths, u along the length, which way it faces),
// local space and loops, and the picture of a line fading along its length.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/render/LineRenderer.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine {
namespace {

// The camera at the origin looking along +z, as in the picture tests.
const RibbonView kView{Vector3::Zero(), Vector3::Forward(), false};

struct LineScene {
  World world;
  LineRenderer* line = nullptr;
  LineScene() {
    world.MakeCurrent();
    line = &world.CreateObject("Line").AddComponent<LineRenderer>();
  }
};

// Every triangle's front (clockwise, left-handed) must face the viewer or back-face culling hides it.
void ExpectFacesViewer(const Mesh& mesh, Vector3 viewer) {
  const auto& v = mesh.Vertices();
  const auto& idx = mesh.Indices();
  ASSERT_FALSE(idx.empty());
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    Vector3 a = v[idx[t]], b = v[idx[t + 1]], c = v[idx[t + 2]];
    Vector3 n = Vector3::Cross(b - a, c - a);
    EXPECT_GT(Vector3::Dot(n, viewer - a), 0.0f) << "triangle " << t / 3;
  }
}

TEST(LineRenderer, AlphaGradientAndWidthsRunAlongTheLength) {
  LineScene s;
  s.line->SetPositions({{-2, 0, 5}, {-1, 0, 5}, {0, 0, 5}, {2, 0, 5}});
  s.line->SetStartWidth(0.2f);
  s.line->SetEndWidth(1.0f);
  s.line->SetStartColor(Color(1, 0, 0, 1));
  s.line->SetEndColor(Color(1, 0, 0, 0));
  const Mesh& mesh = s.line->BuildMesh(kView);

  ASSERT_EQ(mesh.Vertices().size(), 8u);
  const auto& colors = mesh.Colors();
  EXPECT_EQ(colors[0].a, 255);
  EXPECT_EQ(colors[7].a, 0);
  EXPECT_NEAR(colors[4].a, 128, 2);  // x = 0 is halfway along the length
  for (size_t i = 2; i < colors.size(); i += 2) {
    EXPECT_LT(colors[i].a, colors[i - 2].a);
    EXPECT_EQ(colors[i].r, 255);
  }
  // Vertical spread of each pair: the width at that place (the line lies along x).
  const auto& v = mesh.Vertices();
  EXPECT_NEAR(Vector3::Distance(v[0], v[1]), 0.2f, 1e-4f);
  EXPECT_NEAR(Vector3::Distance(v[4], v[5]), 0.6f, 1e-4f);
  EXPECT_NEAR(Vector3::Distance(v[6], v[7]), 1.0f, 1e-4f);
  EXPECT_NEAR(v[0].z, 5.0f, 1e-5f);
  ExpectFacesViewer(mesh, kView.position);

  // A width curve wins over the start and end widths.
  s.line->SetWidthCurve(AnimationCurve::Constant(0, 1, 0.5f));
  s.line->SetWidthMultiplier(2.0f);
  const Mesh& curved = s.line->BuildMesh(kView);
  EXPECT_NEAR(Vector3::Distance(curved.Vertices()[0], curved.Vertices()[1]), 1.0f, 1e-4f);
}

TEST(LineRenderer, TextureModesLayUAlongTheLine) {
  struct Case {
    LineTextureMode mode;
    float u[3];
  };
  // Points at x = 0, 1, 3: uneven segments tell distance from index.
  const Case cases[] = {
      {LineTextureMode::Stretch, {0, 1.0f / 3, 1}},
      {LineTextureMode::Tile, {0, 1, 3}},
      {LineTextureMode::DistributePerSegment, {0, 0.5f, 1}},
      {LineTextureMode::RepeatPerSegment, {0, 1, 2}},
  };
  LineScene s;
  s.line->SetPositions({{0, 0, 5}, {1, 0, 5}, {3, 0, 5}});
  for (const Case& c : cases) {
    s.line->SetTextureMode(c.mode);
    const Mesh& mesh = s.line->BuildMesh(kView);
    ASSERT_EQ(mesh.Uvs().size(), 6u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(mesh.Uvs()[2 * i].x, c.u[i], 1e-5f) << static_cast<int>(c.mode) << " point " << i;
      EXPECT_EQ(mesh.Uvs()[2 * i].x, mesh.Uvs()[2 * i + 1].x);
    }
    EXPECT_EQ(mesh.Uvs()[0].y, 0.0f);
    EXPECT_EQ(mesh.Uvs()[1].y, 1.0f);
  }
}

TEST(LineRenderer, LocalPointsFollowTheTransformAndLoopsClose) {
  LineScene s;
  s.line->SetUseWorldSpace(false);
  s.line->SetPositions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  s.line->GetTransform().SetPosition({10, 0, 5});
  Bounds b = s.line->WorldBounds();
  EXPECT_TRUE(b.Contains({10.5f, 0.5f, 5}));
  EXPECT_FALSE(b.Contains({0.5f, 0.5f, 0}));
  const Mesh& open = s.line->BuildMesh(kView);
  EXPECT_EQ(open.Vertices().size(), 6u);
  EXPECT_NEAR((open.Vertices()[0] + open.Vertices()[1]).x * 0.5f, 10.0f, 1e-4f);

  s.line->SetLoop(true);
  s.line->SetWidthMultiplier(0.1f);  // wide strips fold over at sharp corners; thin ones must not
  const Mesh& closed = s.line->BuildMesh(kView);
  ASSERT_EQ(closed.Vertices().size(), 8u);
  EXPECT_EQ(closed.Vertices()[0], closed.Vertices()[6]);
  ExpectFacesViewer(closed, kView.position);

  // Seen end-on, or with every point in one place, nothing breaks.
  s.line->SetLoop(false);
  s.line->SetPositions({{0, 0, 1}, {0, 0, 2}});
  s.line->GetTransform().SetPosition({0, 0, 0});
  EXPECT_EQ(s.line->BuildMesh(kView).Vertices().size(), 4u);
  s.line->SetPositions({{1, 1, 1}, {1, 1, 1}});
  EXPECT_EQ(s.line->BuildMesh(kView).IndexCount(), 0);
}

TEST(LineRenderer, PositionCountGrowsWithTheLastPointAndIgnoresBadIndices) {
  LineScene s;
  s.line->SetPositionCount(1);
  s.line->SetPosition(0, {1, 2, 3});
  s.line->SetPositionCount(3);
  EXPECT_EQ(s.line->GetPosition(2), Vector3(1, 2, 3));
  s.line->SetPosition(7, {9, 9, 9});
  s.line->SetPosition(-1, {9, 9, 9});
  EXPECT_EQ(s.line->PositionCount(), 3);
  EXPECT_EQ(s.line->GetPosition(7), Vector3::Zero());
  s.line->SetPositionCount(-4);
  EXPECT_EQ(s.line->PositionCount(), 0);
}

TEST(LineRenderer, RenderedLineIsOpaqueAtOneEndAndClearAtTheOther) {
  constexpr int kW = 160, kH = 120;
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  test::RenderScene s(*ctx, Color(0, 0, 0));
  auto& line = s.world.CreateObject("Line").AddComponent<LineRenderer>();
  line.SetPositions({{-2, 0, 5}, {2, 0, 5}});
  line.SetStartWidth(0.6f);
  line.SetEndWidth(0.6f);
  line.SetStartColor(Color(0, 1, 0, 1));
  line.SetEndColor(Color(0, 1, 0, 0));
  line.SetSharedMaterial(std::make_shared<Material>("Transparent/Unlit"));
  s.system.RenderFrame();

  test::Pixel opaque = s.At(s.camera->WorldToScreenPoint({-1.9f, 0, 5}));
  test::Pixel middle = s.At(s.camera->WorldToScreenPoint({0, 0, 5}));
  test::Pixel clear = s.At(s.camera->WorldToScreenPoint({1.95f, 0, 5}));
  test::Pixel above = s.At(s.camera->WorldToScreenPoint({-1.9f, 1, 5}));
  EXPECT_GT(opaque.g, 230);
  EXPECT_NEAR(middle.g, 128, 20);
  EXPECT_LT(clear.g, 15);
  EXPECT_LT(above.g, 5);
}

}  // namespace
}  // namespace engine
