/*
 * Builds the nodes behind tween handles and hands them to the current TweenSystem. The factories
 * wrap a target in a getter and a setter, and Adopt is their common way in; sequences enter
 * through Create. Nothing moves here: nodes read their start and write values later, when they are
 * rendered. The Sequence calls take nodes back out of the system and place them on the sequence's
 * timeline, using duration and lastStart to work out where the next piece goes.
 */
#include "engine/tween/Tween.h"

#include <string>

#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

namespace engine {

// Without a current system the node is destroyed on return and the caller gets an empty handle, on
// which calls do nothing. A negative or NaN duration becomes 0. A null link leaves the node's own
// link as it was.
Tween Tween::Adopt(std::unique_ptr<TweenNode> node, float duration, const RefTarget* link) {
  TweenSystem* system = TweenSystem::Current();
  if (!SKYRAIL_CHECK(system, "tweens need a TweenSystem made next to the world")) return Tween();
  node->duration = duration > 0 ? duration : 0;
  if (link) node->link = link->Handle();
  return Tween(&system->Add(std::move(node)));
}

namespace {
// The To overloads that come through here pass a null link, so whatever their getter and setter
// capture must outlive the tween, unless the caller binds it with SetLink.
template <class T>
Tween Value(std::function<T()> get, std::function<void(T)> set, T end, float duration, const RefTarget* link) {
  return Tween::Adopt(std::make_unique<ValueTweenNode<T>>(std::move(get), std::move(set), end), duration, link);
}

}  // namespace

Tween Tween::To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  return Value<float>(std::move(get), std::move(set), end, duration, nullptr);
}
Tween Tween::To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end, float duration) {
  return Value<Vector2>(std::move(get), std::move(set), end, duration, nullptr);
}
Tween Tween::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration) {
  return Value<Vector3>(std::move(get), std::move(set), end, duration, nullptr);
}
Tween Tween::To(std::function<Vector4()> get, std::function<void(Vector4)> set, Vector4 end, float duration) {
  return Value<Vector4>(std::move(get), std::move(set), end, duration, nullptr);
}
Tween Tween::To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
  return Value<Color>(std::move(get), std::move(set), end, duration, nullptr);
}
Tween Tween::To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion end, float duration) {
  // The caller's setter may not normalise: give it unit rotations.
  auto setter = [set = std::move(set)](const Quaternion& q) { set(q.Normalized()); };
  // RotationTweenNode rather than ValueTweenNode, because it follows the arc between two rotations
  // and picks the shorter way.
  return Adopt(std::make_unique<RotationTweenNode>(std::move(get), std::move(setter), end), duration, nullptr);
}

Tween Tween::Move(Transform& t, Vector3 end, float duration) {
  // The lambdas hold a bare pointer, so the link given to Adopt is what keeps them from running
  // after the transform dies. The other transform and component factories rely on the same
  // pairing.
  Transform* p = &t;
  return Adopt(std::make_unique<ValueTweenNode<Vector3>>([p] { return p->Position(); },
                                                         [p](const Vector3& v) { p->SetPosition(v); }, end),
               duration, &t);
}
Tween Tween::LocalMove(Transform& t, Vector3 end, float duration) {
  Transform* p = &t;
  return Adopt(std::make_unique<ValueTweenNode<Vector3>>([p] { return p->LocalPosition(); },
                                                         [p](const Vector3& v) { p->SetLocalPosition(v); }, end),
               duration, &t);
}
Tween Tween::Scale(Transform& t, Vector3 end, float duration) {
  Transform* p = &t;
  return Adopt(std::make_unique<ValueTweenNode<Vector3>>([p] { return p->LocalScale(); },
                                                         [p](const Vector3& v) { p->SetLocalScale(v); }, end),
               duration, &t);
}
namespace {
enum class Channel { Position, LocalPosition, LocalScale };
Tween Axis(Transform& t, Channel channel, int axis, float end, float duration) {
  // Checked before any node is made, since the lambdas below index the vector with axis unchecked
  // on every frame.
  if (!SKYRAIL_CHECK(axis >= 0 && axis <= 2, "axis is 0, 1 or 2")) return Tween();
  Transform* p = &t;
  auto read = [p, channel] {
    return channel == Channel::Position ? p->Position() : channel == Channel::LocalPosition ? p->LocalPosition() : p->LocalScale();
  };
  auto get = [read, axis] { return read()[axis]; };
  auto set = [p, read, channel, axis](float v) {
    // Read again at each write, so changes others made to the two remaining axes survive. With the
    // position at (1, 2, 3), axis 1 and v 5, this writes (1, 5, 3).
    Vector3 now = read();
    now[axis] = v;
    if (channel == Channel::Position) {
      p->SetPosition(now);
    } else if (channel == Channel::LocalPosition) {
      p->SetLocalPosition(now);
    } else {
      p->SetLocalScale(now);
    }
  };
  return Tween::Adopt(std::make_unique<ValueTweenNode<float>>(get, set, end), duration, &t);
}
}  // namespace

Tween Tween::MoveAxis(Transform& t, int axis, float end, float duration) {
  return Axis(t, Channel::Position, axis, end, duration);
}
Tween Tween::LocalMoveAxis(Transform& t, int axis, float end, float duration) {
  return Axis(t, Channel::LocalPosition, axis, end, duration);
}
Tween Tween::ScaleAxis(Transform& t, int axis, float end, float duration) {
  return Axis(t, Channel::LocalScale, axis, end, duration);
}

Tween Tween::Rotate(Transform& t, Quaternion end, float duration) {
  Transform* p = &t;
  return Adopt(std::make_unique<RotationTweenNode>([p] { return p->Rotation(); },
                                                   [p](const Quaternion& q) { p->SetRotation(q); }, end),
               duration, &t);
}
Tween Tween::LocalRotate(Transform& t, Quaternion end, float duration) {
  Transform* p = &t;
  return Adopt(std::make_unique<RotationTweenNode>([p] { return p->LocalRotation(); },
                                                   [p](const Quaternion& q) { p->SetLocalRotation(q); }, end),
               duration, &t);
}

Tween Tween::MaterialColor(Renderer& renderer, Color end, float duration, std::string_view property) {
  Renderer* r = &renderer;
  // A copy, because the string_view may point at text that is gone by the time the lambdas run.
  std::string name(property);
  auto get = [r, name] {
    // Looked up on each call instead of captured, so the tween follows a change of material. With
    // no material the start reads as white and writes are skipped.
    engine::Material* m = r->Material();
    return m ? m->GetColor(name) : Color::White();
  };
  // Writes go to the renderer's own copy, so one object changes colour, not all that share the material.
  auto set = [r, name](const Color& c) {
    if (engine::Material* m = r->Material()) m->SetColor(name, c);
  };
  return Adopt(std::make_unique<ValueTweenNode<Color>>(get, set, end), duration, &renderer);
}

Tween Tween::LightColor(Light& light, Color end, float duration) {
  Light* l = &light;
  return Adopt(std::make_unique<ValueTweenNode<Color>>([l] { return l->GetColor(); }, [l](const Color& c) { l->SetColor(c); }, end),
               duration, &light);
}

Tween Tween::PunchPosition(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  Transform* p = &t;
  // Additive punches use only the vector getter and setter, so the rotation pair is null. There is
  // no end value: the node returns to the pose it reads at its start.
  return Adopt(std::make_unique<PunchNode>(
                   PunchNode::Kind::Additive, [p] { return p->LocalPosition(); },
                   [p](const Vector3& v) { p->SetLocalPosition(v); }, nullptr, nullptr, punch, vibrato, elasticity),
               duration, &t);
}
Tween Tween::PunchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  Transform* p = &t;
  // The punch is added to the scale, not multiplied. From a scale of 1, a punch of 0.2 first peaks
  // at 1.2, then with the default vibrato and elasticity swings to about 0.82.
  return Adopt(std::make_unique<PunchNode>(
                   PunchNode::Kind::Additive, [p] { return p->LocalScale(); }, [p](const Vector3& v) { p->SetLocalScale(v); },
                   nullptr, nullptr, punch, vibrato, elasticity),
               duration, &t);
}
Tween Tween::PunchRotation(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  Transform* p = &t;
  // Here the vector pair is null instead, and punch holds Euler degrees that are turned into a
  // rotation on each apply.
  return Adopt(std::make_unique<PunchNode>(
                   PunchNode::Kind::Rotation, nullptr, nullptr, [p] { return p->LocalRotation(); },
                   [p](const Quaternion& q) { p->SetLocalRotation(q); }, punch, vibrato, elasticity),
               duration, &t);
}

int Tween::KillTweensOf(const RefTarget& target, bool complete) {
  TweenSystem* system = TweenSystem::Current();
  return system ? system->KillTweensOf(target, complete) : 0;
}

// --- Sequences -----------------------------------------------------------------------------------

Sequence Sequence::Create() {
  TweenSystem* system = TweenSystem::Current();
  if (!SKYRAIL_CHECK(system, "tweens need a TweenSystem made next to the world")) return Sequence();
  // No duration is given, because the adding calls make it grow as pieces go in.
  auto node = std::make_unique<SequenceNode>();
  return Sequence(&system->Add(std::move(node)));
}

SequenceNode* Sequence::Open() {
  TweenNode* n = Live();
  if (!n) return nullptr;
  // Rendering divides the position by duration to find the loop, so the duration must not grow
  // under a sequence that has begun.
  if (!SKYRAIL_CHECK(!n->started, "a sequence is built before it first runs")) return nullptr;
  return static_cast<SequenceNode*>(n);
}

Sequence& Sequence::Add(TweenNode* node, Where where, float at) {
  SequenceNode* s = Open();
  if (!s || !node) return *this;
  if (!SKYRAIL_CHECK(node != s, "a sequence cannot hold itself")) return *this;
  // Detach moves ownership from the system to this function, so the node no longer runs by itself.
  // If nothing comes back, the sequence stays as it was.
  std::unique_ptr<TweenNode> owned = node->system ? node->system->Detach(*node) : nullptr;
  if (!owned) return *this;
  // Must be worked out before s->Add makes duration grow. Append A of 0.5 seconds to an empty
  // sequence: A starts at 0. Join B: also 0. Append C: 0.5, if B is no longer than A. A negative
  // insert time becomes 0.
  double start = where == Where::End ? s->duration : where == Where::WithPrevious ? s->lastStart : (at > 0 ? at : 0.0);
  // Set for inserted pieces too, so a Join after an Insert lines up with the inserted piece.
  s->lastStart = start;
  s->Add(std::move(owned), start);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (SequenceNode* s = Open()) {
    // Taken before Extend, so a Join after the interval starts together with the interval, not at
    // its end.
    s->lastStart = s->duration;
    s->Extend(seconds > 0 ? seconds : 0);
  }
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> call) {
  // lastStart is left alone, so a Join after a callback still lines up with the tween or interval
  // before it.
  if (SequenceNode* s = Open()) s->AddCallback(std::move(call), s->duration);
  return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> call) {
  // A time past the end lengthens the sequence: a callback at 2 in a sequence of 1.5 seconds makes
  // it last 2.
  if (SequenceNode* s = Open()) s->AddCallback(std::move(call), at > 0 ? at : 0.0);
  return *this;
}

}  // namespace engine
