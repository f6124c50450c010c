/*
 * Turns a position in seconds into values on the target. Render folds the position into a loop and
 * a local time, eases it and calls the node's Apply, after a single Start that reads the initial
 * value. A sequence's Apply renders its children in turn, so nesting works by recursion. The last
 * loop, last local time and cursor are kept between calls, because loop ends and callbacks are
 * found by comparing the new time with the previous one.
 */
#include "engine/tween/TweenNode.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MathUtil.h"

namespace engine {

// --- Timeline ------------------------------------------------------------------------------------

float TweenNode::Eased(float t) const {
  if (ease == Ease::Curve && curve) return curve->Evaluate(Clamp01(t));
  return EvaluateEase(ease, t);
}

void TweenNode::Render(double pos, bool callbacks) {
  // A negative position means the tween has not begun, so its start value must not be read yet.
  if (pos < 0 && !started) return;
  if (!started) {
    started = true;
    Start();
  }
  auto show = [&](double local, bool withCallbacks) {
    // Taken from the time before easing, so an ease that swings back does not count as a change of
    // direction.
    movingForwards_ = local >= lastLocal_;
    lastLocal_ = local;
    float e = Eased(duration > 0 ? static_cast<float>(local / duration) : 1.0f);
    Apply(e, e * duration, withCallbacks);
  };
  // There is no time to divide by, so the value goes straight to the end, or to the start for a
  // negative position.
  if (duration <= 0) {
    float e = pos < 0 ? 0.0f : 1.0f;
    movingForwards_ = pos >= 0;
    Apply(e, 0, callbacks);
    lastLoop_ = 0;
  } else {
    const double full = FullDuration();
    const double p = std::clamp(pos, 0.0, full);
    int64_t loop = static_cast<int64_t>(std::floor(p / duration));
    double local = p - static_cast<double>(loop) * duration;
    // With a duration of 2 and p at 4, floor gives loop 2 and local 0, which becomes loop 1 and
    // local 2.
    if (local <= 0 && loop > 0) {
      // Exactly on a boundary: the end of the loop just run, not the start of the next one.
      --loop;
      local = duration;
    }
    // Odd yoyo loops run back: with a duration of 2, 0.5 seconds into loop 1 shows the value at
    // 1.5.
    auto mirrored = [&](int64_t l, double t) { return loopType == LoopType::Yoyo && (l % 2) == 1 ? duration - t : t; };
    if (lastLoop_ >= 0 && loop != lastLoop_) {
      // Finish the loop we were in first, so a sequence's callbacks and children see its end.
      const bool forwards = loop > lastLoop_;
      show(mirrored(lastLoop_, forwards ? duration : 0.0), callbacks);
      // Yoyo needs no jump, since each loop begins where the one before it ended.
      if (loopType == LoopType::Restart) {
        show(forwards ? 0.0 : duration, false);  // silent jump to the other end of the new loop
        // The jump to 0 cannot re-arm a callback placed at 0, because that needs a time below it.
        // The reset does, so it fires in the new loop too.
        if (forwards) ResetCursor();
      }
    }
    show(mirrored(loop, local), callbacks);
    lastLoop_ = loop;
  }
  if (callbacks && onUpdate) {
    // Called through a copy, because the callback may replace onUpdate while it runs.
    auto call = onUpdate;
    call();
  }
}

void TweenNode::Rewind() {
  if (!started) return;
  // Apply is called directly here, not through show, so the direction has to be set by hand. The
  // node stays started and keeps the start value it read.
  movingForwards_ = false;
  Apply(Eased(0.0f), 0, false);
  ResetCursor();
  lastLocal_ = -1;
  lastLoop_ = 0;
  position = 0;
}

// --- Rotation ------------------------------------------------------------------------------------

void RotationTweenNode::Start() {
  if (get_) from_ = get_();
  float d = Quaternion::Dot(from_, to_);
  // A quaternion and its negative are the same rotation; flipping the sign selects the shorter
  // arc.
  if (d < 0.0f) {
    to_ = {-to_.x, -to_.y, -to_.z, -to_.w};
    d = -d;
  }
  // Nearly equal rotations would divide by a sine close to 0, so theta_ 0 tells Apply to blend
  // linearly. The min keeps rounding from pushing acos out of its range.
  theta_ = d > 0.9995f ? 0.0f : std::acos(std::min(d, 1.0f));
  invSin_ = theta_ > 0 ? 1.0f / std::sin(theta_) : 0.0f;
}

void RotationTweenNode::Apply(float fraction, double, bool) {
  if (!set_) return;
  // Fractions outside 0..1, from back and elastic eases, carry on along the same arc.
  float wa = 1.0f - fraction, wb = fraction;
  if (theta_ > 0) {
    wa = std::sin(wa * theta_) * invSin_;
    wb = std::sin(wb * theta_) * invSin_;
  }
  // The transform normalises what it is given.
  set_(Quaternion(from_.x * wa + to_.x * wb, from_.y * wa + to_.y * wb, from_.z * wa + to_.z * wb,
                  from_.w * wa + to_.w * wb));
}

// --- Punch ---------------------------------------------------------------------------------------

float PunchShape(float t, int vibrato, float elasticity) {
  // Exactly 0 at both ends, so the punch finishes on the rest pose. The negated test also catches
  // NaN.
  if (!(t > 0.0f) || t >= 1.0f) return 0.0f;
  const int segments = std::max(vibrato, 0) + 2;
  elasticity = Clamp01(elasticity);
  // Vibrato 2 gives 4 segments and, with elasticity 1, the keys 0, 1, -2/3, 1/3, 0. Elasticity
  // scales only the swings past the rest.
  auto key = [&](int k) -> float {
    if (k <= 0 || k >= segments) return 0.0f;
    float amplitude = static_cast<float>(segments - k) / static_cast<float>(segments - 1);
    return (k % 2) == 1 ? amplitude : -amplitude * elasticity;
  };
  const float s = t * static_cast<float>(segments);
  // For t just under 1 the product can round up to segments, so the index is capped.
  const int i = std::min(static_cast<int>(s), segments - 1);
  const float u = s - static_cast<float>(i);
  // Eased between keys so the value rests for a moment at each turn instead of bouncing off it.
  const float w = 0.5f - 0.5f * std::cos(u * kPi);
  return LerpUnclamped(key(i), key(i + 1), w);
}

PunchNode::PunchNode(Kind kind, std::function<Vector3()> getVector, std::function<void(const Vector3&)> setVector,
                     std::function<Quaternion()> getRotation, std::function<void(const Quaternion&)> setRotation,
                     Vector3 punch, int vibrato, float elasticity)
    : kind_(kind),
      getVector_(std::move(getVector)),
      setVector_(std::move(setVector)),
      getRotation_(std::move(getRotation)),
      setRotation_(std::move(setRotation)),
      punch_(punch),
      vibrato_(vibrato),
      elasticity_(elasticity) {
  ease = Ease::Linear;
}

void PunchNode::Start() {
  if (kind_ == Kind::Rotation) {
    if (getRotation_) restRotation_ = getRotation_();
  } else if (getVector_) {
    restVector_ = getVector_();
  }
}

void PunchNode::Apply(float fraction, double, bool) {
  // Built on the stored rest pose, not the current one, so offsets do not add up from frame to
  // frame.
  const Vector3 offset = punch_ * PunchShape(fraction, vibrato_, elasticity_);
  if (kind_ == Kind::Rotation) {
    if (setRotation_) setRotation_(restRotation_ * Quaternion::Euler(offset));
  } else if (setVector_) {
    setVector_(restVector_ + offset);
  }
}

// --- Sequence ------------------------------------------------------------------------------------

SequenceNode::~SequenceNode() = default;

void SequenceNode::Add(std::unique_ptr<TweenNode> node, double at) {
  // Through parent, the child's handle refuses direct controls and goes dead when the sequence is
  // killed.
  node->parent = this;
  node->system = system;
  // Placed at 0.5 with a delay of 0.2 and a full length of 1, a child makes the sequence last at
  // least 1.7.
  duration = std::max(duration, at + node->delay + node->FullDuration());
  Entry e;
  e.node = std::move(node);
  e.at = at;
  entries_.push_back(std::move(e));
}

void SequenceNode::AddCallback(std::function<void()> call, double at) {
  duration = std::max(duration, at);
  Entry e;
  e.call = std::move(call);
  e.at = at;
  entries_.push_back(std::move(e));
}

void SequenceNode::ResetCursor() {
  // Below every time, so that even a callback at 0 counts as newly passed.
  cursor_ = -std::numeric_limits<double>::infinity();
  for (Entry& e : entries_) e.passed = false;
}

void SequenceNode::Apply(float, double time, bool callbacks) {
  // The time is already eased, so an ease set on the sequence bends the playback of all its
  // entries.
  const double from = cursor_;
  cursor_ = time;
  // Forwards in order, backwards in reverse, so of two entries on one value the later one wins
  // going forwards and the earlier one going back.
  if (time >= from) {
    for (size_t i = 0; i < entries_.size(); ++i) Show(entries_[i], from, time, callbacks);
  } else {
    for (size_t i = entries_.size(); i-- > 0;) Show(entries_[i], from, time, callbacks);
  }
}

void SequenceNode::Show(Entry& entry, double from, double to, bool callbacks) {
  if (!entry.node) {
    // Once per pass: forwards when the time first passes it, backwards when it first goes back over it.
    bool fire = false;
    // The passed flag and the direction keep an elastic ease from firing a callback twice when its
    // time swings back over the entry and forwards again.
    if (from < to && from < entry.at && entry.at <= to && movingForwards_ && !entry.passed) {
      entry.passed = true;
      fire = true;
    } else if (to < from && to < entry.at && entry.at <= from && !movingForwards_ && entry.passed) {
      entry.passed = false;
      fire = true;
    }
    if (fire && callbacks && entry.call) {
      auto call = entry.call;
      call();
    }
    return;
  }
  TweenNode& n = *entry.node;
  // The child's setter may hold a pointer to the dead target, so it is skipped while the other
  // entries go on.
  if (n.LinkDead()) return;
  const double local = to - entry.at - n.delay;
  const double full = n.FullDuration();
  // Times before the start all become -1 and times after the end all become full, so the lastShown
  // test can skip repeats. At 0.5 with delay 0.2 and length 1: time 0.6 gives -1, 1.2 gives 0.5, 3
  // gives 1.
  const double key = local < 0 ? -1.0 : std::min(local, full);
  if (key < 0 && !n.started) return;
  // A child that is done (or not yet begun) is shown once, not every frame.
  if (key == entry.lastShown) return;
  entry.lastShown = key;
  n.position = std::max(key, 0.0);
  n.Render(key, callbacks);
  if (key >= full) {
    // onComplete runs once on reaching the end; going back below full re-arms it.
    if (!n.completed) {
      n.completed = true;
      if (callbacks && n.onComplete) {
        auto call = n.onComplete;
        call();
      }
    }
  } else {
    n.completed = false;
  }
}

}  // namespace engine
