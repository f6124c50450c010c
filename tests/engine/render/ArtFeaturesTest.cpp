// The art features by pixels on small scenes, each on and off: the sun's shadow under a box, the
// sky's ambient, the tone curve, bloom around an emissive sphere, the slow-motion look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Time.h"
#include "engine/render/ArtFeatures.h"
#include "engine/render/Gl.h"
#include "engine/render/LightingFeatures.h"
#include "engine/render/Pipeline.h"
#include "engine/render/PostProcessFeatures.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screenshot.h"
#include "engine/render/ShadowFeature.h"
#include "engine/render/TextureLibrary.h"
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

// The scene-wide settings a test changes, put back after it.
struct SettingsGuard {
  RenderSettings saved = RenderSettings::Current();
  ~SettingsGuard() { RenderSettings::Current() = saved; }
};

// A grey floor seen from above and in front, a box standing on it, the sun low on the left: the
// box's shadow falls on the floor to its right.
struct ShadowScene {
  test::RenderScene s;
  Light* sun = nullptr;
  explicit ShadowScene(const OffscreenContext& ctx) : s(ctx) {
    s.camera->GetTransform().SetPosition({0, 6, -1});
    s.camera->GetTransform().SetEulerAngles({60, 0, 0});
    sun = s.world.FindObjectOfType<Light>();
    sun->GetTransform().SetEulerAngles({40, 80, 0});
    MeshRenderer& floor = s.Add("Box", {0, -0.1f, 4}, Color(0.5f, 0.5f, 0.5f), "Lit");
    floor.GetTransform().SetLocalScale({12, 0.2f, 12});
    s.Add("Box", {0, 0.5f, 3}, Color(0.9f, 0.3f, 0.2f), "Lit");
  }
  int At(Vector3 world) const { return Brightness(s.At(s.camera->WorldToScreenPoint(world))); }
};

TEST(ArtFeatures, TheSunCastsASoftShadowOfABoxOntoTheFloorWithoutAcneOrAGap) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  ShadowScene scene(*ctx);
  Pipeline& pipeline = scene.s.system.GetPipeline();
  // The light travels along its forward axis: the shadow lies that way from the box, on the floor.
  Vector3 along = scene.sun->Direction();
  Vector3 flat = Vector3(along.x, 0, along.z).Normalized();
  const Vector3 box(0, 0, 3);
  const Vector3 inShadow = box + flat * 0.9f;   // beyond the box's far side
  const Vector3 lit = box - flat * 1.6f;        // the other side, in the sun
  const Vector3 farLit = {3.5f, 0, 6};
  const Vector3 top = {0, 1.0f, 3};             // the box's own sunlit top

  scene.s.system.RenderFrame();
  Dump(scene.s, "shadow-off");
  // The first floor pixel right of the box's foot, on the shadow side: no light gap under the box.
  Vector3 foot = scene.s.camera->WorldToScreenPoint({0.5f, 0, 3});
  int footX = static_cast<int>(foot.x), footY = static_cast<int>(foot.y);
  while (footX < kW - 1 && scene.s.At(footX, footY).Dominant() == 'r') ++footX;
  const int footOff = Brightness(scene.s.At(footX + 1, footY));
  const int shadowOff = scene.At(inShadow), litOff = scene.At(lit);
  const int farOff = scene.At(farLit), topOff = scene.At(top);

  RenderFeatureSettings settings = AllOff();
  settings.shadows.enabled = true;
  ApplyArtFeatures(pipeline, settings);
  scene.s.system.RenderFrame();
  Dump(scene.s, "shadow-on");
  auto* shadows = dynamic_cast<ShadowFeature*>(FindFeature(pipeline, ShadowFeature::kName));
  ASSERT_NE(shadows, nullptr);
  EXPECT_EQ(shadows->CasterCount(), 2);
  // The shadow takes most of the sun's share away: clearly darker than before.
  EXPECT_LT(scene.At(inShadow), shadowOff * 3 / 4) << shadowOff;
  EXPECT_LT(Brightness(scene.s.At(footX + 1, footY)), footOff * 3 / 4) << footOff;
  // No acne: sunlit floor beside the box and far from it, and the box's top, are as bright as
  // without shadows.
  EXPECT_NEAR(scene.At(lit), litOff, 6);
  EXPECT_NEAR(scene.At(farLit), farOff, 6);
  EXPECT_NEAR(scene.At(top), topOff, 6);

  // Off again: the feature leaves, and nothing it set stays behind.
  ApplyArtFeatures(pipeline, AllOff());
  EXPECT_EQ(FindFeature(pipeline, ShadowFeature::kName), nullptr);
  scene.s.system.RenderFrame();
  EXPECT_NEAR(scene.At(inShadow), shadowOff, 3);
}

// A camera that only moves keeps the same map, moved by whole texels: shadow edges do not crawl.
TEST(ArtFeatures, TheShadowFitKeepsItsSizeAndMovesInWholeTexelsAsTheCameraMoves) {
  World world;
  world.MakeCurrent();
  SceneObject& cam = world.CreateObject("Camera");
  Camera& camera = cam.AddComponent<Camera>();
  cam.GetTransform().SetEulerAngles({8, -83, 0});
  SceneObject& sunObject = world.CreateObject("Sun");
  sunObject.GetTransform().SetEulerAngles({40, -130, 0});
  Light& sun = sunObject.AddComponent<Light>();
  constexpr int kResolution = 512;
  cam.GetTransform().SetPosition({7.5f, 2.4f, 100});
  ShadowFeature::Fit a = ShadowFeature::FitLightViewProjection(camera, sun, 16, kResolution);
  for (Vector3 step : {Vector3(0, 0, 0.37f), Vector3(0.011f, -0.2f, 3.3f), Vector3(0, 0.05f, 41.9f)}) {
    cam.GetTransform().SetPosition(Vector3(7.5f, 2.4f, 100) + step);
    ShadowFeature::Fit b = ShadowFeature::FitLightViewProjection(camera, sun, 16, kResolution);
    EXPECT_FLOAT_EQ(b.size, a.size);
    for (int row = 0; row < 2; ++row) {
      // Clip x and y move by 2 / resolution per texel.
      float texels = (b.viewProjection(row, 3) - a.viewProjection(row, 3)) * kResolution / 2.0f;
      EXPECT_NEAR(texels, std::round(texels), 0.02f) << "row " << row;
    }
  }
  // The box holds the view to the shadow distance: what the camera sees at 16 m is in it.
  cam.GetTransform().SetPosition({7.5f, 2.4f, 100});
  Vector3 seen = camera.ViewportToWorldPoint({0.9f, 0.1f, 15.5f});
  Vector4 clip = a.viewProjection * Vector4(seen, 1);
  EXPECT_LT(std::fabs(clip.x), 1.0f);
  EXPECT_LT(std::fabs(clip.y), 1.0f);
  EXPECT_LT(std::fabs(clip.z), 1.0f);
}

// Lit only by the ambient: a white sphere takes the sky's colour on top and the ground's below.
TEST(ArtFeatures, TheSkyAmbientLightsFromAboveWithTheSkyAndFromBelowWithTheGround) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  SettingsGuard guard;
  test::RenderScene s(*ctx);
  s.world.FindObjectOfType<Light>()->SetIntensity(0);
  RenderSettings::Current().ambientColor = Color(0.4f, 0.4f, 0.4f);
  s.Add("Sphere", {0, 0, 2.2f}, Color::White(), "Lit");
  // A sky picture: red ground at the bottom rows, blue sky at the top.
  auto picture = std::make_shared<Texture2D>(2, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 2; ++x) picture->SetPixel(x, y, y < 4 ? Color32{230, 40, 30, 255} : Color32{30, 60, 230, 255});
  TextureLibrary::Instance().Register("test/SkyPicture", picture);
  RenderSettings::Current().skyPicture = "test/SkyPicture";
  Vector3 top = s.camera->WorldToScreenPoint({0, 0.47f, 2.2f});
  Vector3 bottom = s.camera->WorldToScreenPoint({0, -0.47f, 2.2f});

  s.system.RenderFrame();
  EXPECT_EQ(s.At(top).Dominant(), 0);  // the flat grey ambient
  EXPECT_NEAR(Brightness(s.At(top)), Brightness(s.At(bottom)), 3);

  RenderFeatureSettings settings = AllOff();
  settings.skyAmbient.enabled = true;
  ApplyArtFeatures(s.system.GetPipeline(), settings);
  s.system.RenderFrame();
  Dump(s, "ambient-picture");
  EXPECT_EQ(s.At(top).Dominant(), 'b');
  auto reddish = [](test::Pixel p) { return p.r > p.g + 50 && p.r > p.b + 50; };
  EXPECT_TRUE(reddish(s.At(bottom)));
  // From below the light is weaker than from the sky.
  EXPECT_LT(Brightness(s.At(bottom)), Brightness(s.At(top)));

  // Without a picture, a camera clearing to a sky gradient lends its colours.
  RenderSettings::Current().skyPicture.clear();
  s.camera->SetClearFlags(CameraClear::Sky);
  s.camera->SetSkyColors(Color(0.1f, 0.8f, 0.2f), Color(0.8f, 0.2f, 0.1f));
  s.system.RenderFrame();
  EXPECT_EQ(s.At(top).Dominant(), 'g');
  EXPECT_TRUE(reddish(s.At(bottom)));
}

// A white quad square to the light, with no ambient: its brightness is the light's intensity, clipped
// at 1 without tone mapping and following the curve with it.
TEST(ArtFeatures, ToneMappingBendsLitValuesAsItsCurveSays) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  SettingsGuard guard;
  test::RenderScene s(*ctx);
  RenderSettings::Current().ambientColor = Color::Black();
  Light* sun = s.world.FindObjectOfType<Light>();
  sun->SetColor(Color::White());
  sun->GetTransform().SetEulerAngles({0, 0, 0});  // along +z, into the quad's face
  MeshRenderer& quad = s.Add("Quad", {0, 0, 3}, Color::White(), "Lit");
  quad.GetTransform().SetLocalScale({3, 3, 1});
  Pipeline& pipeline = s.system.GetPipeline();
  struct Case {
    float intensity, exposure;
  };
  for (Case c : {Case{0.3f, 1}, Case{0.9f, 1}, Case{1.6f, 1}, Case{0.4f, 2}, Case{0.9f, 2}, Case{0.9f, 0.5f}}) {
    SCOPED_TRACE(std::to_string(c.intensity) + " at exposure " + std::to_string(c.exposure));
    sun->SetIntensity(c.intensity);
    ApplyArtFeatures(pipeline, AllOff());
    s.system.RenderFrame();
    EXPECT_NEAR(s.Centre().g, 255.0f * std::min(c.intensity, 1.0f), 2.0f);
    RenderFeatureSettings settings = AllOff();
    settings.toneMapping.enabled = true;
    settings.toneMapping.exposure = c.exposure;
    ApplyArtFeatures(pipeline, settings);
    s.system.RenderFrame();
    EXPECT_NEAR(s.Centre().g, 255.0f * ToneMappingFeature::Curve(c.intensity, c.exposure), 2.0f);
  }
  // The curve itself: straight up to the knee, then rolling off below white, never past it.
  EXPECT_FLOAT_EQ(ToneMappingFeature::Curve(0.5f, 1), 0.5f);
  EXPECT_LT(ToneMappingFeature::Curve(1.0f, 1), 0.95f);
  EXPECT_LT(ToneMappingFeature::Curve(1.2f, 1), ToneMappingFeature::Curve(1.6f, 1));
  EXPECT_LE(ToneMappingFeature::Curve(50, 1), 1.0f);
}

// A glowing sphere on a dark background gets a halo; a plain bright one, or a glowing one behind a
// wall, does not.
TEST(ArtFeatures, BloomPutsAHaloAroundEmissiveSurfacesTheCameraSees) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  test::RenderScene s(*ctx, Color(0.05f, 0.05f, 0.05f));
  auto glowing = std::make_shared<Material>("Unlit");
  glowing->SetColor("_BaseColor", Color(1, 0.45f, 0.2f));
  glowing->EnableKeyword("_EMISSION");
  auto plain = std::make_shared<Material>("Unlit");
  plain->SetColor("_BaseColor", Color(1, 0.45f, 0.2f));
  MeshRenderer& sphere = s.Add("Sphere", {-1.0f, 0.8f, 5}, glowing);
  MeshRenderer& white = s.Add("Sphere", {1.0f, 0.8f, 5}, plain);
  s.Add("Sphere", {0, -1.4f, 6}, glowing);  // behind the wall below
  MeshRenderer& wall = s.Add("Box", {0, -1.4f, 4}, Color(0.05f, 0.05f, 0.05f));
  wall.GetTransform().SetLocalScale({1.6f, 1.6f, 0.2f});
  // Just outside each sphere's edge, and just outside the wall's.
  auto beside = [&](const MeshRenderer& r, float dx) {
    Vector3 p = s.camera->WorldToScreenPoint(r.GetTransform().Position() + Vector3(dx, 0, 0));
    return Brightness(s.At(p));
  };
  const float out = 0.68f;
  s.system.RenderFrame();
  const int sphereOff = beside(sphere, -out), whiteOff = beside(white, out), wallOff = beside(wall, 0.95f);

  RenderFeatureSettings settings = AllOff();
  settings.bloom.enabled = true;
  settings.bloom.threshold = 0.5f;
  ApplyArtFeatures(s.system.GetPipeline(), settings);
  s.system.RenderFrame();
  Dump(s, "bloom-on");
  auto* bloom = dynamic_cast<BloomFeature*>(FindFeature(s.system.GetPipeline(), BloomFeature::kName));
  ASSERT_NE(bloom, nullptr);
  EXPECT_EQ(bloom->GlowDraws(), 2);
  EXPECT_GT(beside(sphere, -out), sphereOff + 30);
  EXPECT_NEAR(beside(white, out), whiteOff, 6);
  EXPECT_NEAR(beside(wall, 0.95f), wallOff, 6);
  // The glow itself keeps the sphere's colour: warm, not white-washed.
  test::Pixel halo = s.At(s.camera->WorldToScreenPoint(sphere.GetTransform().Position() + Vector3(-out, 0, 0)));
  EXPECT_GT(halo.r, halo.g + 10);
  EXPECT_GT(halo.g, halo.b);

  // With a blur chain, and at the ends of the glow target's size: still a halo, and no leak while
  // the halo is narrower than the gap to the neighbours (the longest chain spreads the glow over
  // the whole picture, by design).
  struct Case {
    int iterations, downsample;
    bool wide;
  };
  for (Case c : {Case{2, 2, false}, Case{3, 1, false}, Case{0, 4, false}, Case{6, 4, true}}) {
    SCOPED_TRACE("iterations " + std::to_string(c.iterations) + ", downsample " + std::to_string(c.downsample));
    settings.bloom.iterations = c.iterations;
    settings.bloom.downsample = c.downsample;
    ApplyArtFeatures(s.system.GetPipeline(), settings);
    s.system.RenderFrame();
    EXPECT_GT(beside(sphere, -out), sphereOff + 20);
    if (c.wide) continue;
    EXPECT_NEAR(beside(white, out), whiteOff, 6);
    EXPECT_NEAR(beside(wall, 0.95f), wallOff, 6);
  }

  // Nothing glowing: the passes are skipped.
  glowing->DisableKeyword("_EMISSION");
  s.system.RenderFrame();
  EXPECT_EQ(bloom->GlowDraws(), 0);
  EXPECT_NEAR(beside(sphere, -out), sphereOff, 3);

  // Under the slow-motion look (the present's own material) and below full render scale the glow
  // still shows.
  glowing->EnableKeyword("_EMISSION");
  settings.bloom.iterations = 0;
  settings.bloom.downsample = 3;
  settings.slowMotionLook.enabled = true;
  settings.slowMotionLook.fadeSeconds = 0;
  s.system.GetPipeline().SetRenderScale(0.6f);
  Time::SetTimeScale(0.4f);
  settings.bloom.enabled = false;
  ApplyArtFeatures(s.system.GetPipeline(), settings);
  s.world.Frame(1.0f / 60);
  const int lookOnly = beside(sphere, -out);
  settings.bloom.enabled = true;
  ApplyArtFeatures(s.system.GetPipeline(), settings);
  s.world.Frame(1.0f / 60);
  EXPECT_GT(beside(sphere, -out), lookOnly + 20);
  EXPECT_NEAR(beside(white, out), whiteOff, 12);
  Time::SetTimeScale(1);
  s.system.GetPipeline().SetRenderScale(1);
}

// The vignette and the desaturation come with slow motion only, fade in and out over the set real
// time, hold through a pause, and leave the interface alone.
TEST(ArtFeatures, TheSlowMotionLookShowsOnlyInSlowMotionAndNeverOnTheInterface) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  test::RenderScene s(*ctx, Color(0.7f, 0.35f, 0.3f));
  RenderFeatureSettings settings = AllOff();
  settings.slowMotionLook.enabled = true;
  settings.slowMotionLook.fadeSeconds = 0.25f;
  ApplyArtFeatures(s.system.GetPipeline(), settings);
  auto* look = dynamic_cast<SlowMotionLookFeature*>(FindFeature(s.system.GetPipeline(), SlowMotionLookFeature::kName));
  ASSERT_NE(look, nullptr);
  int overlay = s.system.GetPipeline().AddOverlay([](int, int) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 12, 12);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  });
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) s.world.Frame(1.0f / 60);
  };
  auto corner = [&] { return Brightness(s.At(kW - 3, kH - 3)); };
  auto spread = [&] { return s.Centre().r - s.Centre().g; };  // colour left in the centre
  frames(2);
  const int plainCorner = corner(), plainSpread = spread();
  EXPECT_NEAR(corner(), Brightness(s.Centre()), 3);  // no vignette

  Time::SetTimeScale(0.4f);
  frames(3);  // 3 of 15 frames into the fade
  EXPECT_NEAR(look->Weight(), 0.2f, 0.01f);
  EXPECT_LT(corner(), plainCorner);
  frames(15);
  Dump(s, "slow-motion-look");
  EXPECT_FLOAT_EQ(look->Weight(), 1.0f);
  EXPECT_LT(corner(), plainCorner * 2 / 3);
  EXPECT_LT(spread(), plainSpread * 0.8f);
  EXPECT_GT(spread(), plainSpread * 0.5f);  // slight: the colour stays
  EXPECT_EQ(s.At(5, 5).Dominant(), 'g');    // the interface, drawn after, untouched
  EXPECT_EQ(s.At(5, 5).g, 255);

  Time::SetTimeScale(0);  // a pause holds the look
  frames(30);
  EXPECT_FLOAT_EQ(look->Weight(), 1.0f);
  Time::SetTimeScale(1);
  frames(15);
  EXPECT_FLOAT_EQ(look->Weight(), 0.0f);
  EXPECT_NEAR(corner(), plainCorner, 3);
  s.system.GetPipeline().RemoveOverlay(overlay);
}

}  // namespace
}  // namespace engine
