/*
 * Evaluates a cubic curve over a list of keys held in strictly increasing time. Each way of
 * changing the list keeps that order: bulk loads sort and drop duplicates, while single inserts
 * refuse a time already taken. Evaluation relies on it twice, for its binary search and for
 * dividing by the time between two neighbouring keys.
 */
#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  // The sort must be stable: std::unique keeps the first of a run, so equal times have to stay in
  // the order given. Keys at times 1, 0, 1 with values 5, 2, 9 end as 0:2 and 1:5.
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  keys.erase(std::unique(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
             keys.end());
  keys_ = std::move(keys);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  float span = timeEnd - timeStart;
  float slope = span != 0.0f ? (valueEnd - valueStart) / span : 0.0f;
  return AnimationCurve({{timeStart, valueStart, 0.0f, slope}, {timeEnd, valueEnd, slope, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  return AnimationCurve({{timeStart, valueStart}, {timeEnd, valueEnd}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return AnimationCurve({{timeStart, value}, {timeEnd, value}});
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  // These two exits leave only times strictly between two keys, so the search below finds a next
  // key that also has a predecessor.
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  // The step holds the earlier value right up to the next key's time, and infinity never reaches
  // the polynomial.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  float span = b.time - a.time;
  float s = (time - a.time) / span;
  float s2 = s * s;
  float s3 = s2 * s;
  float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  float h10 = s3 - 2.0f * s2 + s;
  float h01 = -2.0f * s3 + 3.0f * s2;
  float h11 = s3 - s2;
  // Tangents are slopes per unit of time while s runs 0 to 1, hence the factor span. With
  // EaseInOut(0, 0, 1, 10) at 0.25, h01 is 0.15625 and the result 1.5625.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

int AnimationCurve::AddKey(const Keyframe& key) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time) return -1;
  // Insertion may reallocate, so take the index before inserting.
  auto index = it - keys_.begin();
  keys_.insert(it, key);
  return static_cast<int>(index);
}

int AnimationCurve::AddKey(float time, float value) {
  int index = AddKey(Keyframe(time, value));
  if (index < 0) return index;
  size_t i = static_cast<size_t>(index);
  // Slope through the neighbours; a single neighbour gives the slope towards it.
  const Keyframe* prev = i > 0 ? &keys_[i - 1] : nullptr;
  const Keyframe* next = i + 1 < keys_.size() ? &keys_[i + 1] : nullptr;
  float slope = 0.0f;
  if (prev && next) {
    slope = (next->value - prev->value) / (next->time - prev->time);
  } else if (prev) {
    slope = (value - prev->value) / (time - prev->time);
  } else if (next) {
    slope = (next->value - value) / (next->time - time);
  }
  keys_[i].inTangent = keys_[i].outTangent = slope;
  return index;
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
  if (index < 0 || index >= Length()) return -1;
  Keyframe old = keys_[static_cast<size_t>(index)];
  keys_.erase(keys_.begin() + index);
  int placed = AddKey(key);
  // The old key came out first so that the new one may reuse its time; on a clash it goes back to
  // the slot it left.
  if (placed < 0) AddKey(old);
  return placed;
}

void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= Length()) return;
  keys_.erase(keys_.begin() + index);
}

}  // namespace engine
