/*
 * Starts the demo tween for the kind chosen in the scene data. Visit exposes the fields, OnCreate
 * makes sure the world has its tween system, and OnFirstFrame builds the tweens from the fields
 * and the object's current pose. No handle is kept, so later changes to the fields do not reach a
 * running tween.
 */
#include "engine/tween/TweenShowcase.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void TweenShowcase::Visit(FieldVisitor& v) {
  v.Field("kind", kind);
  v.Field("amount", amount);
  v.Field("duration", duration);
  v.Field("color", color);
}

void TweenShowcase::OnCreate() { Object().GetWorld().System<TweenSystem>(); }

void TweenShowcase::OnFirstFrame() {
  Transform& t = GetTransform();
  // Zero, negative and NaN durations all fail this test and become one second.
  const float d = duration > 0 ? duration : 1;
  switch (kind) {
    case TweenShowcaseKind::Bob:
      Tween::LocalMove(t, t.LocalPosition() + Vector3(0, amount, 0), d).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
      break;
    case TweenShowcaseKind::Punch: {
      Sequence s = Sequence::Create();
      // The punch ends at rest and the pause fills the loop up to d (0.6 s and 0.4 s for d = 1),
      // so the restart shows no jump.
      s.Append(Tween::PunchScale(t, Vector3(amount, amount, amount), d * 0.6f, 8, 1)).AppendInterval(d * 0.4f).SetLoops(-1);
      break;
    }
    case TweenShowcaseKind::Spin: {
      Transform* p = &t;
      const Vector3 start = t.LocalEulerAngles();
      // Tweens an angle added to the starting one, because a rotation blend takes the shorter arc
      // and a full turn would not move at all. At 360 the pose equals the start, so the linear
      // loop is seamless. The setter holds a raw pointer; the link ends the tween once the
      // transform is gone.
      Tween::To([] { return 0.0f; }, [p, start](float a) { p->SetLocalEulerAngles(start + Vector3(0, a, 0)); }, 360.0f, d)
          .SetEase(Ease::Linear)
          .SetLoops(-1)
          .SetLink(t);
      break;
    }
    case TweenShowcaseKind::Pulse:
      // Here amount is a factor on the current scale, so 1 gives no movement.
      Tween::Scale(t, t.LocalScale() * amount, d).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo);
      break;
    case TweenShowcaseKind::Tint:
      if (auto* r = GetComponent<Renderer>()) Tween::MaterialColor(*r, color, d).SetEase(Ease::InOutQuad).SetLoops(-1, LoopType::Yoyo);
      break;
    case TweenShowcaseKind::Sequence: {
      const Vector3 home = t.LocalPosition();
      Sequence s = Sequence::Create();
      // Every target is built from home, so the path closes and the loop restarts without a jump.
      // Join starts the rotation punch together with the upward move before it.
      s.Append(Tween::LocalMove(t, home + Vector3(amount, 0, 0), d).SetEase(Ease::InOutCubic))
          .Append(Tween::LocalMove(t, home + Vector3(amount, amount, 0), d * 0.5f).SetEase(Ease::OutQuad))
          .Join(Tween::PunchRotation(t, Vector3(0, 0, 40), d * 0.5f, 6, 1))
          .Append(Tween::LocalMove(t, home + Vector3(amount, 0, 0), d * 0.5f).SetEase(Ease::OutBounce))
          .AppendInterval(d * 0.25f)
          .Append(Tween::LocalMove(t, home, d).SetEase(Ease::InOutCubic))
          .SetLoops(-1)
          .SetLink(t);
      break;
    }
    case TweenShowcaseKind::Banner: {
      // Slides in past its place, settles with a shake, waits, slides out; real time, one ease on it all.
      auto* rect = GetComponent<RectTransform>();
      if (!rect) break;
      const float home = rect->AnchoredPosition().x;
      Sequence s = Sequence::Create();
      // The callback places the banner at x = amount before the first slide captures its start.
      // With home 0 and amount 1000 it runs 1000, 50, 0, then -1000. The inner slides are linear
      // because the sequence's own ease already bends the time of the whole.
      s.AppendCallback([rect, from = amount] { rect->SetAnchoredPosition({from, rect->AnchoredPosition().y}); })
          .Append(Tween::AnchorPosX(*rect, home + amount * 0.05f, d).SetEase(Ease::Linear))
          .Append(Tween::AnchorPosX(*rect, home, d * 0.04f).SetEase(Ease::Linear))
          .Join(Tween::PunchScale(t, Vector3(0.12f, 0.12f, 0), d * 0.3f, 8, 1))  // the interface draws no rotation
          .AppendInterval(d * 0.9f)
          .Append(Tween::AnchorPosX(*rect, home - amount, d).SetEase(Ease::Linear))
          .AppendInterval(d * 0.3f)
          .SetEase(Ease::InSine)
          .SetUnscaled()
          .SetLoops(-1)
          .SetLink(*rect);
      break;
    }
    case TweenShowcaseKind::Fill:
      if (auto* image = GetComponent<Image>()) {
        // Both tweens share duration, ease and loop type, which keeps fill and colour in step.
        Tween::FillAmount(*image, amount, d).SetEase(Ease::InOutCubic).SetLoops(-1, LoopType::Yoyo);
        Tween::GraphicColor(*image, color, d).SetEase(Ease::InOutCubic).SetLoops(-1, LoopType::Yoyo);
      }
      break;
    case TweenShowcaseKind::Fade:
      if (auto* group = GetComponent<CanvasGroup>()) Tween::Fade(*group, amount, d).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
      break;
  }
}

}  // namespace engine
