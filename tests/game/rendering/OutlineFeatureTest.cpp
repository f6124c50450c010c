// The outline feature by its pixels on a small scene: a box on the outlined layer gets a ring in
// the outline colour, one beside it on another layer gets none; the ring widens with the blur
// passes and with down-sampling, and without passes it is only the down-sampled mask's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/TypeRegistry.h"
#include "engine/data/AssetDatabase.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/RenderPipelineAsset.h"
#include "game/rendering/OutlineFeature.h"
#include "game/rendering/OutlineShaders.h"
#include "game/rendering/RenderingTypes.h"
#include "tests/engine/render/RenderFixture.h"

namespace Rendering::Outline {
namespace {

using engine::Color;
using engine::test::Pixel;

// Side of the square picture in pixels, and the bound of the pixel scans below.
constexpr int kSize = 160;
// A layer index, not a mask: SetLayer takes it as it is, while a layer mask needs 1u << kOutlined.
constexpr int kOutlined = 20;

// Two boxes of the same blue stand left and right of the middle, and only the left one is on the
// outlined layer. The background and the boxes have equal red and green, so any surplus of green
// over red in a pixel comes from the ring.
struct Scene {
  engine::test::RenderScene s;
  engine::MeshRenderer* outlined;
  engine::MeshRenderer* plain;
  explicit Scene(const engine::OffscreenContext& ctx) : s(ctx, Color(0.1f, 0.1f, 0.1f)) {
    outlined = &s.Add("Box", {-1.2f, 0, 6}, Color(0.1f, 0.1f, 0.9f));
    outlined->Object().SetLayer(kOutlined);
    plain = &s.Add("Box", {1.2f, 0, 6}, Color(0.1f, 0.1f, 0.9f));
  }
  // Along the row of a box's centre, outwards from its right edge: how many pixels are clearly
  // green (the ring's solid part), and how much green there is in all (its soft tail too).
  struct Ring {
    int width = 0;
    int green = 0;
  };
  // Starts at the pixel of the box's centre, walks right until the blue ends, then measures at
  // most 30 pixels. The limit keeps the scan near this box.
  Ring RingRight(engine::MeshRenderer& box) {
    engine::Vector3 c = s.camera->WorldToScreenPoint(box.GetTransform().Position());
    int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
    while (x < kSize && s.At(x, y).b > 150) ++x;  // across the blue box
    Ring ring;
    bool solid = true;
    for (int i = 0; x < kSize && i < 30; ++x, ++i) {
      Pixel p = s.At(x, y);
      // Once a pixel fails the test, solid stays false, so width counts only the unbroken run next
      // to the box. Green surpluses of 40, 20, 8 and 15 give width 2 but green 83.
      solid = solid && p.g >= p.r + 12;
      ring.width += solid;
      ring.green += std::max(0, p.g - p.r);
    }
    return ring;
  }
};

// Builds a complete feature whose blur size is fixed, so that tests vary only down-sampling,
// passes and layers. The shaders are registered before the materials that name them. A layers
// value of 0 selects no layer at all.
std::shared_ptr<OutlineFeature> MakeFeature(int downSample, int passes, uint32_t layers = 1u << kOutlined) {
  RegisterOutlineShaders();
  auto f = std::make_shared<OutlineFeature>();
  auto flat = std::make_shared<engine::Material>("Outline/Flat");
  flat->SetColor("_BaseColor", Color::Green());
  auto blur = std::make_shared<engine::Material>("Outline/Blur");
  blur->SetFloat("_BlurSize", 1.5f);
  f->renderSettings.overrideMaterial.Set(flat);
  f->renderSettings.layerMask = engine::LayerMask{layers};
  f->blurSettings.blurMaterial.Set(blur);
  f->blurSettings.downSample = downSample;
  f->blurSettings.passesCount = passes;
  f->outlineMaterial.Set(std::make_shared<engine::Material>("Outline/Composite"));
  return f;
}

TEST(OutlineFeature, RingsTheOutlinedLayerOnlyAndWidensWithBlurAndDownSampling) {
  SKYRAIL_REQUIRE_GL(ctx, kSize, kSize);
  Scene scene(*ctx);
  engine::Pipeline& pipeline = scene.s.system.GetPipeline();
  scene.s.system.RenderFrame();
  ASSERT_EQ(scene.RingRight(*scene.outlined).green, 0) << "no ring before the feature";

  struct Row {
    int downSample, passes;
    Scene::Ring ring;
  };
  // The first three rows differ only in passes, and the last differs from the second only in
  // down-sampling, so each comparison after the loop has a single cause.
  Row rows[] = {{1, 0, {}}, {1, 1, {}}, {1, 3, {}}, {2, 1, {}}};
  for (Row& row : rows) {
    // Each row gets its own feature, which is removed at the end of the loop; otherwise the rings
    // of earlier rows would still be drawn and measured.
    auto f = MakeFeature(row.downSample, row.passes);
    pipeline.AddFeature(f);
    scene.s.system.RenderFrame();
    row.ring = scene.RingRight(*scene.outlined);
    SCOPED_TRACE("downSample " + std::to_string(row.downSample) + ", passes " + std::to_string(row.passes));
    EXPECT_EQ(scene.RingRight(*scene.plain).green, 0) << "the box off the layer has no ring";
    // The three passes ran in order, once, for the one camera, and left no texture behind.
    std::string order;
    for (const engine::ProfileSample& p : pipeline.Profiler().Samples())
      if (p.name == "OutlineRenderPass" || p.name == "BlurPass" || p.name == "OutlinePass") order += p.name + " ";
    // Comparing the whole string catches a missing pass, a wrong order and a pass that ran twice.
    EXPECT_EQ(order, "OutlineRenderPass BlurPass OutlinePass ");
    EXPECT_EQ(pipeline.FindTemporary(f->renderTexture.id), nullptr);
    pipeline.RemoveFeature(*f);
  }
  const Row &copy = rows[0], &once = rows[1], &thrice = rows[2], &half = rows[3];
  // Down-sampling by 1 halves the mask, from 160 to 80 pixels a side, so one mask pixel covers two
  // picture pixels. That is as far as the bare edge may reach.
  EXPECT_LE(copy.ring.width, 2) << "no passes: the down-sampled mask's edge alone";
  EXPECT_GE(once.ring.width, 2);
  EXPECT_GT(once.ring.green, copy.ring.green);
  EXPECT_GT(thrice.ring.width, once.ring.width);
  EXPECT_GT(thrice.ring.green, once.ring.green);
  EXPECT_GT(half.ring.width, once.ring.width);
  // Inside the box nothing changed: the mask covers the ring there.
  Pixel inside = scene.s.At(scene.s.camera->WorldToScreenPoint(scene.outlined->GetTransform().Position()));
  EXPECT_EQ(inside.Dominant(), 'b');
}

TEST(OutlineFeature, TheOutlinePassOverTheObjectsAloneDrawsTheSamePicture) {
  SKYRAIL_REQUIRE_GL(ctx, kSize, kSize);
  Scene scene(*ctx);
  // A wide ring, and a box half out of the picture at the top.
  auto f = MakeFeature(2, 3);
  // With both boxes on the layer, the clipped pass has to cover two separate objects, one of them
  // cut by the picture's border.
  scene.plain->Object().SetLayer(kOutlined);
  scene.plain->GetTransform().SetPosition({1.2f, 2.3f, 6});
  scene.s.system.GetPipeline().AddFeature(f);
  std::vector<Pixel> pictures[2];
  // The flag doubles as the index: pictures[0] is drawn by the full pass, pictures[1] by the
  // clipped one, with the same feature and scene.
  for (bool clip : {false, true}) {
    f->clipToObjects = clip;
    scene.s.system.RenderFrame();
    for (int y = 0; y < kSize; y += 2)
      for (int x = 0; x < kSize; x += 2) pictures[clip].push_back(scene.s.At(x, y));
  }
  ASSERT_EQ(pictures[0].size(), pictures[1].size());
  int greenRing = 0;
  for (size_t i = 0; i < pictures[0].size(); ++i) {
    const Pixel &a = pictures[0][i], &b = pictures[1][i];
    ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << "pixel " << i;
    greenRing += a.g > a.r + 12;
  }
  // Two pictures without any ring would be equal as well, so this makes sure there was something
  // to compare.
  EXPECT_GT(greenRing, 20);
}

TEST(OutlineFeature, NothingOnTheLayersLeavesThePictureAsItWas) {
  SKYRAIL_REQUIRE_GL(ctx, kSize, kSize);
  Scene scene(*ctx);
  scene.s.system.RenderFrame();
  std::vector<Pixel> before;
  // Every third pixel of the middle row is kept, 54 in all. The loop below must use the same
  // stride, since it pairs x with before[i]: x 9 belongs to before[3].
  for (int x = 0; x < kSize; x += 3) before.push_back(scene.s.At(x, kSize / 2));
  for (bool skip : {false, true}) {
    // The mask of 0 matches neither box, so the picture must stay the same whether the passes run
    // or are skipped.
    auto f = MakeFeature(1, 1, 0);
    f->skipWhenEmpty = skip;
    scene.s.system.GetPipeline().AddFeature(f);
    scene.s.system.RenderFrame();
    for (int x = 0, i = 0; x < kSize; x += 3, ++i) {
      Pixel p = scene.s.At(x, kSize / 2);
      ASSERT_TRUE(p.r == before[i].r && p.g == before[i].g && p.b == before[i].b) << "x " << x << " skip " << skip;
    }
    // Skipping runs none of the passes; otherwise they run on an empty mask.
    EXPECT_EQ(scene.s.system.GetPipeline().Profiler().Milliseconds("BlurPass") > 0, !skip);
    scene.s.system.GetPipeline().RemoveFeature(*f);
  }
}

TEST(OutlineFeature, BlurSizeIsTheCameraShiftedRightAtLeastOnePixel) {
  int w = 0, h = 0;
  struct Row {
    int width, height, downSample, w, h;
  } rows[] = {{1080, 2340, 1, 540, 1170}, {1080, 2340, 12, 1, 1}, {1080, 2340, 0, 1080, 2340},
              {540, 960, 2, 135, 240}, {540, 960, 64, 1, 1}, {540, 960, -3, 540, 960}};
  for (const Row& r : rows) {
    // Each side is shifted right by downSample and then raised to at least 1: 540 >> 2 is 135,
    // while 1080 >> 12 would be 0 and becomes 1. A negative value counts as no shift, and 64,
    // wider than an int, still has to give 1 by 1.
    BlurPass::BlurSize(r.width, r.height, r.downSample, &w, &h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(r.w, r.h)) << r.width << "x" << r.height << " >> " << r.downSample;
  }
}

TEST(OutlineFeature, DataNamesEveryBadField) {
  RegisterRenderingTypes();
  // The data refers to materials by these names, so they have to be registered before the first
  // Load.
  engine::MaterialLibrary::Instance().Register("materials/test/Composite",
                                               std::make_shared<engine::Material>("Outline/Composite"));
  engine::MaterialLibrary::Instance().Register("materials/test/Blur", std::make_shared<engine::Material>("Outline/Blur"));
  // The folder is not meant to exist; the assets come from SetMemoryFile.
  engine::AssetDatabase database("/nonexistent");
  // Holds both ends of the allowed range, 16 for downSample and 0 for passesCount, so the limits
  // themselves must load; the bad rows use 17 and -1, one step outside.
  const std::string good = R"({"type": "OutlineFeature", "renderSettings": {"layerMask": 4},
      "blurSettings": {"blurMaterial": "materials/test/Blur", "downSample": 16, "passesCount": 0},
      "outlineMaterial": "materials/test/Composite"})";
  struct Row {
    const char* name;
    std::string feature;
    const char* error;  // empty: loads
  } rows[] = {
      {"Good", good, ""},
      {"DownSample", R"({"type": "OutlineFeature", "blurSettings": {"downSample": 17}})",
       "/features/0/blurSettings/downSample: must be from 0 to 16, not 17"},
      {"Passes", R"({"type": "OutlineFeature", "blurSettings": {"passesCount": -1}})",
       "/features/0/blurSettings/passesCount: must be from 0 to 16, not -1"},
      {"Material", R"({"type": "OutlineFeature", "renderSettings": {"overrideMaterial": "materials/none"}})",
       "/features/0/renderSettings/overrideMaterial: no material 'materials/none'"},
      {"Unread", R"({"type": "OutlineFeature", "renderTextureName": "_Mask", "outlineMaterial": "materials/test/Composite"})",
       "reads no texture '_Mask' (renderTextureName)"},
      {"Event", R"({"type": "OutlineFeature", "renderPassEvent": "Whenever"})", "/features/0/renderPassEvent"},
  };
  for (const Row& row : rows) {
    // A file name of its own for each row lets the check below prove that the message names the
    // right file.
    const std::string file = std::string("config/") + row.name;
    database.SetMemoryFile(file + ".json", R"({"type": "RenderPipelineAsset", "features": [)" + row.feature + "]}");
    std::vector<engine::DataError> errors;
    auto* asset = database.Load<engine::RenderPipelineAsset>(file, errors);
    std::string all;
    for (auto& e : errors) all += e.Message() + "\n";
    if (!*row.error) {
      ASSERT_NE(asset, nullptr) << all;
      auto* f = asset->FindFeature<OutlineFeature>();
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->blurSettings.downSample, 16);
      // The number in the data is the mask itself, not a layer index: 4 is the bit of layer 2.
      EXPECT_EQ(f->renderSettings.layerMask.value, 4u);
      // The data leaves this name out, so this is the default, and the composite material accepts
      // it. The "Unread" row shows that a name the material does not read is refused.
      EXPECT_EQ(f->renderTextureName, "_OutlineMask");
      continue;
    }
    // One bad field fails the whole asset: Load returns null and the reasons are in errors.
    EXPECT_EQ(asset, nullptr) << row.name;
    EXPECT_NE(all.find(file + ".json"), std::string::npos) << all;
    EXPECT_NE(all.find(row.error), std::string::npos) << row.name << ": " << all;
  }
}

}  // namespace
}  // namespace Rendering::Outline
