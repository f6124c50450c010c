// Animation clips: per-bone local rotation keys, hips position keys, a duration, a loop flag and
// events at times that call a method the animator's components expose. A clip names humanoid bones,
// never scene objects, so it plays on any body with those bone names.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/HumanBone.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/data/Asset.h"

namespace engine {

class FieldVisitor;

// One pose of the whole humanoid: local rotations per bone and the hips' local position.
struct Pose {
  std::array<Quaternion, kHumanBoneCount> rotations{};
  Vector3 hipsPosition{0, 0, 0};
};

struct RotationKey {
  float time = 0;
  Quaternion rotation;
  void Visit(FieldVisitor& v);
};

struct PositionKey {
  float time = 0;
  Vector3 position{0, 0, 0};
  void Visit(FieldVisitor& v);
};

struct ClipEvent {
  float time = 0;
  std::string method;
  // Converted to the exposed method's argument kind when it fires ("true", "3", "0.5", text).
  std::string argument;
  void Visit(FieldVisitor& v);
};

class AnimationClip : public Asset {
 public:
  float Duration() const { return duration_; }
  void SetDuration(float seconds) { duration_ = seconds; }
  bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  // The hips' travel is root motion: an animator that hands root motion over keeps the hips at
  // their first key and reports the travel instead.
  bool RootMotion() const { return rootMotion_; }
  void SetRootMotion(bool rootMotion) { rootMotion_ = rootMotion; }

  // Keys must come in time order.
  void AddRotationKey(HumanBone bone, float time, Quaternion rotation);
  void AddHipsKey(float time, Vector3 position);
  void AddEvent(float time, std::string method, std::string argument = {});
  const std::vector<ClipEvent>& Events() const { return events_; }

  // Bits (1 << bone) of the bones this clip keys.
  uint32_t BoneMask() const;
  bool HasHips() const { return !hips_.empty(); }
  // Writes the keyed bones (and the hips position) at `time` seconds, clamped to the clip.
  void Sample(float time, Pose& pose) const;
  Vector3 SampleHips(float time) const;
  Vector3 FirstHipsPosition() const { return hips_.empty() ? Vector3{0, 0, 0} : hips_.front().position; }

  // Fields: "duration", "loop", "rootMotion", "bones" ({"LeftUpperLeg": [{"time", "rotation"}]}),
  // "hips" ([{"time", "position"}]), "events" ([{"time", "method", "argument"}]).
  void Visit(FieldVisitor& v);

 private:
  void Prepare() const;
  // Problems with the read data, as (field, reason); empty when it is sound.
  std::vector<std::pair<std::string, std::string>> Check() const;

  float duration_ = 1;
  bool loop_ = false;
  bool rootMotion_ = false;
  std::map<std::string, std::vector<RotationKey>> bones_;
  std::vector<PositionKey> hips_;
  std::vector<ClipEvent> events_;

  // Tracks by bone, built from bones_ on first use.
  struct Track {
    std::vector<float> times;
    std::vector<Quaternion> rotations;
  };
  mutable std::array<Track, kHumanBoneCount> tracks_;
  mutable uint32_t mask_ = 0;
  mutable bool prepared_ = false;
};

}  // namespace engine
