/*
 * Work is split between two entry points. OnCue handles the one-time reactions to a raised cue,
 * looking up its table entry and then playing, shaking and spawning. OnFrame eases the lasting
 * ones, the music levels and the slow-motion duck, in unscaled time. They meet in screen_, which a
 * "Music" cue sets and which picks the audible track and gates shake and slow motion. Only the
 * director held in instance_ reacts; a second one returns early from OnCreate and stays idle.
 */
#include "game/presentation/FeedbackDirector.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Quaternion.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/data/Instantiate.h"
#include "engine/data/PreferenceStore.h"
#include "game/presentation/CameraShake.h"
#include "game/presentation/FeedbackCues.h"

namespace {
constexpr const char* kSfxGroup = "Sfx";
}

void FeedbackDirector::Visit(engine::FieldVisitor& v) { v.Field("cues", cues); }

void FeedbackDirector::ApplyStoredVolumes() {
  engine::AudioSystem* audio = engine::AudioSystem::Current();
  if (!audio) return;
  for (const char* parameter : {"MusicVolume", "SfxVolume"}) {
    const float decibels = engine::PreferenceStore::GetFloat(parameter, 0.0f);
    audio->Mixer().SetFloat(parameter, decibels);
    engine::trace::Write("feedback", "Feedback.Volume", engine::trace::Args().Add(parameter).Add(decibels));
  }
}

void FeedbackDirector::OnCreate() {
  if (instance_.Get() && instance_.Get() != this) return;  // one answers the cues
  instance_.Reset(this);
  sfx_.Reset(GetComponent<engine::AudioSource>());
  if (const FeedbackCues* c = cues.Get()) {
    // The far past start value lets a cue's first play pass its interval: at time 0 the gap
    // already counts as 1e9 seconds.
    lastPlayed_.assign(c->cues.size(), -1e9);
    // Each music entry gets its own source, silent and not started, so that two loops can overlap
    // during a cross-fade. OnFrame starts a source once its level rises above 0.
    for (const FeedbackCues::Music& m : c->music) {
      auto& source = Object().AddComponent<engine::AudioSource>();
      source.clip = m.clip;
      source.loop = true;
      source.playOnAwake = false;
      source.volume = 0;
      source.outputGroup = "Music";
      tracks_.push_back({engine::Ref<engine::AudioSource>(&source), m.screen, m.volume, 0});
    }
  }
  ApplyStoredVolumes();
  if (const FeedbackCues* c = cues.Get())
    if (engine::AudioSystem* audio = engine::AudioSystem::Current()) audio->Mixer().SetFloat("MasterVolume", c->masterVolume);
  listener_ = GameCues::OnCue().AddListener(*this, [this](const GameCue& cue) { OnCue(cue); });
}

void FeedbackDirector::OnDestroy() {
  GameCues::OnCue().RemoveListener(listener_);
  // Only the active director resets the group's pitch, so that a slow-motion pitch does not
  // outlast it and a duplicate's removal leaves the current sound alone.
  if (instance_.Get() == this) {
    instance_.Reset(nullptr);
    if (engine::AudioSystem* audio = engine::AudioSystem::Current()) audio->Mixer().SetPitch(kSfxGroup, 1);
  }
}

// A xorshift generator: noise_ must never be 0, or it would stay 0 for good, and these steps never
// turn a non-zero value into 0. The top 24 bits over 2^24 fit a float exactly, so the result runs
// from 0 to just below 1.
float FeedbackDirector::NextUnit() {
  noise_ ^= noise_ << 13;
  noise_ ^= noise_ >> 17;
  noise_ ^= noise_ << 5;
  return static_cast<float>(noise_ >> 8) / 16777216.0f;
}

void FeedbackDirector::SetScreen(std::string_view screen) {
  if (screen == screen_) return;
  screen_ = screen;
  engine::trace::Write("feedback", "Feedback.Music", engine::trace::Args().Add(screen_));
}

void FeedbackDirector::OnCue(const GameCue& cue) {
  if (instance_.Get() != this) return;
  // Screen changes are taken out before the table lookup, so they work without a table entry or
  // even a table.
  if (cue.name == "Music") {
    SetScreen(cue.subject);
    return;
  }
  const FeedbackCues* table = cues.Get();
  if (!table) return;
  const FeedbackCues::Cue* entry = table->Find(cue.name, cue.subject);
  if (!entry) return;
  // Find returns a pointer into the table's own vector, so the distance from its start is the
  // cue's slot in lastPlayed_. Entries beyond the size set in OnCreate play without an interval.
  const size_t index = static_cast<size_t>(entry - table->cues.data());
  // The interval holds the sound back only: every piece still breaks and shakes.
  const double now = engine::Time::UnscaledTime();
  bool sound = true;
  if (index < lastPlayed_.size()) {
    sound = now - lastPlayed_[index] >= entry->minInterval;
    // Only a cue that passes is stamped, so held-back ones do not prolong the wait. With an
    // interval of 0.1, cues at 0, 0.06 and 0.12 sound at 0 and 0.12.
    if (sound) lastPlayed_[index] = now;
  }
  if (engine::AudioSource* sfx = sfx_.Get(); sfx && sound && !entry->clips.empty()) {
    // With 3 clips a draw of 0.5 gives 1.5, cut to index 1; the min keeps the index within the
    // list.
    const std::string& clip = entry->clips[std::min(entry->clips.size() - 1,
                                                    static_cast<size_t>(NextUnit() * entry->clips.size()))];
    // The draw is stretched from 0 .. 1 to -1 .. 1: pitch 1, spread 0.1 and a draw of 0.75 give
    // 1.05.
    sfx->pitch = entry->pitch * (1 + entry->pitchSpread * (2 * NextUnit() - 1));
    sfx->PlayOneShot(clip, entry->volume);
  }
  // The camera keeps still on menus.
  if (entry->shake > 0 && screen_ == "Level")
    if (CameraShake* shake = CameraShake::Instance()) shake->Shake(entry->shake, entry->shakeTime);
  if (entry->effect && cue.hasPosition) engine::Instantiate(entry->effect, cue.position, engine::Quaternion::Identity());
}

void FeedbackDirector::OnFrame() {
  if (instance_.Get() != this) return;
  const FeedbackCues* table = cues.Get();
  if (!table) return;
  const float dt = engine::Time::UnscaledDeltaTime();
  // Slow motion, felt: a time scale between the tutorial's pause and normal speed, in a level.
  const float scale = engine::Time::TimeScale();
  const bool slow = screen_ == "Level" && scale > 0 && scale < 0.99f;
  // The mixer is touched only when the state flips. A full pause (scale 0) does not count as slow,
  // so it restores the pitch and lets the duck go.
  if (slow != slow_) {
    slow_ = slow;
    engine::trace::Write("feedback", "Feedback.SlowMotion", engine::trace::Args().Add(slow));
    if (engine::AudioSystem* audio = engine::AudioSystem::Current())
      audio->Mixer().SetPitch(kSfxGroup, slow ? table->slowMotionPitch : 1.0f);
  }
  const float duckTarget = slow ? engine::AudioMixer::DecibelsToGain(table->slowMotionDuck) : 1.0f;
  // The ramp time is that of a whole 0 to 1 change in gain. With a ramp of 0.15 and frames of 0.03
  // seconds the step is 0.2, so the gain goes 1, 0.8, 0.6 and on until the min or max stops it at
  // the target. A ramp of 0 jumps there at once.
  const float duckStep = table->slowMotionRamp > 0 ? dt / table->slowMotionRamp : 1.0f;
  const float before = duck_;
  duck_ = duck_ < duckTarget ? std::min(duckTarget, duck_ + duckStep) : std::max(duckTarget, duck_ - duckStep);
  if (duck_ != before && duck_ == duckTarget)
    engine::trace::Write("feedback", "Feedback.Duck", engine::trace::Args().Add(engine::AudioMixer::GainToDecibels(duck_)));
  const float fadeStep = table->musicFade > 0 ? dt / table->musicFade : 1.0f;
  for (Track& track : tracks_) {
    engine::AudioSource* source = track.source.Get();
    if (!source) continue;
    // The track of the current screen rises while the others fall by the same step, which makes
    // the cross-fade; a change of screen halfway simply turns the levels round from where they
    // are.
    const float target = track.screen == screen_ ? 1.0f : 0.0f;
    track.level = track.level < target ? std::min(target, track.level + fadeStep) : std::max(target, track.level - fadeStep);
    source->volume = std::clamp(track.volume * track.level * duck_, 0.0f, 1.0f);
    // A loop runs only while its level is above 0. This check also starts a source again if it
    // stopped by itself while its screen is still showing.
    if (track.level > 0 && !source->IsPlaying()) {
      source->Play();
    } else if (track.level <= 0 && source->IsPlaying()) {
      source->Stop();
    }
  }
}
