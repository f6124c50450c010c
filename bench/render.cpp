// The renderer's frame costs: submitting a busy scene, the frame at two render scales, and a
// screenshot. All offscreen (EGL surfaceless on the machine's GL); the GPU work is llvmpipe's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"

namespace {

using namespace engine;

OffscreenContext* Context(int width, int height) {
  static std::unique_ptr<OffscreenContext> ctx;
  if (!ctx) {
    ctx = std::make_unique<OffscreenContext>();
    if (!ctx->Create(width, height)) ctx.reset();
  }
  if (ctx && (ctx->Width() != width || ctx->Height() != height)) ctx->Resize(width, height);
  return ctx.get();
}

// A camera before a block of `count` objects: five meshes and eight opaque materials, one object
// in twenty with its own (tinted at run time) material and one in thirty transparent, as in a level.
// Tiny meshes are one triangle each, to keep llvmpipe's vertex shading out of submission figures.
struct BenchScene {
  World world;
  RenderSystem& system = world.System<RenderSystem>();
  std::vector<std::shared_ptr<Material>> materials;

  BenchScene(int count, const OffscreenContext& ctx, bool tiny = false) {
    world.MakeCurrent();
    SceneObject& cam = world.CreateObject("Camera");
    cam.GetTransform().SetPosition({0, 0, -10});
    auto& camera = cam.AddComponent<Camera>();
    camera.SetFarClipPlane(200);
    SceneObject& sun = world.CreateObject("Sun");
    sun.GetTransform().SetEulerAngles({50, 30, 0});
    sun.AddComponent<Light>();
    for (int i = 0; i < 10; ++i) {
      auto m = std::make_shared<Material>(i < 6 ? "Lit" : i < 8 ? "Unlit" : i == 8 ? "Transparent/Lit" : "Transparent/Unlit");
      Color c = Color::HSVToRGB(i / 10.0f, 0.6f, 1.0f);
      c.a = 0.6f;
      m->SetColor("_BaseColor", c);
      materials.push_back(m);
    }
    std::shared_ptr<Mesh> meshes[5];
    const char* names[] = {"Box", "Sphere", "Capsule", "Cylinder", "Cone"};
    for (int k = 0; k < 5; ++k) {
      meshes[k] = MeshLibrary::Instance().Find(names[k]);
      if (tiny) {
        meshes[k] = std::make_shared<Mesh>("Triangle");
        meshes[k]->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
        meshes[k]->SetIndices({0, 1, 2});
      }
    }
    for (int i = 0; i < count; ++i) {
      SceneObject& o = world.CreateObject("Object");
      o.GetTransform().SetPosition({(i % 40) * 0.5f - 10.0f, ((i / 40) % 50) * 0.5f - 12.0f, 10.0f + (i % 7)});
      o.GetTransform().SetLocalScale({0.4f, 0.4f, 0.4f});
      auto& r = o.AddComponent<MeshRenderer>();
      r.SetMesh(meshes[i % 5]);
      size_t material = i % 30 == 7 ? 8 + static_cast<size_t>(i % 2) : static_cast<size_t>((i / 5) % 8);
      r.SetSharedMaterial(materials[material]);
      if (i % 20 == 3) r.Material()->SetColor("_BaseColor", Color(1, 1, 1, 1));
    }
    system.SetTarget(ctx.Framebuffer(), ctx.Width(), ctx.Height());
  }
};

// Submission on the CPU: culling, sorting, batching and the GL calls, into a 16 x 16 target.
void Submit(benchmark::State& state, bool tiny) {
  OffscreenContext* ctx = Context(16, 16);
  if (!ctx) return state.SkipWithError("no offscreen GL context");
  BenchScene scene(2000, *ctx, tiny);
  scene.system.RenderFrame();
  glFinish();
  for (auto _ : state) scene.system.RenderFrame();
  glFinish();
  const RenderProfiler& p = scene.system.GetPipeline().Profiler();
  state.counters["draw_calls"] = p.DrawCalls();
  state.counters["instances"] = p.LastCounters().instances;
  state.counters["cull_sort_ms"] = p.Milliseconds("Cull");
  state.counters["opaque_ms"] = p.Milliseconds("Opaque");
  state.counters["transparent_ms"] = p.Milliseconds("Transparent");
  state.counters["present_ms"] = p.Milliseconds("Present");
  state.counters["render_ms"] = p.Milliseconds("Render");
}
void Submit2000MixedDraws(benchmark::State& state) {
  Submit(state, true);
  state.SetLabel("target<=2ms");
}
BENCHMARK(Submit2000MixedDraws)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same with the real primitives: adds llvmpipe's vertex shading of about 700k vertices.
void Submit2000MixedDrawsFullMeshes(benchmark::State& state) { Submit(state, false); }
BENCHMARK(Submit2000MixedDrawsFullMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();

double FrameMs(BenchScene& scene, float scale) {
  scene.system.GetPipeline().SetRenderScale(scale);
  auto start = std::chrono::steady_clock::now();
  scene.system.RenderFrame();
  glFinish();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A portrait frame of 300 objects at render scale 1.0 and 0.6, one after the other in each iteration.
void FrameAtRenderScale(benchmark::State& state) {
  OffscreenContext* ctx = Context(540, 960);
  if (!ctx) return state.SkipWithError("no offscreen GL context");
  BenchScene scene(300, *ctx);
  FrameMs(scene, 1.0f);
  FrameMs(scene, 0.6f);
  double full = 0, scaled = 0;
  int frames = 0;
  for (auto _ : state) {
    full += FrameMs(scene, 1.0f);
    scaled += FrameMs(scene, 0.6f);
    ++frames;
  }
  state.counters["ms_scale_1_0"] = full / frames;
  state.counters["ms_scale_0_6"] = scaled / frames;
  state.counters["ratio_0_6_to_1_0"] = scaled / full;
  state.SetLabel("target<=33ms");
}
BENCHMARK(FrameAtRenderScale)->Unit(benchmark::kMillisecond)->UseRealTime();

void Screenshot540x960(benchmark::State& state) {
  OffscreenContext* ctx = Context(540, 960);
  if (!ctx) return state.SkipWithError("no offscreen GL context");
  BenchScene scene(300, *ctx);
  scene.system.RenderFrame();
  glFinish();
  std::string path =
      (std::filesystem::temp_directory_path() / ("skyrail-bench-shot-" + std::to_string(::getpid()) + ".png")).string();
  for (auto _ : state) {
    std::string error;
    if (!Screenshot::Capture(path, 540, 960, &error)) state.SkipWithError(error.c_str());
  }
  std::filesystem::remove(path);
  state.SetLabel("target<=100ms");
}
BENCHMARK(Screenshot540x960)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
