// The timeline player: plays a TimelineAsset on the objects its bindings name. Playing advances the
// time each frame, applies every track at that time and calls the signals passed on the way;
// Evaluate applies the tracks at the current time without calling signals (to show a chosen moment).
// At the end the player stops and raises onStopped, holds the last moment, or loops.
#pragma once

#include <string>
#include <vector>

#include "engine/camera/TimelineAsset.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/FieldVisitor.h"

namespace engine {

class Animator;

enum class TimelineWrap { None, Hold, Loop };
enum class PlayState { Stopped, Playing, Paused };

// Which scene object a track of the asset drives. Signal tracks without a binding call the
// components of the player's own object.
struct TimelineBinding {
  std::string track;
  Ref<SceneObject> object;
  void Visit(FieldVisitor& v);
};

class TimelinePlayer : public Component {
 public:
  TimelineAsset* Timeline() const { return timeline_.Get(); }
  void SetTimeline(TimelineAsset* timeline) { timeline_.Reset(timeline); }
  void Bind(std::string track, SceneObject* object);
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }
  TimelineWrap WrapMode() const { return wrap_; }
  void SetWrapMode(TimelineWrap wrap) { wrap_ = wrap; }
  bool IgnoreTimeScale() const { return ignoreTimeScale_; }
  void SetIgnoreTimeScale(bool on) { ignoreTimeScale_ = on; }

  // From the current time: a stopped player starts at its time (0 unless set), a paused one resumes.
  void Play();
  void Pause();
  // Ends playback and rewinds to 0, leaving the objects as they were; raises onStopped when it was
  // playing or paused.
  void Stop();
  PlayState State() const { return state_; }
  // Seconds into the timeline. Setting it neither applies the tracks nor calls signals.
  double Time() const { return time_; }
  void SetTime(double seconds);
  float Duration() const { return timeline_ ? timeline_->Duration() : 0.0f; }
  void Evaluate();

  // The end signal: playback stopped, by reaching the end or by Stop().
  Event<> onStopped{"TimelinePlayer.Stopped"};

  void OnCreate() override;
  void OnFrame() override;
  // The bodies it posed go back to their animators' states.
  void OnDestroy() override;
  // Designer fields: timeline, bindings, playOnAwake, wrapMode, ignoreTimeScale.
  void Visit(FieldVisitor& v) override;

 private:
  SceneObject* Bound(const std::string& track) const;
  void Apply(double time);
  // Calls the signals in (from, to], or [from, to] when includeFrom; false when a signal stopped,
  // paused or moved the player, after which the frame is over.
  bool Fire(double from, double to, bool includeFrom);

  Ref<TimelineAsset> timeline_;
  std::vector<TimelineBinding> bindings_;
  bool playOnAwake_ = false;
  TimelineWrap wrap_ = TimelineWrap::None;
  bool ignoreTimeScale_ = false;

  PlayState state_ = PlayState::Stopped;
  double time_ = 0.0;
  bool fromStart_ = false;  // the next step also calls signals at exactly the current time
  uint64_t moves_ = 0;      // bumped by every play, pause, stop and seek, to see one made by a signal
  std::vector<Ref<Animator>> overridden_;  // animators showing a clip of this player's
};

}  // namespace engine

SKYRAIL_ENUM(engine::TimelineWrap, None, Hold, Loop);
SKYRAIL_ENUM(engine::PlayState, Stopped, Playing, Paused);
