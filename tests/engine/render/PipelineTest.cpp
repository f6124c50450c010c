// The pipeline's mechanics: instanced batching, culling, layers, renderer features with their
// passes, command buffers and temporary render textures; every built-in shader compiles.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/TypeBuilder.h"
#include "engine/data/AssetDatabase.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Gl.h"
#include "engine/render/Pipeline.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine {
namespace {

// Renders small scenes offscreen and checks them from two sides: the figures the pipeline reports,
// such as draw calls, samples and scaled size, and the pixels read back from the framebuffer. A GL
// test gets its context or skips, builds a RenderScene, calls RenderFrame and then inspects that
// frame, often changing one thing and rendering again. The feature classes record what the
// pipeline calls on them, so the order and number of calls can be checked as well as the picture.
// Width and height differ, so swapping them would fail the size checks.
constexpr int kW = 120, kH = 160;

TEST(Pipeline, IdenticalMeshAndMaterialDrawInOneInstancedCall) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  test::RenderScene s(*ctx);
  auto shared = std::make_shared<Material>("Lit");
  constexpr int kBoxes = 40;
  std::vector<MeshRenderer*> boxes;
  // The grid has eight columns and five rows, x from -2.1 to 2.1 and y from -1.2 to 1.2, at depths
  // 8, 9 and 10. All forty have to be in view for the instance count below to hold.
  for (int i = 0; i < kBoxes; ++i)
    boxes.push_back(&s.Add("Box", {(i % 8) * 0.6f - 2.1f, (i / 8) * 0.6f - 1.2f, 8.0f + (i % 3)}, shared));
  s.system.RenderFrame();
  // Held by reference, so the later frames are read through it too. The figures belong to the last
  // frame and are not a running total, or the second check for 2 would see 4.
  const RenderProfiler& p = s.system.GetPipeline().Profiler();
  // One batch for the boxes, one for presenting the scaled image.
  EXPECT_EQ(p.DrawCalls(), 2);
  // The presenting draw adds one instance to the forty boxes, giving 41. A box lost to culling
  // would show here while the draw count stayed at 2.
  EXPECT_EQ(p.LastCounters().instances, kBoxes + 1);

  // A renderer's own material that draws alike stays in the batch; a different colour, or a state
  // change made later, breaks it out.
  boxes[3]->Material();
  boxes[5]->Material();
  s.system.RenderFrame();
  EXPECT_EQ(p.DrawCalls(), 2);
  // Red takes box 3 out: one call for the other 39, one for box 3 and one for presenting.
  boxes[3]->Material()->SetColor("_BaseColor", Color::Red());
  s.system.RenderFrame();
  EXPECT_EQ(p.DrawCalls(), 3);
  // Box 5 keeps its colour, but its cull mode now differs, so 38 boxes share a call and boxes 3
  // and 5 take one each; with presenting that makes 4.
  boxes[5]->Material()->SetCullMode(CullMode::Off);
  s.system.RenderFrame();
  EXPECT_EQ(p.DrawCalls(), 4);
  EXPECT_GT(p.Milliseconds("Opaque"), 0.0);
}

TEST(Pipeline, CullsWhatTheCameraCannotSeeOrDoesNotLookFor) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  test::RenderScene s(*ctx);
  MeshRenderer& front = s.Add("Box", {0, 0, 5}, Color::Red());
  MeshRenderer& behind = s.Add("Box", {0, 0, -5}, Color::Red());
  MeshRenderer& hiddenLayer = s.Add("Box", {2, 0, 5}, Color::Blue());
  hiddenLayer.Object().SetLayer(5);
  // Every bit but that of layer 5, so the camera still looks for the other two boxes on their
  // default layer.
  s.camera->SetCullingMask(LayerMask{~(1u << 5)});
  s.system.RenderFrame();
  EXPECT_TRUE(front.IsVisible());
  EXPECT_FALSE(behind.IsVisible());
  EXPECT_FALSE(hiddenLayer.IsVisible());
  // Two of the three boxes are not visible, yet the counter reads 1, so it does not count both
  // reasons for leaving a renderer out.
  EXPECT_EQ(s.system.GetPipeline().Profiler().LastCounters().culled, 1);
  // The grey background has no dominant channel, which reads as 0; the blue box would have given
  // 'b'.
  EXPECT_EQ(s.At(s.camera->WorldToScreenPoint({2, 0, 5})).Dominant(), 0);
}

// Draws layer 3 again with a green material after the opaque queue, then copies the image
// through a temporary render texture and back with a material that keeps only red and green.
class OverdrawFeature : public RendererFeature {
 public:
  // The pass only stores the reference, so it can be given *this while the feature is still under
  // construction. The materials it reaches through it are made later, in Create.
  OverdrawFeature() : RendererFeature("Overdraw"), pass_(*this) {}
  void Create() override {
    green = std::make_shared<Material>("Unlit");
    green->SetColor("_BaseColor", Color::Green());
    ShaderSource src;
    src.name = "Test/DropBlue";
    src.passes.push_back({"Copy", ShaderLibrary::FullScreenVertex(), R"(#version 330 core
in vec2 v_Uv;
uniform sampler2D _MainTex;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = vec4(texture(_MainTex, v_Uv).rg, 0.0, 1.0); }
)", {}, {}});
    // Blue is written as zero whatever the source holds, so the test's background of (0.2, 0.2,
    // 0.9) turns into (0.2, 0.2, 0), while red and green shapes keep their colour.
    dropBlue = std::make_shared<Material>(ShaderLibrary::Instance().Register(src));
  }
  void AddPasses(Pipeline& pipeline) override {
    pipeline.EnqueuePass(pass_);
    ++cameras;
  }
  struct Pass : RenderPass {
    explicit Pass(OverdrawFeature& f) : RenderPass("Overdraw", RenderPassEvent::AfterOpaque), feature(f) {}
    void Execute(RenderContext& context) override {
      static const int temp = Shader::PropertyToId("_OverdrawTemp");
      CommandBuffer cmd("Overdraw commands");
      cmd.DrawRenderers(LayerMask::Of(3), feature.green.get());
      cmd.GetTemporaryRT(temp, 0, 0);
      // The detour through a temporary is needed because GL leaves sampling a texture undefined
      // while it is also being drawn into.
      cmd.Blit(RenderTargetId::CameraTarget(), temp);
      cmd.Blit(temp, RenderTargetId::CameraTarget(), feature.dropBlue.get());
      cmd.ReleaseTemporaryRT(temp);
      // The calls above only record; the work happens here. The lookup below has to come after it
      // to see the release.
      context.ExecuteCommandBuffer(cmd);
      // One number carries two checks: -1 if the temporary is still there after its release,
      // otherwise the width of the target the pass drew into.
      tempSize = context.GetPipeline().FindTemporary(temp) ? -1 : context.TargetWidth();
    }
    OverdrawFeature& feature;
    int tempSize = 0;
  };
  std::shared_ptr<Material> green, dropBlue;
  int cameras = 0;
  Pass pass_;
};

TEST(Pipeline, FeaturePassesDrawRenderersAndBlitThroughTemporaryTextures) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  test::RenderScene s(*ctx, Color(0.2f, 0.2f, 0.9f));
  MeshRenderer& tagged = s.Add("Box", {0, 0, 5}, Color::Red());
  tagged.Object().SetLayer(3);
  s.Add("Sphere", {1.8f, 0, 5}, Color::Red());
  auto feature = std::make_shared<OverdrawFeature>();
  s.system.GetPipeline().AddFeature(feature);
  s.system.RenderFrame();

  EXPECT_EQ(feature->cameras, 1);
  EXPECT_EQ(feature->pass_.tempSize, kW);  // released again, at the camera target's size
  EXPECT_EQ(s.Centre().Dominant(), 'g');   // layer 3 drawn over in green
  // The sphere is not on layer 3, so the green pass leaves it alone, and dropping blue does not
  // change red.
  EXPECT_EQ(s.At(s.camera->WorldToScreenPoint({1.8f, 0, 5})).Dominant(), 'r');
  test::Pixel background = s.At(2, 2);     // the blue background lost its blue
  EXPECT_LT(background.b, 10);
  EXPECT_GT(s.system.GetPipeline().Profiler().Milliseconds("Overdraw"), 0.0);

  // The feature stays added but its pass no longer runs, so the box is red and the background blue
  // again.
  feature->SetActive(false);
  s.system.RenderFrame();
  EXPECT_EQ(s.Centre().Dominant(), 'r');
  EXPECT_EQ(s.At(2, 2).Dominant(), 'b');
}

// Two passes at one point: the first draws the red opaque renderers of layer 4 (their "Forward"
// pass only) into a temporary it allocates and clears to blue in Configure; the second copies
// that into the camera target through a material. Cleanup releases the temporary.
class MaskFeature : public RendererFeature {
 public:
  MaskFeature() : RendererFeature("Mask"), mask_(*this), copy_(*this) {}
  void Create() override {
    ++created;
    white = std::make_shared<Material>("Unlit");
  }
  void AddPasses(Pipeline& pipeline) override {
    // Both passes ask for the same event, so the order of these two calls decides that the mask is
    // drawn before it is copied.
    pipeline.EnqueuePass(mask_);
    pipeline.EnqueuePass(copy_);
  }
  struct Mask : RenderPass {
    explicit Mask(MaskFeature& f) : RenderPass("Mask", RenderPassEvent::AfterTransparent), feature(f) {}
    void Configure(RenderContext& context, const RenderTextureDescriptor& camera) override {
      feature.log += "configure ";
      feature.cameraSize = {camera.width, camera.height};
      // Starts from the camera's descriptor and halves the size: at the test's render scale of 0.5
      // the camera image is 60 by 80, so the mask is 30 by 40.
      RenderTextureDescriptor d = camera;
      d.width /= 2;
      d.height /= 2;
      context.GetTemporaryRT(Id(), d);
      // Execute sets no target of its own; its draws land in the temporary because of this call,
      // over the blue asked for below.
      ConfigureTarget(Id());
      ConfigureClear(ClearFlag::All, Color::Blue());
    }
    void Execute(RenderContext& context) override {
      feature.log += "mask ";
      CommandBuffer* cmd = CommandBufferPool::Get("MaskCommands");
      cmd->BeginSample("MaskDraw");
      DrawingSettings drawing{{Shader::PropertyToId("Forward")}, feature.white.get(), 0};
      // A renderer must pass both filters: the transparent box is on layer 4 but in the wrong
      // queue, and the right-hand box is opaque but on the wrong layer.
      cmd->DrawRenderers(drawing, FilteringSettings{QueueRange::Opaque, LayerMask::Of(4)});
      cmd->EndSample();
      context.ExecuteCommandBuffer(*cmd);
      // The buffer goes back to the pool only after it has been executed, and must not be used
      // past this point.
      CommandBufferPool::Release(cmd);
    }
    // Runs after the copy pass as well, not straight after this pass, so the temporary is still
    // there when the copy samples it.
    void FrameCleanup(RenderContext& context) override {
      feature.log += "cleanup ";
      context.ReleaseTemporaryRT(Id());
    }
    static int Id() { return Shader::PropertyToId("_TestMask"); }
    MaskFeature& feature;
  };
  struct Copy : RenderPass {
    explicit Copy(MaskFeature& f) : RenderPass("Copy", RenderPassEvent::AfterTransparent), feature(f) {}
    void Execute(RenderContext& context) override {
      feature.log += "copy ";
      feature.maskAlive = context.GetPipeline().FindTemporary(Mask::Id()) != nullptr;
      // No texture is set here: the shader samples _TestMask, the name the temporary was allocated
      // under. The test must assign show before the first frame, since Create does not.
      context.DrawMesh(context.GetPipeline().FullScreenMesh(), Matrix4x4::Identity(), *feature.show, 0);
    }
    MaskFeature& feature;
  };
  int created = 0;
  // Each hook appends a word and a space, so a single comparison checks the order and the number
  // of calls.
  std::string log;
  std::pair<int, int> cameraSize;
  bool maskAlive = false;
  std::shared_ptr<Material> white, show;
  Mask mask_;
  Copy copy_;
};

TEST(Pipeline, PassesConfigureATargetAndClearThenCleanUp) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  test::RenderScene s(*ctx);
  // Left: a red box on layer 4; right: one on layer 0; centre top: a transparent one on layer 4.
  s.Add("Box", {-1.2f, -1, 5}, Color::Red()).Object().SetLayer(4);
  s.Add("Box", {1.2f, -1, 5}, Color::Red());
  s.Add("Box", {0, 1.5f, 5}, Color::Red(), "Transparent/Unlit").Object().SetLayer(4);
  auto feature = std::make_shared<MaskFeature>();
  ShaderSource src;
  src.name = "Test/ShowMask";
  RenderState state;
  // With the depth test off, depth left by the boxes cannot hide the full-screen mesh, and with
  // culling off its winding does not matter.
  state.zTest = state.zWrite = false;
  state.cull = CullMode::Off;
  src.passes.push_back({"Show", ShaderLibrary::FullScreenVertex(), R"(#version 330 core
in vec2 v_Uv;
uniform sampler2D _TestMask;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = texture(_TestMask, v_Uv); }
)", state, {}});
  feature->show = std::make_shared<Material>(ShaderLibrary::Instance().Register(src));
  s.system.GetPipeline().AddFeature(feature);
  s.system.GetPipeline().SetRenderScale(0.5f);
  s.system.RenderFrame();

  EXPECT_EQ(feature->created, 1);
  EXPECT_EQ(feature->log, "configure mask copy cleanup ");
  EXPECT_TRUE(feature->maskAlive);
  EXPECT_EQ(feature->cameraSize, std::make_pair(kW / 2, kH / 2));  // the scaled 3D image
  EXPECT_EQ(s.system.GetPipeline().FindTemporary(MaskFeature::Mask::Id()), nullptr);
  // The mask shows the layer-4 opaque box in white on the clear blue; the rest is not in it.
  test::Pixel left = s.At(s.camera->WorldToScreenPoint({-1.2f, -1, 5}));
  // Red and green both high means the white override was used; the box's own material would give
  // red alone.
  EXPECT_GT(left.r, 200);
  EXPECT_GT(left.g, 200);
  EXPECT_EQ(s.At(s.camera->WorldToScreenPoint({1.2f, -1, 5})).Dominant(), 'b');
  EXPECT_EQ(s.At(s.camera->WorldToScreenPoint({0, 1.5f, 5})).Dominant(), 'b');
  EXPECT_GE(s.system.GetPipeline().Profiler().Milliseconds("MaskDraw"), 0.0);
  // A time of at least zero does not prove that the sample was taken, so its name is looked for in
  // the list.
  bool sampled = false;
  for (const ProfileSample& p : s.system.GetPipeline().Profiler().Samples()) sampled |= p.name == "MaskDraw";
  EXPECT_TRUE(sampled);
}

class CountingFeature : public RendererFeature {
 public:
  void Create() override { ++creations; }
  void AddPasses(Pipeline&) override { ++cameras; }
  void Visit(FieldVisitor& v) override {
    // Visiting the base too means strength adds to the fields that data can set and does not
    // replace them.
    RendererFeature::Visit(v);
    v.Field("strength", strength);
  }
  int creations = 0;
  int cameras = 0;
  float strength = 0;
};

TEST(Pipeline, TheAssetGivesTheRenderScaleAndItsFeaturesFromData) {
  RegisterRenderTypes();
  // The registry is shared by the whole program, so the check keeps a repeated run of this test
  // from registering the type twice.
  if (!TypeRegistry::Instance().Find("Test/CountingFeature"))
    TypeBuilder<CountingFeature>("Test/CountingFeature").Base<RendererFeature>();
  AssetDatabase database("/nonexistent");
  database.SetMemoryFile("config/Pipe.json", R"({"type": "RenderPipelineAsset", "renderScale": 0.5,
    "features": [{"type": "Test/CountingFeature", "name": "Glow", "strength": 2},
                 {"type": "Test/CountingFeature", "name": "Off", "active": false}]})");
  // The scale of 3 lies above the limit of 2 that the setter clamps to further down; coming from
  // data it is reported as an error instead.
  database.SetMemoryFile("config/Bad.json", R"({"type": "RenderPipelineAsset", "renderScale": 3,
    "features": [{"type": "Camera"}]})");
  std::vector<DataError> errors;
  auto* asset = database.Load<RenderPipelineAsset>("config/Pipe", errors);
  ASSERT_NE(asset, nullptr) << (errors.empty() ? "" : errors[0].Message());
  EXPECT_EQ(database.Load<RenderPipelineAsset>("config/Bad", errors), nullptr);
  std::string all;
  for (auto& e : errors) all += e.Message() + "\n";
  EXPECT_NE(all.find("config/Bad.json"), std::string::npos) << all;
  EXPECT_NE(all.find("renderScale"), std::string::npos) << all;

  auto* glow = dynamic_cast<CountingFeature*>(asset->FindFeature("Glow"));
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->strength, 2);
  EXPECT_FALSE(asset->FindFeature("Off")->IsActive());

  // Asked for only now, so the loading checks above run even on a machine without GL.
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  test::RenderScene s(*ctx);
  Pipeline& pipeline = s.system.GetPipeline();
  pipeline.SetAsset(asset);
  pipeline.SetAsset(asset);  // created once however often it is handed over
  s.system.RenderFrame();
  EXPECT_EQ(glow->creations, 1);
  EXPECT_EQ(glow->cameras, 1);
  EXPECT_EQ(dynamic_cast<CountingFeature*>(asset->FindFeature("Off"))->cameras, 0);
  EXPECT_EQ(pipeline.ScaledWidth(), kW / 2);
  // Writing the pipeline's scale writes the asset's, clamped.
  pipeline.SetRenderScale(5);
  EXPECT_EQ(asset->RenderScale(), 2.0f);
  // Set on the asset and not through the pipeline: the next frame picks it up, and 120 by 160
  // times 0.6 gives 72 by 96.
  asset->SetRenderScale(0.6f);
  s.system.RenderFrame();
  EXPECT_EQ(pipeline.ScaledWidth(), 72);
  EXPECT_EQ(pipeline.ScaledHeight(), 96);
  pipeline.SetAsset(nullptr);
}

TEST(Pipeline, OverlaysDrawAfterTheScaledImage) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  test::RenderScene s(*ctx);
  s.Add("Box", {0, 0, 5}, Color::Red());
  int seenWidth = 0;
  int id = s.system.GetPipeline().AddOverlay([&](int w, int) {
    seenWidth = w;
    // glClear obeys the scissor box, so only the 10 by 10 corner turns green and the centre keeps
    // the scene. The test is switched off again so that later clears cover the whole target.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 10, 10);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  });
  s.system.GetPipeline().SetRenderScale(0.6f);
  s.system.RenderFrame();
  // The overlay is given the full target width of 120, not the 72 of the scaled image.
  EXPECT_EQ(seenWidth, kW);
  EXPECT_EQ(s.At(5, 5).Dominant(), 'g');
  EXPECT_EQ(s.Centre().Dominant(), 'r');
  s.system.GetPipeline().RemoveOverlay(id);
  s.system.RenderFrame();
  EXPECT_NE(s.At(5, 5).Dominant(), 'g');
}

TEST(Pipeline, WithoutATargetNothingIsDrawn) {
  // A plain world is used because RenderScene's constructor would set a target.
  World world;
  world.MakeCurrent();
  RenderSystem& system = world.System<RenderSystem>();
  world.CreateObject("Camera").AddComponent<Camera>();
  world.Frame(1.0f / 60);  // no GL context is needed: the system does nothing
  EXPECT_TRUE(system.GetPipeline().Profiler().Samples().empty());
}

TEST(Pipeline, EveryBuiltInShaderCompilesInEveryVariant) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  for (const std::string& name : ShaderLibrary::Instance().Names()) {
    Shader* shader = ShaderLibrary::Instance().Find(name);
    // Each keyword is one bit of the mask, so three keywords would give eight variants, masks 0 to
    // 7.
    uint32_t variants = 1u << shader->Keywords().size();
    for (int pass = 0; pass < shader->PassCount(); ++pass)
      for (uint32_t mask = 0; mask < variants; ++mask)
        EXPECT_NE(shader->Program(pass, mask), nullptr) << name << " pass " << pass << " variant " << mask;
  }
  std::string es = Shader::PrepareSource("#version 330 core\nvoid main() {}\n", {"_EMISSION"}, true);
  // Searching backwards from position 0 can only match at the very start, so this checks the
  // prefix. GLSL wants the version line before everything else, the defines included.
  EXPECT_EQ(es.rfind("#version 300 es\nprecision highp float;", 0), 0u);
  EXPECT_NE(es.find("#define _EMISSION 1"), std::string::npos);
  EXPECT_EQ(es.find("330"), std::string::npos);
}

}  // namespace
}  // namespace engine
