// A world with a screen size, the interface types registered, and helpers that build rect-transform
// trees and feed pointer input frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/InputState.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

namespace uitest {
using namespace engine;

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    RegisterUiTypes();
    Screen::SetSize(540, 960);
    input.MakeCurrent();
    world.MakeCurrent();
  }
  ~UiFixture() override { Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }

  SceneObject& MakeCanvas(const std::string& name, int sortOrder = 0) {
    SceneObject& o = world.CreateObject(name);
    o.AddComponent<RectTransform>();
    o.AddComponent<Canvas>().SetSortOrder(sortOrder);
    return o;
  }
  // An element under parent: anchors, pivot, anchored position and size in reference units.
  SceneObject& Make(const std::string& name, SceneObject& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                    Vector2 position, Vector2 size) {
    SceneObject& o = world.CreateObject(name, &parent.GetTransform());
    auto& rt = o.AddComponent<RectTransform>();
    rt.SetAnchors(anchorMin, anchorMax);
    rt.SetPivot(pivot);
    rt.SetAnchoredPosition(position);
    rt.SetSizeDelta(size);
    return o;
  }
  // A fixed-size element centred on a point given in reference units from the canvas's lower left.
  SceneObject& Box(const std::string& name, SceneObject& parent, Vector2 center, Vector2 size) {
    return Make(name, parent, {0, 0}, {0, 0}, {0.5f, 0.5f}, center, size);
  }

  // One frame with the mouse: "down", "move" or "up" at a screen point (pixels), or nothing.
  void Frame(const char* action = nullptr, Vector2 p = {}) {
    input.BeginFrame();
    if (action) {
      std::string a = action;
      PointerKind kind = a == "down" ? PointerKind::Down : a == "up" ? PointerKind::Up : PointerKind::Move;
      if (kind != PointerKind::Move) input.PointerEvent(PointerKind::Move, p.x, p.y);
      input.PointerEvent(kind, p.x, p.y);
    }
    input.EndEvents(1.0f / 60);
    world.Frame(1.0f / 60);
  }
  void Tap(Vector2 p) {
    Frame("down", p);
    Frame("up", p);
  }
  void Drag(Vector2 from, Vector2 to, int steps = 4) {
    Frame("down", from);
    for (int i = 1; i <= steps; ++i) Frame("move", from + (to - from) * (static_cast<float>(i) / steps));
    Frame("up", to);
  }

  InputState input;
  World world;
};

}  // namespace uitest
