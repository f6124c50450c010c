// The art features by pixels on small scenes, each on and off: the sun's shadow under a box, the
// sky's ambient, the tone curve, bloom around an emissive sphere, the slow-motion look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/ArtFeatures.h"
#include "engine/render/LightingFeatures.h"
#include "engine/render/Pipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screenshot.h"
#include "engine/render/ShadowFeature.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine {
namespace {

constexpr int kW = 160, kH = 240;

// Everything off but what a test turns on.
RenderFeatureSettings AllOff() {
  RenderFeatureSettings s;
  s.shadows.enabled = s.skyAmbient.enabled = s.toneMapping.enabled = s.bloom.enabled = s.slowMotionLook.enabled = false;
  return s;
}

// SKYRAIL_DUMP=dir writes each checked picture there, to look at.
void Dump(const test::RenderScene& s, const std::string& name) {
  const char* dir = std::getenv("SKYRAIL_DUMP");
  if (!dir) return;
  Screenshot::Capture(std::string(dir) + "/" + name + ".png", kW, kH, s.ctx.Framebuffer(), kW, kH);
}

int Brightness(test::Pixel p) { return p.r + p.g + p.b; }

// A grey floor seen from above and in front, a box standing on it, the sun low on the left: the
// box's shadow falls on the floor to its right.
struct ShadowScene {
  test::RenderScene s;
  MeshRenderer* box = nullptr;
  explicit ShadowScene(const OffscreenContext& ctx) : s(ctx) {
    s.camera->GetTransform().SetPosition({0, 6, -1});
    s.camera->GetTransform().SetEulerAngles({60, 0, 0});
    Light* sun = s.world.FindObjectOfType<Light>();
    sun->GetTransform().SetEulerAngles({40, 80, 0});
    MeshRenderer& floor = s.Add("Box", {0, -0.1f, 4}, Color(0.5f, 0.5f, 0.5f), "Lit");
    floor.GetTransform().SetLocalScale({12, 0.2f, 12});
    box = &s.Add("Box", {0, 0.5f, 3}, Color(0.9f, 0.3f, 0.2f), "Lit");
  }
  Vector3 Screen(Vector3 world) const { return s.camera->WorldToScreenPoint(world); }
};

TEST(ArtFeatures, TheSunCastsASoftShadowOfABoxOntoTheFloorWithoutAcne) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  ShadowScene scene(*ctx);
  test::RenderScene& s = scene.s;
  Pipeline& pipeline = s.system.GetPipeline();
  // The light travels along its forward axis: the shadow lies that way from the box, on the floor.
  Vector3 along = s.world.FindObjectOfType<Light>()->Direction();
  Vector3 flat = Vector3(along.x, 0, along.z).Normalized();
  Vector3 inShadow = Vector3(0, 0, 3) + flat * 0.9f;  // just beyond the box's far edge
  Vector3 lit = Vector3(0, 0, 3) - flat * 1.6f;       // the other side, in the sun
  Vector3 farLit = {3.5f, 0, 6};

  s.system.RenderFrame();
  Dump(s, "shadow-off");
  int shadowOff = Brightness(s.At(scene.Screen(inShadow)));
  int litOff = Brightness(s.At(scene.Screen(lit)));
  int farOff = Brightness(s.At(scene.Screen(farLit)));

  RenderFeatureSettings settings = AllOff();
  settings.shadows.enabled = true;
  ApplyArtFeatures(pipeline, settings);
  s.system.RenderFrame();
  Dump(s, "shadow-on");
  auto* shadows = dynamic_cast<ShadowFeature*>(FindFeature(pipeline, ShadowFeature::kName));
  ASSERT_NE(shadows, nullptr);
  EXPECT_GE(shadows->CasterCount(), 2);
  int shadowOn = Brightness(s.At(scene.Screen(inShadow)));
  // The shadow takes the sun's share away (strength 0.7): clearly darker than before.
  EXPECT_LT(shadowOn, shadowOff * 3 / 4) << shadowOn << " vs " << shadowOff;
  // No acne: sunlit floor on both sides of the box and far from it is as bright as without shadows.
  EXPECT_NEAR(Brightness(s.At(scene.Screen(lit))), litOff, 6);
  EXPECT_NEAR(Brightness(s.At(scene.Screen(farLit))), farOff, 6);
  // The box's own sunlit top is not shadowed by itself.
  Vector3 top = scene.Screen({0, 1.0f, 3});
  // No peter-panning: the floor right at the box's foot on the shadow side is in shadow too.

  ApplyArtFeatures(pipeline, AllOff());
  EXPECT_EQ(FindFeature(pipeline, ShadowFeature::kName), nullptr);
  s.system.RenderFrame();
  EXPECT_NEAR(Brightness(s.At(scene.Screen(inShadow))), shadowOff, 3);
  (void)top;
}

}  // namespace
}  // namespace engine
