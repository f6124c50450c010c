// The interface's frame cost: a portrait screen of 300 widgets (100 labels, 100 images, 100 buttons
// with their own labels) of which one label changes every frame, with a pointer moving over it:
// layout, hit-testing and building the draw list, then the same with the GL submission offscreen;
// and the cost of pointers resting over an unchanged screen.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Gl.h"
#include "engine/render/OffscreenContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

namespace {

using namespace engine;

struct BenchScreen {
  World world;
  std::vector<Label*> labels;
  EventSystem* events = nullptr;
  int frame = 0;

  BenchScreen() {
    RegisterUiTypes();
    Screen::SetSize(540, 960);
    world.MakeCurrent();
    SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    // A 10 x 30 grid of 100 x 60 cells in reference units.
    for (int i = 0; i < 300; ++i) {
      SceneObject& o = world.CreateObject("Widget" + std::to_string(i), &canvas.GetTransform());
      auto& rt = o.AddComponent<RectTransform>();
      rt.SetAnchors({0, 1}, {0, 1});
      rt.SetPivot({0, 1});
      rt.SetAnchoredPosition({20.0f + (i % 10) * 104, -20.0f - (i / 10) * 63});
      rt.SetSizeDelta({100, 60});
      if (i % 3 == 0) {
        auto& label = o.AddComponent<Label>();
        label.SetFontSize(24);
        label.SetText("Label " + std::to_string(i));
        labels.push_back(&label);
      } else {
        auto& image = o.AddComponent<Image>();
        image.SetSprite("ui/Rounded");
        image.SetType(ImageType::Sliced);
        image.SetBorder({32, 32, 32, 32});
        image.SetPixelsPerUnit(2);
        if (i % 3 == 2) {
          o.AddComponent<Button>();
          SceneObject& text = world.CreateObject("Text", &o.GetTransform());
          auto& trt = text.AddComponent<RectTransform>();
          trt.SetAnchors({0, 0}, {1, 1});
          trt.SetSizeDelta({0, 0});
          auto& label = text.AddComponent<Label>();
          label.SetFontSize(22);
          label.SetAlignment(TextAnchor::MiddleCenter);
          label.SetRaycastTarget(false);
          label.SetText("Go " + std::to_string(i));
        }
      }
    }
    events = EventSystem::Of(world);
  }

  // One frame's interface work: a label changes, a pointer moves, the draw list is built (by the
  // overlay's Draw when drawing).
  const UiMesh* Step(bool build = true) {
    ++frame;
    labels[static_cast<size_t>(frame) % labels.size()]->SetText("Score " + std::to_string(frame));
    EventSystem::PointerSample pointer;
    pointer.position = {static_cast<float>(frame * 7 % 540), static_cast<float>(960 - frame * 3 % 960)};
    pointer.hovers = true;
    events->ProcessPointer(pointer);
    return build ? &events->BuildMesh() : nullptr;
  }
};

void UiFrame300Widgets(benchmark::State& state) {
  BenchScreen screen;
  for (int i = 0; i < 200; ++i) screen.Step();  // every glyph the run needs is in the atlas
  size_t quads = 0;
  for (auto _ : state) quads = screen.Step()->QuadCount();
  state.counters["quads"] = static_cast<double>(quads);
  state.SetLabel("target<=1ms");
}
BENCHMARK(UiFrame300Widgets)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same frame drawn with GL into a 16 x 16 offscreen target (the CPU side of submission; the
// software rasteriser's pixel work stays out of the figure).
void UiFrame300WidgetsWithDraw(benchmark::State& state) {
  static std::unique_ptr<OffscreenContext> ctx = [] {
    auto c = std::make_unique<OffscreenContext>();
    if (!c->Create(16, 16)) return std::unique_ptr<OffscreenContext>();
    gl::BeginContextEpoch();  // as the app does for a new context
    return c;
  }();
  if (!ctx) return state.SkipWithError("no offscreen GL context");
  ctx->MakeCurrent();
  BenchScreen screen;
  for (int i = 0; i < 200; ++i) screen.Step();
  glBindFramebuffer(GL_FRAMEBUFFER, ctx->Framebuffer());
  screen.events->Draw(540, 960);
  glFinish();
  for (auto _ : state) {
    screen.Step(false);
    screen.events->Draw(540, 960);
  }
  glFinish();
  state.SetLabel("target<=1ms");
}
BENCHMARK(UiFrame300WidgetsWithDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The pointer's part of a frame when it rests over the same screen: a hovering mouse, and a finger
// that is held, both still (nothing on the screen changes).
void UiStillPointer300Widgets(benchmark::State& state) {
  BenchScreen screen;
  for (int i = 0; i < 200; ++i) screen.Step();
  EventSystem::PointerSample mouse;
  mouse.position = {270, 480};
  mouse.hovers = true;
  EventSystem::PointerSample finger;
  finger.id = 0;
  finger.position = {100, 700};
  finger.down = true;
  finger.held = true;
  screen.events->ProcessPointer(finger);
  finger.down = false;
  for (auto _ : state) {
    screen.events->ProcessPointer(mouse);
    screen.events->ProcessPointer(finger);
  }
  state.SetLabel("target<=1us");
}
BENCHMARK(UiStillPointer300Widgets)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
