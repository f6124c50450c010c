// A small world for picture tests: a camera at the origin looking along +z, a light, and a render
// system drawing into the shared offscreen framebuffer.
#pragma once

#include <memory>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/render/TestContext.h"

namespace engine::test {

// Sets up a world, a camera, a sun and the render target in its constructor, so a test only has to
// add meshes, render a frame through system and read pixels. Adding a mesh returns its renderer
// for further changes, such as its layer. Reads see what the last frame left in the framebuffer,
// so they mean something only after a frame has been rendered.
struct RenderScene {
  World world;
  // Initialised from world, which must therefore stay declared above it.
  RenderSystem& system = world.System<RenderSystem>();
  Camera* camera = nullptr;
  const OffscreenContext& ctx;

  explicit RenderScene(const OffscreenContext& context, Color background = Color(0.1f, 0.1f, 0.1f)) : ctx(context) {
    world.MakeCurrent();
    SceneObject& cam = world.CreateObject("Camera");
    cam.SetTag("MainCamera");
    camera = &cam.AddComponent<Camera>();
    camera->SetClearFlags(CameraClear::SolidColor);
    camera->SetBackgroundColor(background);
    SceneObject& sun = world.CreateObject("Sun");
    sun.GetTransform().SetEulerAngles({50, 30, 0});
    sun.AddComponent<Light>();
    system.SetTarget(ctx.Framebuffer(), ctx.Width(), ctx.Height());
  }

  MeshRenderer& Add(const char* mesh, Vector3 at, std::shared_ptr<Material> material) {
    SceneObject& o = world.CreateObject(mesh);
    o.GetTransform().SetPosition(at);
    auto& r = o.AddComponent<MeshRenderer>();
    r.SetMesh(MeshLibrary::Instance().Find(mesh));
    r.SetSharedMaterial(std::move(material));
    return r;
  }
  // Makes a new material on each call; pass one shared material to the other overload instead.
  MeshRenderer& Add(const char* mesh, Vector3 at, Color color, const char* shader = "Unlit") {
    auto m = std::make_shared<Material>(shader);
    m->SetColor("_BaseColor", color);
    return Add(mesh, at, m);
  }

  Pixel At(int x, int y) const { return TestContext::Read(ctx.Framebuffer(), x, y); }
  // Drops the fractions and ignores z, so (60.7, 80.2) reads pixel (60, 80).
  Pixel At(Vector3 screen) const { return At(static_cast<int>(screen.x), static_cast<int>(screen.y)); }
  Pixel Centre() const { return At(ctx.Width() / 2, ctx.Height() / 2); }
};

}  // namespace engine::test
