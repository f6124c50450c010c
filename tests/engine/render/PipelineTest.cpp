// The pipeline's mechanics: instanced batching, culling, layers, renderer features with their
// passes, command buffers and temporary render textures; every built-in shader compiles.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/CommandBuffer.h"
#include "engine/render/Gl.h"
#include "engine/render/Pipeline.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine {
namespace {

constexpr int kW = 120, kH = 160;

TEST(Pipeline, IdenticalMeshAndMaterialDrawInOneInstancedCall) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  test::RenderScene s(*ctx);
  auto shared = std::make_shared<Material>("Lit");
  constexpr int kBoxes = 40;
  std::vector<MeshRenderer*> boxes;
  for (int i = 0; i < kBoxes; ++i)
    boxes.push_back(&s.Add("Box", {(i % 8) * 0.6f - 2.1f, (i / 8) * 0.6f - 1.2f, 8.0f + (i % 3)}, shared));
  s.system.RenderFrame();
  const RenderProfiler& p = s.system.GetPipeline().Profiler();
  // One batch for the boxes, one for presenting the scaled image.
  EXPECT_EQ(p.DrawCalls(), 2);
  EXPECT_EQ(p.LastCounters().instances, kBoxes + 1);

  // A renderer's own material that draws alike stays in the batch; a different colour, or a state
  // change made later, breaks it out.
  boxes[3]->Material();
  boxes[5]->Material();
  s.system.RenderFrame();
  EXPECT_EQ(p.DrawCalls(), 2);
  boxes[3]->Material()->SetColor("_BaseColor", Color::Red());
  s.system.RenderFrame();
  EXPECT_EQ(p.DrawCalls(), 3);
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
  s.camera->SetCullingMask(LayerMask{~(1u << 5)});
  s.system.RenderFrame();
  EXPECT_TRUE(front.IsVisible());
  EXPECT_FALSE(behind.IsVisible());
  EXPECT_FALSE(hiddenLayer.IsVisible());
  EXPECT_EQ(s.system.GetPipeline().Profiler().LastCounters().culled, 1);
  EXPECT_EQ(s.At(s.camera->WorldToScreenPoint({2, 0, 5})).Dominant(), 0);
}

// Draws layer 3 again with a green material after the opaque queue, then copies the image
// through a temporary render texture and back with a material that keeps only red and green.
class OverdrawFeature : public RendererFeature {
 public:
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
      cmd.Blit(RenderTargetId::CameraTarget(), temp);
      cmd.Blit(temp, RenderTargetId::CameraTarget(), feature.dropBlue.get());
      cmd.ReleaseTemporaryRT(temp);
      context.ExecuteCommandBuffer(cmd);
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
  EXPECT_EQ(s.At(s.camera->WorldToScreenPoint({1.8f, 0, 5})).Dominant(), 'r');
  test::Pixel background = s.At(2, 2);     // the blue background lost its blue
  EXPECT_LT(background.b, 10);
  EXPECT_GT(s.system.GetPipeline().Profiler().Milliseconds("Overdraw"), 0.0);

  feature->SetActive(false);
  s.system.RenderFrame();
  EXPECT_EQ(s.Centre().Dominant(), 'r');
  EXPECT_EQ(s.At(2, 2).Dominant(), 'b');
}

TEST(Pipeline, OverlaysDrawAfterTheScaledImage) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  test::RenderScene s(*ctx);
  s.Add("Box", {0, 0, 5}, Color::Red());
  int seenWidth = 0;
  int id = s.system.GetPipeline().AddOverlay([&](int w, int) {
    seenWidth = w;
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 10, 10);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  });
  s.system.GetPipeline().SetRenderScale(0.6f);
  s.system.RenderFrame();
  EXPECT_EQ(seenWidth, kW);
  EXPECT_EQ(s.At(5, 5).Dominant(), 'g');
  EXPECT_EQ(s.Centre().Dominant(), 'r');
  s.system.GetPipeline().RemoveOverlay(id);
  s.system.RenderFrame();
  EXPECT_NE(s.At(5, 5).Dominant(), 'g');
}

TEST(Pipeline, WithoutATargetNothingIsDrawn) {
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
    uint32_t variants = 1u << shader->Keywords().size();
    for (int pass = 0; pass < shader->PassCount(); ++pass)
      for (uint32_t mask = 0; mask < variants; ++mask)
        EXPECT_NE(shader->Program(pass, mask), nullptr) << name << " pass " << pass << " variant " << mask;
  }
  std::string es = Shader::PrepareSource("#version 330 core\nvoid main() {}\n", {"_EMISSION"}, true);
  EXPECT_EQ(es.rfind("#version 300 es\nprecision highp float;", 0), 0u);
  EXPECT_NE(es.find("#define _EMISSION 1"), std::string::npos);
  EXPECT_EQ(es.find("330"), std::string::npos);
}

}  // namespace
}  // namespace engine
