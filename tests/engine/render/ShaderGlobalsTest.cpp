// Shader-global textures are held by handle: a texture that dies while set, or before a recorded
// command sets it, reads as unset and draws as the default, never as freed memory.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/CommandBuffer.h"
#include "engine/render/Pipeline.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderPass.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RendererFeature.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine {
namespace {

constexpr int kW = 64, kH = 64;

TEST(ShaderGlobals, ATextureThatDiesWhileSetReadsAsUnset) {
  const int id = Shader::PropertyToId("_GlobalsTestDying");
  auto texture = std::make_unique<Texture2D>(2, 2);
  Shader::SetGlobalTexture(id, texture.get());
  EXPECT_EQ(Shader::GlobalTexture(id), texture.get());
  texture.reset();
  EXPECT_EQ(Shader::GlobalTexture(id), nullptr);
  Texture2D next(1, 1);
  Shader::SetGlobalTexture(id, &next);
  EXPECT_EQ(Shader::GlobalTexture(id), &next);
  Shader::SetGlobalTexture(id, nullptr);
}

// Runs a command buffer recorded by the test before the opaque queue.
class RecordedCommands : public RendererFeature {
 public:
  RecordedCommands() : RendererFeature("Recorded"), pass_(*this) {}
  void AddPasses(Pipeline& pipeline) override { pipeline.EnqueuePass(pass_); }
  CommandBuffer commands{"Recorded"};

 private:
  struct Pass : RenderPass {
    explicit Pass(RecordedCommands& f) : RenderPass("Recorded", RenderPassEvent::BeforeOpaque), feature(f) {}
    void Execute(RenderContext& context) override { context.ExecuteCommandBuffer(feature.commands); }
    RecordedCommands& feature;
  };
  Pass pass_;
};

TEST(ShaderGlobals, ACommandSettingATextureThatDiedSetsNothingAndDrawsTheDefault) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  ShaderSource src;
  src.name = "Test/GlobalTint";
  src.passes.push_back({"Forward", ShaderLibrary::StandardVertex(), R"(#version 330 core
uniform sampler2D _GlobalsTestTint;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = vec4(texture(_GlobalsTestTint, vec2(0.5)).rgb, 1.0); }
)", {}, {}});
  auto material = std::make_shared<Material>(ShaderLibrary::Instance().Register(src));
  const int id = Shader::PropertyToId("_GlobalsTestTint");

  test::RenderScene s(*ctx);
  s.Add("Box", {0, 0, 4}, material);
  auto feature = std::make_shared<RecordedCommands>();
  s.system.GetPipeline().AddFeature(feature);

  auto red = std::make_unique<RenderTexture>(4, 4, false);
  feature->commands.SetRenderTarget(*red);
  feature->commands.ClearRenderTarget(false, true, Color::Red());
  feature->commands.SetGlobalTexture(id, *red);
  feature->commands.SetRenderTarget(RenderTargetId::CameraTarget());
  s.system.RenderFrame();
  EXPECT_EQ(Shader::GlobalTexture(id), red.get());
  EXPECT_EQ(s.Centre().Dominant(), 'r');

  // Only the global setting is left recorded; the texture goes first.
  feature->commands.Clear();
  feature->commands.SetGlobalTexture(id, *red);
  red.reset();
  EXPECT_EQ(Shader::GlobalTexture(id), nullptr);
  s.system.RenderFrame();
  EXPECT_EQ(Shader::GlobalTexture(id), nullptr);
  test::Pixel centre = s.Centre();  // the white default
  EXPECT_GT(centre.r, 200);
  EXPECT_GT(centre.g, 200);
  EXPECT_GT(centre.b, 200);
}

}  // namespace
}  // namespace engine
