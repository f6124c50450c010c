// Tween handles. A Tween or Sequence is a weak handle to a tween that the TweenSystem runs: once the
// tween is killed (at its end, by Kill, or when its target dies) every call on the handle does
// nothing and the queries answer "not active". Tweens made for a transform or component are bound
// to it and die with it, never touching it afterwards; a getter/setter tween can be bound with SetLink.
//
//   Tween::LocalMove(t, {0, 2, 0}, 0.5f).SetEase(Ease::OutBack).SetDelay(0.2f);
//   Sequence s = Sequence::Create();
//   s.Append(Tween::Scale(t, 1.2f, 0.1f)).Join(Tween::PunchRotation(t, {0, 0, 30}, 0.3f, 8, 1)).AppendInterval(0.6f);
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Check.h"
#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenNode.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

class Transform;
class Renderer;
class Light;
class RectTransform;
class Graphic;
class Image;
class CanvasGroup;

// Settings return the handle so they chain; controls act on top-level tweens only (one inside a
// sequence moves with the sequence).
template <class Self>
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(TweenNode* node) : node_(node) {}

  // Settings.
  Self& SetEase(Ease ease) {
    if (TweenNode* n = Live()) {
      n->ease = ease;
      n->curve.reset();
    }
    return self();
  }
  // The curve read over 0..1 gives the fraction of change.
  Self& SetEase(AnimationCurve curve) {
    if (TweenNode* n = Live()) {
      n->ease = Ease::Curve;
      n->curve = std::make_shared<AnimationCurve>(std::move(curve));
    }
    return self();
  }
  Self& SetDelay(float seconds) {
    if (TweenNode* n = Live()) n->delay = seconds > 0 ? seconds : 0;
    return self();
  }
  // count ≥ 1, or -1 for endless (not inside a sequence).
  Self& SetLoops(int count, LoopType type = LoopType::Restart) {
    if (TweenNode* n = Live()) {
      if (SKYRAIL_CHECK(count >= 1 || count == -1, "loop count is 1 or more, or -1 for endless")) n->loops = count;
      n->loopType = type;
    }
    return self();
  }
  // Unscaled: runs on real time, untouched by the time scale (slow motion, pause at scale 0).
  Self& SetUnscaled(bool unscaled = true) {
    if (TweenNode* n = Live()) n->unscaled = unscaled;
    return self();
  }
  // Off: the tween stays, paused at its end, until it is killed; it can be played again.
  Self& SetAutoKill(bool autoKill) {
    if (TweenNode* n = Live()) n->autoKill = autoKill;
    return self();
  }
  // The tween dies with target.
  Self& SetLink(const RefTarget& target) {
    if (TweenNode* n = Live()) n->link = target.Handle();
    return self();
  }
  Self& OnComplete(std::function<void()> call) {
    if (TweenNode* n = Live()) n->onComplete = std::move(call);
    return self();
  }
  Self& OnUpdate(std::function<void()> call) {
    if (TweenNode* n = Live()) n->onUpdate = std::move(call);
    return self();
  }

  // Controls.
  void Pause() {
    if (TweenNode* n = Top()) n->playing = false;
  }
  // Resumes in the direction it had.
  void Play() {
    if (TweenNode* n = Top()) n->system->Play(*n);
  }
  void PlayForward() {
    if (TweenNode* n = Top()) n->system->PlayForward(*n);
  }
  // Runs back to the start and waits there (alive) to be played again.
  void PlayBackwards() {
    if (TweenNode* n = Top()) n->system->PlayBackwards(*n);
  }
  void Restart(bool includeDelay = true) {
    if (TweenNode* n = Top()) n->system->Restart(*n, includeDelay);
  }
  // Jumps to the end, with the completion callback (and the kill unless auto-kill is off).
  void Complete() {
    if (TweenNode* n = Top()) n->system->Complete(*n);
  }
  // Stops it where it is; with complete, it jumps to the end first.
  void Kill(bool complete = false) {
    if (TweenNode* n = Top()) n->system->Kill(*n, complete);
  }
  // Shows the tween at seconds into its timeline (loops included), without callbacks.
  void Goto(float seconds, bool andPlay = false) {
    if (TweenNode* n = Top()) n->system->Goto(*n, seconds, andPlay);
  }

  // Queries.
  bool IsActive() const { return Live() != nullptr; }
  bool IsPlaying() const {
    TweenNode* n = Live();
    return n && n->playing;
  }
  bool IsComplete() const {
    TweenNode* n = Live();
    return n && n->completed;
  }
  bool IsBackwards() const {
    TweenNode* n = Live();
    return n && n->backwards;
  }
  // Seconds into the whole timeline (loops included, delay not).
  float Elapsed() const {
    TweenNode* n = Live();
    return n ? static_cast<float>(n->position) : 0.0f;
  }
  float Duration(bool includeLoops = true) const {
    TweenNode* n = Live();
    return n ? static_cast<float>(includeLoops ? n->FullDuration() : n->duration) : 0.0f;
  }
  TweenNode* Node() const { return Live(); }

 protected:
  TweenNode* Live() const {
    TweenNode* n = node_.Get();
    for (TweenNode* p = n; p; p = p->parent)
      if (p->killed) return nullptr;
    return n;
  }
  TweenNode* Top() const {
    TweenNode* n = Live();
    if (!n) return nullptr;
    return SKYRAIL_CHECK(!n->parent, "a tween inside a sequence is controlled through the sequence") ? n : nullptr;
  }
  Self& self() { return static_cast<Self&>(*this); }
  Ref<TweenNode> node_;
};

class Tween : public TweenHandle<Tween> {
 public:
  using TweenHandle::TweenHandle;

  // Any value through a getter and a setter; the start is read when the tween begins.
  static Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
  static Tween To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end, float duration);
  static Tween To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration);
  static Tween To(std::function<Vector4()> get, std::function<void(Vector4)> set, Vector4 end, float duration);
  static Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
  static Tween To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion end, float duration);

  // Transforms (bound to the transform). Rotations take the shorter way round.
  static Tween Move(Transform& t, Vector3 end, float duration);
  static Tween LocalMove(Transform& t, Vector3 end, float duration);
  static Tween Scale(Transform& t, Vector3 end, float duration);
  // One axis alone (0 x, 1 y, 2 z): the others stay free for anything else that moves them.
  static Tween MoveAxis(Transform& t, int axis, float end, float duration);
  static Tween LocalMoveAxis(Transform& t, int axis, float end, float duration);
  static Tween ScaleAxis(Transform& t, int axis, float end, float duration);
  static Tween Scale(Transform& t, float end, float duration) { return Scale(t, Vector3(end, end, end), duration); }
  static Tween Rotate(Transform& t, Quaternion end, float duration);
  static Tween Rotate(Transform& t, Vector3 eulerEnd, float duration) { return Rotate(t, Quaternion::Euler(eulerEnd), duration); }
  static Tween LocalRotate(Transform& t, Quaternion end, float duration);
  static Tween LocalRotate(Transform& t, Vector3 eulerEnd, float duration) {
    return LocalRotate(t, Quaternion::Euler(eulerEnd), duration);
  }

  // Colours (bound to the component): the renderer's own material colour, a light's colour.
  static Tween MaterialColor(Renderer& renderer, Color end, float duration, std::string_view property = "_BaseColor");
  static Tween LightColor(Light& light, Color end, float duration);

  // The interface (bound to the component): anchored position (or its x or y alone), a graphic's
  // colour or alpha, an image's fill, a canvas group's alpha.
  static Tween AnchorPos(RectTransform& rect, Vector2 end, float duration);
  static Tween AnchorPosX(RectTransform& rect, float end, float duration);
  static Tween AnchorPosY(RectTransform& rect, float end, float duration);
  static Tween GraphicColor(Graphic& graphic, Color end, float duration);
  static Tween GraphicFade(Graphic& graphic, float alpha, float duration);
  static Tween FillAmount(Image& image, float end, float duration);
  static Tween Fade(CanvasGroup& group, float alpha, float duration);

  // Punches of the local pose: out by punch, vibrato swings back and forth (each past the rest by
  // elasticity, 0..1, of its size), and back exactly where it started. Rotation punches are degrees.
  static Tween PunchPosition(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
  static Tween PunchScale(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
  static Tween PunchRotation(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);

  // Kills every top-level tween bound to target (see SetLink); returns how many.
  static int KillTweensOf(const RefTarget& target, bool complete = false);

  // Hands an already built node to the current system (for wrappers of other modules).
  static Tween Adopt(std::unique_ptr<TweenNode> node, float duration, const RefTarget* link);
};

// A timeline of tweens, intervals and callbacks, built before it first runs. Append puts the next
// piece at the end of everything so far, Join at the start of the previous piece, Insert at a time.
// A piece is set up (ease, loops, delay) before it is added: its place is fixed when it goes in.
class Sequence : public TweenHandle<Sequence> {
 public:
  using TweenHandle::TweenHandle;
  static Sequence Create();

  Sequence& Append(const Tween& tween) { return Add(tween.Node(), Where::End, 0); }
  Sequence& Append(const Sequence& inner) { return Add(inner.Node(), Where::End, 0); }
  Sequence& Join(const Tween& tween) { return Add(tween.Node(), Where::WithPrevious, 0); }
  Sequence& Join(const Sequence& inner) { return Add(inner.Node(), Where::WithPrevious, 0); }
  Sequence& Insert(float at, const Tween& tween) { return Add(tween.Node(), Where::At, at); }
  Sequence& Insert(float at, const Sequence& inner) { return Add(inner.Node(), Where::At, at); }
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> call);
  Sequence& InsertCallback(float at, std::function<void()> call);

 private:
  enum class Where { End, WithPrevious, At };
  Sequence& Add(TweenNode* node, Where where, float at);
  SequenceNode* Open();
};

}  // namespace engine
