// Pictures drawn offscreen: what lands where, at which render scale, what a material change does,
// and the screenshot of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/render/Pipeline.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine {
namespace {

constexpr int kW = 160, kH = 240;

TEST(Render, BoxAndSphereLandWhereTheCameraProjectsThem) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  test::RenderScene s(*ctx);
  s.Add("Box", {0, 0, 5}, Color::Red(), "Lit");
  s.Add("Sphere", {1.5f, 0, 5}, Color::Blue(), "Lit");
  s.system.RenderFrame();

  EXPECT_EQ(s.Centre().Dominant(), 'r');
  Vector3 p = s.camera->WorldToScreenPoint({1.5f, 0, 5});
  // Guards the test itself: the sphere's centre has to project beyond x = 90, well clear of the
  // picture's centre at 80, or the two colour checks would not tell the objects apart.
  ASSERT_GT(p.x, kW / 2 + 10);
  EXPECT_EQ(s.At(p).Dominant(), 'b');
  EXPECT_EQ(s.At(5, 5).Dominant(), 0);  // the background
}

TEST(Render, HalfRenderScaleDrawsAHalfSizeImageThatStillFillsTheScreen) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  // A green background makes the corners recognisable, so the checks below can tell a stretched
  // image from one that leaves part of the screen uncovered.
  test::RenderScene s(*ctx, Color(0, 0.7f, 0));
  s.Add("Box", {0, 0, 5}, Color::Red());
  s.Add("Sphere", {1.5f, 0, 5}, Color::Blue());
  s.system.GetPipeline().SetRenderScale(0.5f);
  s.system.RenderFrame();

  RenderTexture* target = s.system.GetPipeline().ColorTarget();
  ASSERT_NE(target, nullptr);
  // The colour target is 80 by 120 here, while the pixel reads below still use the full 160 by 240
  // framebuffer.
  EXPECT_EQ(target->Width(), kW / 2);
  EXPECT_EQ(target->Height(), kH / 2);
  EXPECT_EQ(s.Centre().Dominant(), 'r');
  EXPECT_EQ(s.At(s.camera->WorldToScreenPoint({1.5f, 0, 5})).Dominant(), 'b');
  // The corners are read one pixel in from the edges: (1, 1), (158, 238), (1, 238) and (158, 1).
  // An 80 by 120 image copied without stretching could not cover all four.
  for (auto [x, y] : {std::pair{1, 1}, {kW - 2, kH - 2}, {1, kH - 2}, {kW - 2, 1}})
    EXPECT_EQ(s.At(x, y).Dominant(), 'g') << x << "," << y;

  // A scale above the limit is brought down to 2 and not refused.
  s.system.GetPipeline().SetRenderScale(5.0f);
  EXPECT_FLOAT_EQ(s.system.GetPipeline().RenderScale(), 2.0f);
}

TEST(Render, MaterialChangesShowInTheNextFrame) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  test::RenderScene s(*ctx);
  MeshRenderer& box = s.Add("Box", {0, 0, 5}, Color::Red());
  s.system.RenderFrame();
  EXPECT_EQ(s.Centre().Dominant(), 'r');

  // The box was coloured through _BaseColor, and setting _Color must turn it green as well, so
  // both names have to reach the colour that the shader uses.
  box.SharedMaterial()->SetColor("_Color", Color::Green());
  s.system.RenderFrame();
  EXPECT_EQ(s.Centre().Dominant(), 'g');

  // Emission is a shader variant: off, a black base stays black; on, the emission colour shows.
  box.SharedMaterial()->SetColor("_BaseColor", Color::Black());
  // Setting the emission colour without the keyword must leave the picture black. The keyword is
  // enabled separately below to show that it is what switches the variant.
  box.SharedMaterial()->SetColor("_EmissionColor", Color::Blue());
  s.system.RenderFrame();
  EXPECT_LT(s.Centre().b, 10);
  box.SharedMaterial()->EnableKeyword("_EMISSION");
  s.system.RenderFrame();
  EXPECT_EQ(s.Centre().Dominant(), 'b');
}

TEST(Render, ScreenshotIsAPngOfTheAskedSize) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  test::RenderScene s(*ctx);
  s.Add("Box", {0, 0, 5}, Color::Red());
  s.system.RenderFrame();

  auto dir = std::filesystem::temp_directory_path() / "skyrail_render_test";
  std::filesystem::create_directories(dir);
  // The same frame is captured at 160 by 240 and at 80 by 120, so the second round also covers
  // scaling down. The width in the file name keeps the two pictures apart.
  for (auto [w, h] : {std::pair{kW, kH}, {kW / 2, kH / 2}}) {
    std::string path = (dir / ("shot_" + std::to_string(w) + ".png")).string();
    std::string error;
    ASSERT_TRUE(Screenshot::Capture(path, w, h, &error)) << error;
    auto image = Texture2D::LoadPng(path, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->Width(), w);
    EXPECT_EQ(image->Height(), h);
    Color32 centre = image->GetPixel(w / 2, h / 2);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.g, 50);
    EXPECT_EQ(image->GetPixel(1, 1).a, 255);
  }
  std::string error;
  // The parent directory was not created, so the capture must return false and give the path in
  // its error text.
  EXPECT_FALSE(Screenshot::Capture((dir / "no_such_dir" / "x.png").string(), kW, kH, &error));
  EXPECT_NE(error.find("no_such_dir"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
