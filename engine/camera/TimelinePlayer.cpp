/*
 * Moves a time forward each frame, poses animators and switches objects on or off for that time,
 * and calls the signals passed on the way. Tracks reach their objects by name through the
 * bindings. A signal may play, pause, stop or seek this very player, so those calls bump a
 * counter, and a frame step gives up once it has changed. The animators posed here are remembered
 * so that they can be handed back to their own states.
 */
#include "engine/camera/TimelinePlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/data/RefField.h"

namespace engine {

void TimelineBinding::Visit(FieldVisitor& v) {
  v.Field("track", track);
  v.Field("object", object);
}

void TimelinePlayer::Bind(std::string track, SceneObject* object) {
  for (TimelineBinding& b : bindings_) {
    // A known track has its object replaced; a second entry would go unseen, since Bound() takes
    // the first match.
    if (b.track == track) {
      b.object.Reset(object);
      return;
    }
  }
  bindings_.push_back({std::move(track), Ref<SceneObject>(object)});
}

SceneObject* TimelinePlayer::Bound(const std::string& track) const {
  for (const TimelineBinding& b : bindings_)
    if (b.track == track) return b.object.Get();
  return nullptr;
}

void TimelinePlayer::Play() {
  if (!timeline_) {
    LogWarning("TimelinePlayer on '" + Name() + "': no timeline to play");
    return;
  }
  if (state_ == PlayState::Playing) return;
  // A start from stopped also calls signals at exactly the current time, such as one at 0. A
  // resumed player counts those as already passed.
  fromStart_ = state_ == PlayState::Stopped;
  state_ = PlayState::Playing;
  ++moves_;
}

void TimelinePlayer::Pause() {
  if (state_ != PlayState::Playing) return;
  state_ = PlayState::Paused;
  ++moves_;
}

void TimelinePlayer::Stop() {
  const bool was = state_ != PlayState::Stopped;
  // State and time are reset before the event is raised, so a listener finds a stopped player and
  // can call Play() again.
  state_ = PlayState::Stopped;
  time_ = 0.0;
  ++moves_;
  if (was) onStopped.Invoke();
}

void TimelinePlayer::SetTime(double seconds) {
  // Negative, infinite and not-a-number times all become 0.
  time_ = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
  // A seek during playback skips signals at exactly the new time; a later Play() from stopped sets
  // the flag again.
  fromStart_ = false;
  ++moves_;
}

void TimelinePlayer::Evaluate() { Apply(time_); }

void TimelinePlayer::Apply(double time) {
  const TimelineAsset* asset = timeline_.Get();
  if (!asset) return;
  const double duration = asset->Duration();
  for (const AnimationTrack& track : asset->AnimationTracks()) {
    SceneObject* object = Bound(track.name);
    Animator* animator = object ? object->GetComponent<Animator>() : nullptr;
    // A disabled animator holds its pose, whoever drives it.
    if (!animator || !animator->IsActiveAndEnabled()) continue;
    // The last clip that covers the time wins; outside every clip the animator's states show.
    const TimelineClip* playing = nullptr;
    for (const TimelineClip& c : track.clips) {
      // Clip ranges leave out their end. In a 5 s timeline a clip from 3 to 5 would drop out at
      // exactly 5, so one that reaches the end still counts there.
      bool heldEnd = time >= duration && c.End() >= duration;
      if (c.clip && time >= c.start && (time < c.End() || heldEnd)) playing = &c;
    }
    auto mine = std::find(overridden_.begin(), overridden_.end(), Ref<Animator>(animator));
    if (!playing) {
      // Back to the animator's own states, if this player had laid a clip over them.
      if (mine != overridden_.end()) {
        animator->ClearClipOverride();
        overridden_.erase(mine);
      }
      continue;
    }
    const AnimationClip& clip = *playing->clip;
    // Time within the clip, capped at its placed length. A looping 2 s clip placed at 3 for 5 s
    // has local time 3.5 at 6.5 s, which wraps to 1.5.
    float local = static_cast<float>(std::min(time - playing->start, static_cast<double>(playing->Length())));
    if (clip.Loop() && clip.Duration() > 0.0f && local >= clip.Duration()) local = std::fmod(local, clip.Duration());
    animator->SetClipOverride(&clip, local);
    if (mine == overridden_.end()) overridden_.emplace_back(animator);
  }
  for (const ActivationTrack& track : asset->ActivationTracks()) {
    SceneObject* object = Bound(track.name);
    if (!object) continue;
    bool inside = false;
    for (const TimelineSpan& s : track.spans) {
      // A span that runs to the end stays on while the last moment is held.
      bool heldEnd = time >= duration && s.End() >= duration;
      if (time >= s.start && (time < s.End() || heldEnd)) inside = true;
    }
    // Calls SetActive only on a change, not again on each frame.
    if (object->ActiveSelf() != inside) object->SetActive(inside);
  }
}

bool TimelinePlayer::Fire(double from, double to, bool includeFrom) {
  const TimelineAsset* asset = timeline_.Get();
  if (!asset) return true;
  // Signals of all tracks in time order, so a sequence reads the same whatever track holds it.
  struct Due {
    double time;
    const SignalTrack* track;
    const TimelineSignal* signal;
  };
  std::vector<Due> due;
  // The start is normally left out and the end included, so steps that meet at a signal call it
  // once: with steps 0.9 to 1.0 and 1.0 to 1.1, a signal at 1.0 belongs to the first.
  for (const SignalTrack& track : asset->SignalTracks())
    for (const TimelineSignal& s : track.signals)
      if ((s.time > from || (includeFrom && s.time == from)) && s.time <= to) due.push_back({s.time, &track, &s});
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.time < b.time; });
  const uint64_t moves = moves_;
  for (const Due& d : due) {
    SceneObject* target = Bound(d.track->name);
    if (!target) target = &Object();
    // Handles, because a called method may destroy components of the object.
    std::vector<Ref<Component>> components;
    for (auto& c : target->Components()) components.emplace_back(c.get());
    bool called = false;
    // Each component that exposes the method is called, not just the first. One destroyed by an
    // earlier call is skipped.
    for (auto& ref : components) {
      Component* c = ref.Get();
      if (!c || c->Destroyed()) continue;
      const TypeInfo* type = c->Type();
      const ExposedMethod* method = type ? type->FindMethod(d.signal->method) : nullptr;
      if (!method) continue;
      method->call(type->fromComponent(c), MethodArg{});
      called = true;
    }
    if (!called)
      LogWarning("TimelinePlayer on '" + Name() + "': signal '" + d.signal->method + "' at " +
                 std::to_string(d.time) + " s: no component of '" + target->Name() + "' exposes it");
    // Checked after each signal; once the player was moved, switched off or destroyed, the
    // remaining signals of this step are dropped.
    if (moves_ != moves || !Object().ActiveInHierarchy() || Destroyed()) return false;
  }
  return true;
}

void TimelinePlayer::OnDestroy() {
  // Only animators still showing this player's clip are cleared, and those that no longer exist
  // are skipped.
  for (const Ref<Animator>& animator : overridden_)
    if (Animator* a = animator.Get()) a->ClearClipOverride();
  overridden_.clear();
}

void TimelinePlayer::OnCreate() {
  if (playOnAwake_ && timeline_) {
    Play();
    // Shows the opening pose at once. Signals at the start time wait for the first OnFrame, as
    // fromStart_ is still set.
    Apply(time_);
  }
}

void TimelinePlayer::OnFrame() {
  if (state_ != PlayState::Playing || !timeline_) return;
  const double duration = timeline_->Duration();
  const double dt = ignoreTimeScale_ ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
  const double from = time_;
  // Taken and cleared before any signal runs, so a signal that restarts the player can set the
  // flag for the next step.
  const bool includeFrom = fromStart_;
  fromStart_ = false;
  double to = from + dt;

  // A duration of 0 is kept out, since the inner loop could never use up the rest. Example:
  // duration 4, from 3.5 and a step of 5 make to = 8.5. Signals after 3.5 up to 4 are called, then
  // a whole pass from 0 to 4, and with rest = 0.5 the tracks are applied and signals from 0 to 0.5
  // called.
  if (wrap_ == TimelineWrap::Loop && duration > 0.0 && to >= duration) {
    // Every pass over the end calls the rest of this loop's signals, then the next loop's; the
    // tracks are applied once, where the frame ends, so nothing flickers on and off at the seam.
    const uint64_t moves = moves_;
    // Signals called at the seam read the end as the current time, and one that pauses the player
    // leaves it there.
    time_ = duration;
    if (!Fire(from, duration, includeFrom)) return;
    double rest = to - duration;
    while (rest >= duration) {
      if (!Fire(0.0, duration, true)) return;
      rest -= duration;
    }
    if (moves_ != moves) return;
    // Stored before the last signals run, so a seek made by one of them is not overwritten.
    time_ = rest;
    Apply(rest);
    Fire(0.0, rest, true);
    return;
  }

  // The time is capped at the end. Under Hold later steps run from the end to the end, an empty
  // range, so tracks are applied again but signals are not repeated.
  const bool ended = to >= duration;
  if (ended) to = duration;
  time_ = to;
  Apply(to);
  // When a signal has moved the player, the step ends here, so a stop or seek it made is not
  // followed by a second Stop().
  if (!Fire(from, to, includeFrom)) return;
  if (!ended) return;
  if (wrap_ == TimelineWrap::None) Stop();
  // Hold: stays playing at the last moment; nothing further happens.
}

void TimelinePlayer::Visit(FieldVisitor& v) {
  v.Field("timeline", timeline_);
  v.Field("bindings", bindings_);
  v.Field("playOnAwake", playOnAwake_);
  v.Field("wrapMode", wrap_);
  v.Field("ignoreTimeScale", ignoreTimeScale_);
  if (!v.IsReading()) return;
  // Track names can be checked only against a timeline, so without one the bindings pass
  // unchecked.
  if (const TimelineAsset* asset = timeline_.Get()) {
    for (const TimelineBinding& b : bindings_)
      if (!asset->HasTrack(b.track))
        v.ReportError("bindings", "no track '" + b.track + "' in " + asset->AssetPath());
  }
}

}  // namespace engine
