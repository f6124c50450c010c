/*
 * Builds each message as an ordinary object tree: a root with its own canvas, then anchored
 * rectangles below it holding an image or labels. Roots are marked to survive loading, so a
 * message outlives the scene it was raised in. The two entry points differ in lifetime: the notice
 * root carries a timer that destroys it, while the error root has none.
 */
#include "engine/ui/MessageScreen.h"

#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
// Above the ad overlay (30000) and every screen of the game.
constexpr int kSortOrder = 32000;

// The size is added to the span between the anchors, so a stretched axis takes a negative size as
// its margins. A null parent makes a top-level object.
SceneObject& Element(World& world, const char* name, SceneObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                     Vector2 pivot, Vector2 position, Vector2 size) {
  SceneObject& o = world.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
  auto& rt = o.AddComponent<RectTransform>();
  rt.SetAnchors(anchorMin, anchorMax);
  rt.SetPivot(pivot);
  rt.SetAnchoredPosition(position);
  rt.SetSizeDelta(size);
  return o;
}

SceneObject& Root(World& world, const char* name) {
  SceneObject& root = Element(world, name, nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  world.DontDestroyOnLoad(root);
  auto& canvas = root.AddComponent<Canvas>();
  canvas.SetSortOrder(kSortOrder);
  canvas.SetReferenceResolution({540, 960});
  return root;
}

Label& Text(SceneObject& o, std::string_view text, int size, TextAnchor anchor) {
  auto& label = o.AddComponent<Label>();
  label.SetText(text);
  label.SetFontSize(size);
  label.SetAlignment(anchor);
  label.SetWrap(true);
  label.SetRichText(false);  // file names and reasons are shown as they are
  label.SetColor({1, 1, 1, 1});
  label.SetRaycastTarget(false);
  return label;
}

// Takes the notice down after its time, in real seconds.
class NoticeTimer : public Component {
 public:
  // Set right after the component is added; left at 0, the notice would go on its first frame.
  float left = 0;
  void OnFrame() override {
    left -= Time::UnscaledDeltaTime();
    if (left <= 0) Destroy(Object());
  }
};
}  // namespace

void MessageScreen::ShowNotice(World& world, std::string_view text, float seconds) {
  SceneObject& root = Root(world, "Notice");
  // On a canvas 540 units wide the strip is 540 - 24 = 516 wide, 12 in from each side and 12 below
  // the top.
  SceneObject& strip = Element(world, "Strip", &root, {0, 1}, {1, 1}, {0.5f, 1}, {0, -12}, {-24, 120});
  auto& back = strip.AddComponent<Image>();
  back.SetColor({0.55f, 0.10f, 0.08f, 0.94f});
  back.SetRaycastTarget(false);
  Text(Element(world, "Text", &strip, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-32, -16}), text, 22,
       TextAnchor::MiddleCenter);
  root.AddComponent<NoticeTimer>().left = seconds;
}

void MessageScreen::ShowError(World& world, std::string_view title, std::string_view details) {
  SceneObject& root = Root(world, "ErrorScreen");
  // Opaque and a raycast target: the game behind it is neither seen nor touched.
  root.AddComponent<Image>().SetColor({0.07f, 0.07f, 0.09f, 1});
  Text(Element(world, "Title", &root, {0, 1}, {1, 1}, {0.5f, 1}, {0, -120}, {-60, 80}), title, 34,
       TextAnchor::MiddleCenter)
      .SetColor({1.0f, 0.55f, 0.45f, 1});
  // The top edge is 220 below the screen's top and the height is the screen's less 340, so the
  // bottom edge sits at 340 - 220 = 120, exactly the hint's top (60 up plus 60 high).
  Text(Element(world, "Details", &root, {0, 0}, {1, 1}, {0.5f, 1}, {0, -220}, {-60, -340}), details, 18,
       TextAnchor::UpperLeft);
  Text(Element(world, "Hint", &root, {0, 0}, {1, 0}, {0.5f, 0}, {0, 60}, {-60, 60}), "Close the window to quit.", 20,
       TextAnchor::MiddleCenter)
      .SetColor({0.7f, 0.72f, 0.78f, 1});
  Time::SetTimeScale(0);
}

}  // namespace engine
