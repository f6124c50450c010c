// Tweens of interface values: thin wrappers over the getter/setter tween, bound to their component.
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Start calls get when the tween first runs, so the blend begins from the value at that moment,
// not at creation. The accessors are copied into the closures, but the component is held by bare
// pointer, so it is also passed to Adopt as the target.
template <class T, class Target, class Get, class Set>
Tween Bound(Target& target, Get get, Set set, T end, float duration) {
  Target* p = &target;
  return Tween::Adopt(std::make_unique<ValueTweenNode<T>>([p, get] { return get(*p); }, [p, set](T v) { set(*p, v); }, end),
                      duration, &target);
}
}  // namespace

// Writes both axes on each step, so it competes with a tween of x or y alone on the same rect.
Tween Tween::AnchorPos(RectTransform& rect, Vector2 end, float duration) {
  return Bound<Vector2>(
      rect, [](RectTransform& r) { return r.AnchoredPosition(); }, [](RectTransform& r, Vector2 v) { r.SetAnchoredPosition(v); },
      end, duration);
}

// One axis alone: the other stays free for anything else that moves it meanwhile.
Tween Tween::AnchorPosX(RectTransform& rect, float end, float duration) {
  return Bound<float>(
      rect, [](RectTransform& r) { return r.AnchoredPosition().x; },
      [](RectTransform& r, float x) { r.SetAnchoredPosition({x, r.AnchoredPosition().y}); }, end, duration);
}

// Reads x anew on each step, so AnchorPosX can run beside it.
Tween Tween::AnchorPosY(RectTransform& rect, float end, float duration) {
  return Bound<float>(
      rect, [](RectTransform& r) { return r.AnchoredPosition().y; },
      [](RectTransform& r, float y) { r.SetAnchoredPosition({r.AnchoredPosition().x, y}); }, end, duration);
}

Tween Tween::GraphicColor(Graphic& graphic, Color end, float duration) {
  return Bound<Color>(
      graphic, [](Graphic& g) { return g.Color(); }, [](Graphic& g, Color c) { g.SetColor(c); }, end, duration);
}

Tween Tween::GraphicFade(Graphic& graphic, float alpha, float duration) {
  return Bound<float>(
      graphic, [](Graphic& g) { return g.Color().a; },
      [](Graphic& g, float a) {
        // The colour is read again on each step, so changes made elsewhere to red, green and blue
        // survive.
        engine::Color c = g.Color();
        c.a = a;
        g.SetColor(c);
      },
      alpha, duration);
}

Tween Tween::FillAmount(Image& image, float end, float duration) {
  // The blend is not clamped: from 0 to 1, an ease that reaches 1.1 hands 1.1 to the setter.
  return Bound<float>(
      image, [](Image& i) { return i.FillAmount(); }, [](Image& i, float f) { i.SetFillAmount(f); }, end, duration);
}

Tween Tween::Fade(CanvasGroup& group, float alpha, float duration) {
  return Bound<float>(
      group, [](CanvasGroup& g) { return g.Alpha(); }, [](CanvasGroup& g, float a) { g.SetAlpha(a); }, alpha, duration);
}

}  // namespace engine
