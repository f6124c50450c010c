// Pictures drawn offscreen: what lands where, at which render scale, and what a material change does.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/render/TestContext.h"

namespace engine {
namespace {

constexpr int kW = 160, kH = 240;

// A world with a camera at the origin looking along +z, a light and a render system on the
// offscreen framebuffer.
struct Scene {
  World world;
  RenderSystem system{world};
  Camera* camera = nullptr;

  explicit Scene(const OffscreenContext& ctx) {
    world.MakeCurrent();
    SceneObject& cam = world.CreateObject("Camera");
    cam.SetTag("MainCamera");
    camera = &cam.AddComponent<Camera>();
    camera->SetClearFlags(CameraClear::SolidColor);
    camera->SetBackgroundColor(Color(0.1f, 0.1f, 0.1f));
    SceneObject& sun = world.CreateObject("Sun");
    sun.GetTransform().SetEulerAngles({50, 30, 0});
    sun.AddComponent<Light>();
    system.SetTarget(ctx.Framebuffer(), ctx.Width(), ctx.Height());
  }

  MeshRenderer& Add(const char* mesh, Vector3 at, Color color, const char* shader = "Unlit") {
    SceneObject& o = world.CreateObject(mesh);
    o.GetTransform().SetPosition(at);
    auto& r = o.AddComponent<MeshRenderer>();
    r.SetMesh(MeshLibrary::Instance().Find(mesh));
    auto m = std::make_shared<Material>(shader);
    m->SetColor("_BaseColor", color);
    r.SetSharedMaterial(m);
    return r;
  }
};

TEST(Render, BoxAndSphereLandWhereTheCameraProjectsThem) {
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  Scene s(*ctx);
  s.Add("Box", {0, 0, 5}, Color::Red(), "Lit");
  s.Add("Sphere", {1.5f, 0, 5}, Color::Blue(), "Lit");
  s.system.RenderFrame();

  EXPECT_EQ(test::TestContext::Read(ctx->Framebuffer(), kW / 2, kH / 2).Dominant(), 'r');
  Vector3 p = s.camera->WorldToScreenPoint({1.5f, 0, 5});
  ASSERT_GT(p.x, kW / 2 + 10);
  EXPECT_EQ(test::TestContext::Read(ctx->Framebuffer(), static_cast<int>(p.x), static_cast<int>(p.y)).Dominant(), 'b');
  // Beside both, the background.
  EXPECT_EQ(test::TestContext::Read(ctx->Framebuffer(), 5, 5).Dominant(), 0);
}

}  // namespace
}  // namespace engine
