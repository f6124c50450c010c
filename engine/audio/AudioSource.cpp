/*
 * Holds the designer settings of a sound and forwards playback requests to the current
 * AudioSystem, which owns the playing voices. The system is looked up on each call, so no pointer
 * to it is kept here. Pitch and loop are handed over when a sound starts, while volume, mute and
 * output group are read from the source again as it plays.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/FieldVisitor.h"

namespace engine {

void AudioSource::Visit(FieldVisitor& v) {
  v.Field("clip", clip);
  v.Field("volume", volume);
  v.Field("pitch", pitch);
  v.Field("loop", loop);
  v.Field("playOnAwake", playOnAwake);
  v.Field("mute", mute);
  v.Field("outputGroup", outputGroup);
  // The checks apply to loaded data only. They are written as negated ranges so that NaN fails
  // them too.
  if (!v.IsReading()) return;
  if (!(volume >= 0.0f && volume <= 1.0f)) v.ReportError("volume", "must be between 0 and 1");
  if (!(pitch >= 0.1f && pitch <= 3.0f)) v.ReportError("pitch", "must be between 0.1 and 3");
  if (outputGroup.empty()) v.ReportError("outputGroup", "names no mixer group");
  // A missing clip would only be a silent sound: it is bad data where the data names it.
  std::string why;
  if (!clip.empty() && !AudioClip::Find(clip, &why)) v.ReportError("clip", "no clip '" + clip + "': " + why);
}

std::shared_ptr<AudioClip> AudioSource::Clip() {
  if (clip.empty()) return nullptr;
  // The cached asset counts only while its path still equals the field, so assigning `clip`
  // directly takes effect at the next call.
  if (!clipAsset_ || clipAsset_->Path() != clip) clipAsset_ = AudioClip::Load(clip);
  return clipAsset_;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> newClip) {
  // The path is taken before the move empties newClip. Keeping both in step stops Clip() from
  // replacing the given asset with a loaded one.
  clip = newClip ? newClip->Path() : std::string();
  clipAsset_ = std::move(newClip);
}

void AudioSource::Play() {
  AudioSystem* system = AudioSystem::Current();
  if (!system) return;
  // Passing false spares the one-shots. The old clip stops even when Clip() then yields nothing to
  // start.
  system->StopVoices(*this, false);
  system->StartVoice(*this, Clip(), pitch, loop, false, 1.0f);
}

void AudioSource::Stop() {
  if (AudioSystem* system = AudioSystem::Current()) system->StopVoices(*this, true);
}

void AudioSource::Pause() {
  if (AudioSystem* system = AudioSystem::Current()) system->PauseVoice(*this, true);
}

void AudioSource::UnPause() {
  if (AudioSystem* system = AudioSystem::Current()) system->PauseVoice(*this, false);
}

bool AudioSource::IsPlaying() const {
  AudioSystem* system = AudioSystem::Current();
  return system && system->IsPlaying(*this);
}

double AudioSource::PlaybackTime() const {
  AudioSystem* system = AudioSystem::Current();
  return system ? system->PlaybackTime(*this) : 0.0;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (AudioSystem* system = AudioSystem::Current())
    system->StartVoice(*this, std::move(oneShot), pitch, false, true, volumeScale);
}

void AudioSource::PlayOneShot(const std::string& assetPath, float volumeScale) {
  PlayOneShot(AudioClip::Load(assetPath), volumeScale);
}

int AudioSource::OneShotsPlaying() const {
  AudioSystem* system = AudioSystem::Current();
  return system ? system->OneShotsPlaying(*this) : 0;
}

float AudioSource::EffectiveVolume() const {
  AudioSystem* system = AudioSystem::Current();
  // Scale 1 is the main clip's own scale. Group boosts can take the result above 1; the cap is
  // applied only when the channel volume is set.
  return system ? system->SourceGain(*this, 1.0f) : 0.0f;
}

void AudioSource::OnEnable() {
  if (playOnAwake && !clip.empty()) Play();
}

// Voices live in the system, not here, so they have to be ended explicitly.
void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
