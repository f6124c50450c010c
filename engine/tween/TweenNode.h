// The tween core that the handles drive: one node per tween or sequence, owned by the TweenSystem
// (top level) or by the sequence it was added to. Every kind of tween is a node that captures its
// start when it first runs and applies an eased fraction; the loop, ease, delay and direction logic
// lives here once.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/tween/Ease.h"

namespace engine {

enum class LoopType : uint8_t { Restart, Yoyo };

class TweenSystem;
class SequenceNode;

class TweenNode : public RefTarget {
 public:
  ~TweenNode() override = default;

  // Settings.
  double duration = 0;  // one loop, without the delay
  int loops = 1;        // -1: endless
  LoopType loopType = LoopType::Restart;
  float delay = 0;
  Ease ease = Ease::OutQuad;
  std::shared_ptr<const AnimationCurve> curve;  // with Ease::Curve
  bool unscaled = false;
  bool autoKill = true;
  HandleId link{};
  std::function<void()> onComplete;
  std::function<void()> onUpdate;

  // State.
  TweenSystem* system = nullptr;
  SequenceNode* parent = nullptr;
  size_t slot = 0;  // index in the system's list while top level
  int64_t createdFrame = 0;
  double position = 0;  // on the whole timeline, 0..FullDuration()
  float delayElapsed = 0;
  bool playing = true;
  bool backwards = false;
  bool started = false;    // start values captured
  bool completed = false;  // reached the end going forwards
  bool killed = false;

  bool IsSequence() const { return isSequence_; }
  double FullDuration() const {
    return loops < 0 ? std::numeric_limits<double>::infinity() : duration * static_cast<double>(loops);
  }
  bool LinkDead() const { return link.generation != 0 && !handles::Alive(link); }

  // Shows the tween at pos on its whole timeline; pos < 0 means "before it began" (start values, only
  // once it has started). Callbacks off is for silent rewinds.
  void Render(double pos, bool callbacks);
  // Back to the start without callbacks (restarts and restart loops).
  void Rewind();

 protected:
  explicit TweenNode(bool isSequence = false) : isSequence_(isSequence) {}
  virtual void Start() {}
  // fraction is the eased fraction of one loop (back and elastic leave 0..1); time is fraction × duration.
  virtual void Apply(float fraction, double time, bool callbacks) = 0;
  virtual void ResetCursor() {}
  // Whether the un-eased time moved forwards in this Apply: an overshooting ease can carry the eased
  // time back for a moment while the tween still runs forwards.
  bool movingForwards_ = true;

 private:
  float Eased(float t) const;
  bool isSequence_;
  int64_t lastLoop_ = -1;
  double lastLocal_ = -1;
};

// A value reached through a getter and a setter: every typed tween is one of these.
template <class T>
inline T TweenLerp(const T& a, const T& b, float t) {
  return a + (b - a) * t;
}
template <>
inline Color TweenLerp(const Color& a, const Color& b, float t) {
  return Color::LerpUnclamped(a, b, t);
}

template <class T>
class ValueTweenNode final : public TweenNode {
 public:
  ValueTweenNode(std::function<T()> get, std::function<void(T)> set, T end)
      : get_(std::move(get)), set_(std::move(set)), to_(end) {}

 protected:
  void Start() override {
    if (get_) from_ = get_();
  }
  void Apply(float fraction, double, bool) override {
    if (set_) set_(TweenLerp(from_, to_, fraction));
  }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T from_{};
  T to_;
};

// Rotations: a spherical blend along the shorter arc, with the arc worked out once at the start.
class RotationTweenNode final : public TweenNode {
 public:
  RotationTweenNode(std::function<Quaternion()> get, std::function<void(const Quaternion&)> set, Quaternion end)
      : get_(std::move(get)), set_(std::move(set)), to_(end) {}

 protected:
  void Start() override;
  void Apply(float fraction, double, bool) override;

 private:
  std::function<Quaternion()> get_;
  std::function<void(const Quaternion&)> set_;
  Quaternion from_{};
  Quaternion to_;
  float theta_ = 0;     // the arc; 0 when the two are too close for a sine blend
  float invSin_ = 0;
};

// How far a punch is out at fraction t: out to +1, then vibrato swings that shrink to nothing, the
// swings past rest scaled by elasticity, and back at rest at t = 1.
float PunchShape(float t, int vibrato, float elasticity);

// A punch: the value swings about where it was when the punch began and comes back to rest there.
class PunchNode final : public TweenNode {
 public:
  enum class Kind : uint8_t { Additive, Rotation };
  PunchNode(Kind kind, std::function<Vector3()> getVector, std::function<void(const Vector3&)> setVector,
            std::function<Quaternion()> getRotation, std::function<void(const Quaternion&)> setRotation,
            Vector3 punch, int vibrato, float elasticity);

 protected:
  void Start() override;
  void Apply(float fraction, double, bool) override;

 private:
  Kind kind_;
  std::function<Vector3()> getVector_;
  std::function<void(const Vector3&)> setVector_;
  std::function<Quaternion()> getRotation_;
  std::function<void(const Quaternion&)> setRotation_;
  Vector3 punch_;
  int vibrato_;
  float elasticity_;
  Vector3 restVector_{};
  Quaternion restRotation_{};
};

// A timeline of tweens and callbacks at fixed times; its own ease and loops act on the whole.
class SequenceNode final : public TweenNode {
 public:
  SequenceNode() : TweenNode(true) { ease = Ease::Linear; }
  ~SequenceNode() override;

  void Add(std::unique_ptr<TweenNode> node, double at);
  void AddCallback(std::function<void()> call, double at);
  void Extend(double seconds) { duration += seconds; }
  double lastStart = 0;  // where Join puts the next one

 protected:
  void Apply(float fraction, double time, bool callbacks) override;
  void ResetCursor() override;

 private:
  struct Entry {
    std::unique_ptr<TweenNode> node;  // null for a callback
    std::function<void()> call;
    double at = 0;
    double lastShown = std::numeric_limits<double>::quiet_NaN();
    bool passed = false;  // a callback: its time was passed going forwards, and not since going back
  };
  void Show(Entry& entry, double from, double to, bool callbacks);
  std::vector<Entry> entries_;
  double cursor_ = -std::numeric_limits<double>::infinity();
};

}  // namespace engine
