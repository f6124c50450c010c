// Timelines: designer-made sequences as a configuration asset ("type": "TimelineAsset"). Tracks are
// named; the TimelinePlayer that plays one binds each track name to a scene object of its scene.
// An animation track poses its object's animator with clips at set times; an activation track keeps
// its object active during its spans and inactive outside them; a signal track calls an exposed
// method on the components of its object when playback passes a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/FieldVisitor.h"
#include "engine/data/Asset.h"
#include "engine/data/RefField.h"

namespace engine {

// A stretch of a track: [start, start + duration).
struct TimelineSpan {
  float start = 0.0f;
  float duration = 1.0f;
  float End() const { return start + duration; }
  void Visit(FieldVisitor& v);
};

// A clip placed on an animation track. Longer than the clip: a looping clip repeats, another holds
// its last pose.
struct TimelineClip {
  Ref<AnimationClip> clip;
  float start = 0.0f;
  float duration = 0.0f;  // 0: the clip's own length
  float Length() const;
  float End() const { return start + Length(); }
  void Visit(FieldVisitor& v);
};

struct AnimationTrack {
  std::string name;
  std::vector<TimelineClip> clips;
  void Visit(FieldVisitor& v);
};

struct ActivationTrack {
  std::string name;
  std::vector<TimelineSpan> spans;
  void Visit(FieldVisitor& v);
};

struct TimelineSignal {
  float time = 0.0f;
  std::string method;
  void Visit(FieldVisitor& v);
};

struct SignalTrack {
  std::string name;
  std::vector<TimelineSignal> signals;  // kept sorted by time
  void Visit(FieldVisitor& v);
};

class TimelineAsset : public Asset {
 public:
  // The set duration, or (when none is set) the end of the last clip, span or signal.
  float Duration() const;
  void SetDuration(float seconds) { duration_ = seconds; }

  std::vector<AnimationTrack>& AnimationTracks() { return animationTracks_; }
  const std::vector<AnimationTrack>& AnimationTracks() const { return animationTracks_; }
  std::vector<ActivationTrack>& ActivationTracks() { return activationTracks_; }
  const std::vector<ActivationTrack>& ActivationTracks() const { return activationTracks_; }
  std::vector<SignalTrack>& SignalTracks() { return signalTracks_; }
  const std::vector<SignalTrack>& SignalTracks() const { return signalTracks_; }
  // Call after changing signals from code: signals fire in time order.
  void SortSignals();

  bool HasTrack(std::string_view name) const;

  // Designer fields: duration (0: up to the last clip, span or signal), animationTracks,
  // activationTracks, signalTracks.
  void Visit(FieldVisitor& v);

 private:
  float duration_ = 0.0f;
  std::vector<AnimationTrack> animationTracks_;
  std::vector<ActivationTrack> activationTracks_;
  std::vector<SignalTrack> signalTracks_;
};

}  // namespace engine
