/*
 * Keeps rotation keys by bone name, as they are read or added, and samples them from a second
 * form: arrays of times and rotations per bone, with a bit mask of the bones that have keys.
 * Prepare builds that form from the named keys whenever they have changed, and BoneMask and Sample
 * call it first, so these const methods may write the mutable members. Hips positions have no such
 * form and are sampled straight from their keys. Reading a clip checks its data, reports the
 * problems by field and then builds the tracks.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"

namespace engine {

void RotationKey::Visit(FieldVisitor& v) {
  v.Field("time", time);
  v.Field("rotation", rotation);
}

void PositionKey::Visit(FieldVisitor& v) {
  v.Field("time", time);
  v.Field("position", position);
}

void ClipEvent::Visit(FieldVisitor& v) {
  v.Field("time", time);
  v.Field("method", method);
  v.Field("argument", argument);
}

void AnimationClip::AddRotationKey(HumanBone bone, float time, Quaternion rotation) {
  // The key is appended, not sorted in, and Segment's binary search depends on the order.
  bones_[std::string(HumanBoneName(bone))].push_back({time, rotation.Normalized()});
  prepared_ = false;
}

// prepared_ stays as it is, because hips keys are not copied into the tracks.
void AnimationClip::AddHipsKey(float time, Vector3 position) { hips_.push_back({time, position}); }

// Events may be added in any time order: the animator sorts those that fall in a step.
void AnimationClip::AddEvent(float time, std::string method, std::string argument) {
  events_.push_back({time, std::move(method), std::move(argument)});
}

void AnimationClip::Prepare() const {
  if (prepared_) return;
  prepared_ = true;
  mask_ = 0;
  for (auto& t : tracks_) {
    t.times.clear();
    t.rotations.clear();
  }
  for (const auto& [name, keys] : bones_) {
    auto bone = FindHumanBone(name);
    // Sample relies on this: a bone with its mask bit set has at least one key, and Segment reads
    // the first one unchecked.
    if (!bone || keys.empty()) continue;
    Track& t = tracks_[static_cast<size_t>(*bone)];
    Quaternion previous = keys.front().rotation;
    for (const RotationKey& k : keys) {
      // Neighbouring keys on the same hemisphere, so blending between them takes the short way.
      Quaternion q = k.rotation.Normalized();
      // q and -q are the same rotation, so the flip changes no key's pose. Each key is compared
      // with its neighbour after that one's own flip, so the sign carries along the track.
      if (Quaternion::Dot(previous, q) < 0) q = {-q.x, -q.y, -q.z, -q.w};
      t.times.push_back(k.time);
      t.rotations.push_back(q);
      previous = q;
    }
    mask_ |= 1u << static_cast<unsigned>(*bone);
  }
}

uint32_t AnimationClip::BoneMask() const {
  Prepare();
  return mask_;
}

namespace {
// Index i of the segment [times[i], times[i+1]] holding t, and the fraction along it.
inline size_t Segment(const std::vector<float>& times, float t, float& f) {
  // A single key must end here, before size() - 2 below could wrap round; the caller then must not
  // read key i + 1.
  if (t <= times.front() || times.size() == 1) {
    f = 0;
    return 0;
  }
  if (t >= times.back()) {
    f = 1;
    // The last segment at its full fraction, so that i + 1 is still a valid key.
    return times.size() - 2;
  }
  // The first key later than t ends the segment. With keys at 0, 0.5 and 1 and t = 0.6 that is key
  // 2, so i = 1 and f = 0.1 / 0.5 = 0.2.
  size_t i = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
  float span = times[i + 1] - times[i];
  f = span > 0 ? (t - times[i]) / span : 0;
  return i;
}
}  // namespace

void AnimationClip::Sample(float time, Pose& pose) const {
  Prepare();
  // Time is held at the ends, not wrapped; looping is up to the caller.
  float t = std::clamp(time, 0.0f, duration_);
  uint32_t mask = mask_;
  // Bones without keys are left as the caller filled them, so the pose must come in with its
  // defaults set.
  for (int b = 0; mask; ++b, mask >>= 1) {
    if (!(mask & 1)) continue;
    const Track& track = tracks_[static_cast<size_t>(b)];
    float f;
    size_t i = Segment(track.times, t, f);
    if (track.times.size() == 1) {
      pose.rotations[static_cast<size_t>(b)] = track.rotations[0];
    } else {
      pose.rotations[static_cast<size_t>(b)] = Quaternion::LerpUnclamped(track.rotations[i], track.rotations[i + 1], f);
    }
  }
  if (!hips_.empty()) pose.hipsPosition = SampleHips(t);
}

Vector3 AnimationClip::SampleHips(float time) const {
  if (hips_.empty()) return {0, 0, 0};
  float t = std::clamp(time, 0.0f, duration_);
  if (hips_.size() == 1 || t <= hips_.front().time) return hips_.front().position;
  if (t >= hips_.back().time) return hips_.back().position;
  // The returns above leave t strictly between the first and last key, so both the key found and
  // the one before it exist.
  auto it = std::upper_bound(hips_.begin(), hips_.end(), t, [](float x, const PositionKey& k) { return x < k.time; });
  const PositionKey& b = *it;
  const PositionKey& a = *(it - 1);
  float span = b.time - a.time;
  return Vector3::LerpUnclamped(a.position, b.position, span > 0 ? (t - a.time) / span : 0);
}

std::vector<std::pair<std::string, std::string>> AnimationClip::Check() const {
  std::vector<std::pair<std::string, std::string>> problems;
  // Stops at the first bad key, so a track adds at most one problem. Equal times pass; only a step
  // back is refused.
  auto keyTimes = [&](const std::string& field, const std::string& what, auto const& keys) {
    if (keys.empty()) problems.push_back({field, what + " has no keys"});
    for (size_t i = 0; i < keys.size(); ++i) {
      float t = keys[i].time;
      // The small margin lets a rounded last key through: 1.00005 s passes in a clip of 1 s.
      if (!std::isfinite(t) || t < 0 || t > duration_ + 1e-4f) {
        problems.push_back({field, what + ": key " + std::to_string(i) + " at " + std::to_string(t) +
                                       " s lies outside the clip (0 to " + std::to_string(duration_) + " s)"});
        return;
      }
      if (i > 0 && t < keys[i - 1].time) {
        problems.push_back({field, what + ": key " + std::to_string(i) + " comes before the key ahead of it"});
        return;
      }
    }
  };
  if (!std::isfinite(duration_) || duration_ <= 0) problems.push_back({"duration", "must be more than 0 seconds"});
  for (const auto& [name, keys] : bones_) {
    if (!FindHumanBone(name)) {
      problems.push_back({"bones", "no humanoid bone '" + name + "' (bones are " +
                                       EnumInfo<HumanBone>::Table().NameList() + ")"});
      continue;
    }
    keyTimes("bones", "bone '" + name + "'", keys);
  }
  if (!hips_.empty()) keyTimes("hips", "hips", hips_);
  for (size_t i = 0; i < events_.size(); ++i) {
    const ClipEvent& e = events_[i];
    if (e.method.empty()) problems.push_back({"events", "event " + std::to_string(i) + " names no method"});
    if (!std::isfinite(e.time) || e.time < 0 || e.time > duration_ + 1e-4f)
      problems.push_back({"events", "event " + std::to_string(i) + " ('" + e.method + "') at " + std::to_string(e.time) +
                                        " s lies outside the clip"});
  }
  return problems;
}

void AnimationClip::Visit(FieldVisitor& v) {
  v.Field("duration", duration_);
  v.Field("loop", loop_);
  v.Field("rootMotion", rootMotion_);
  v.Field("bones", bones_);
  v.Field("hips", hips_);
  v.Field("events", events_);
  if (v.IsReading()) {
    // The old tracks belong to the keys just replaced; without this Prepare would return at once
    // and keep them.
    prepared_ = false;
    for (auto& [field, reason] : Check()) v.ReportError(field, reason);
    // The tracks are built at load, not on the first frame the clip plays.
    Prepare();
  }
}

}  // namespace engine
