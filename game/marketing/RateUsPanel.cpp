/*
 * Builds the rating strip from UI objects in code, under one root with its own canvas. The
 * reference held by Panel() is the sole state: Show fills it, IsShown tests it, and both buttons
 * end in Close, which empties it.
 */
#include "game/marketing/RateUsPanel.h"

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace {

using namespace engine;

// Above the result screens, below the ads (30000), which cover everything.
constexpr int kSortOrder = 20000;

Ref<SceneObject>& Panel() {
  static Ref<SceneObject> panel;
  return panel;
}

// Where the two anchors differ, the size is added to the span between them, so a negative value
// leaves a margin; where they coincide, it is the element's own size.
SceneObject& Element(World& world, const char* name, SceneObject& parent, Vector2 anchorMin, Vector2 anchorMax,
                     Vector2 pivot, Vector2 position, Vector2 size) {
  SceneObject& o = world.CreateObject(name, &parent.GetTransform());
  auto& rt = o.AddComponent<RectTransform>();
  rt.SetAnchors(anchorMin, anchorMax);
  rt.SetPivot(pivot);
  rt.SetAnchoredPosition(position);
  rt.SetSizeDelta(size);
  return o;
}

void Text(World& world, SceneObject& parent, std::string_view text, int size, TextAnchor anchor, Color color) {
  SceneObject& o = Element(world, "Label", parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto& label = o.AddComponent<Label>();
  label.SetText(text);
  label.SetFontSize(size);
  label.SetAlignment(anchor);
  label.SetColor(color);
  // The label fills its parent, so as a touch target it would lie over the button's image.
  label.SetRaycastTarget(false);
}

void Close(const char* why) {
  SceneObject* panel = Panel().Get();
  // With no panel up this does nothing, so a second press leaves no second trace line.
  if (!panel) return;
  trace::Write("rateus", std::string("RateUsPanel.") + why);
  panel->GetWorld().Destroy(*panel);
  Panel().Reset();
}

}  // namespace

bool RateUsPanel::IsShown() { return Panel().Get() != nullptr; }

void RateUsPanel::Rate() { Close("Rate"); }
void RateUsPanel::Later() { Close("Later"); }

void RateUsPanel::Show(World& world, int level) {
  // A request made while the strip is up is dropped, and the first strip stays.
  if (IsShown()) return;
  // In the play scene: the next attempt's load takes it away.
  SceneObject& root = world.CreateObject("RateUsPanel");
  root.AddComponent<RectTransform>();
  auto& canvas = root.AddComponent<Canvas>();
  canvas.SetSortOrder(kSortOrder);
  canvas.SetReferenceResolution({1080, 1920});
  canvas.SetMatchWidthOrHeight(0.5f);
  Panel().Reset(&root);

  // Hangs 24 units below the top edge. On a canvas 1080 wide, the -48 leaves a strip of 1032 with
  // 24 free on either side.
  SceneObject& strip = Element(world, "Strip", root, {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-48, 150});
  strip.AddComponent<Image>().SetColor({0.10f, 0.13f, 0.22f, 0.94f});
  // Starts 36 units in and is 560 narrower than the strip: 472 of 1032, ending at 508, short of
  // the "Rate" button, whose left edge is at 546.
  SceneObject& question = Element(world, "Question", strip, {0, 0}, {1, 1}, {0, 0.5f}, {36, 0}, {-560, 0});
  Text(world, question, "Enjoying Skyrail? Rate it!", 44, TextAnchor::MiddleLeft, {1, 1, 1, 1});

  // Both buttons are placed from the strip's right edge. "Later" takes the units from 20 to 220
  // and "Rate" those from 236 to 486, a gap of 16. Moving or widening one means checking the other
  // and the question's width.
  SceneObject& rate = Element(world, "Rate", strip, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-236, 0}, {250, 100});
  rate.AddComponent<Image>().SetColor({1.0f, 0.80f, 0.22f, 1});
  rate.AddComponent<Button>().onClick.AddListener([] { RateUsPanel::Rate(); });
  Text(world, rate, "Rate", 42, TextAnchor::MiddleCenter, {0.12f, 0.10f, 0.05f, 1});

  SceneObject& later = Element(world, "Later", strip, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {200, 100});
  later.AddComponent<Image>().SetColor({0.85f, 0.87f, 0.92f, 1});
  later.AddComponent<Button>().onClick.AddListener([] { RateUsPanel::Later(); });
  Text(world, later, "Later", 38, TextAnchor::MiddleCenter, {0.12f, 0.12f, 0.16f, 1});

  trace::Write("rateus", "RateUsPanel.Shown", trace::Args().Add(level));
}
