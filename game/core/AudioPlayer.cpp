/*
 * Plays named clips, singly or drawn at random from a list, and stays silent without an audio
 * source.
 */
#include "game/core/AudioPlayer.h"

#include "engine/core/Random.h"

void AudioPlayer::OnCreate() { audioSource.Reset(GetComponent<engine::AudioSource>()); }

void AudioPlayer::Play(const std::string& clip) { Play(clip, 1.0f); }

void AudioPlayer::Play(const std::string& clip, float volume) {
  if (audioSource) audioSource->PlayOneShot(clip, volume);
}

void AudioPlayer::PlayRandom(const std::vector<std::string>& clips) { PlayRandom(clips, 1.0f); }

void AudioPlayer::PlayRandom(const std::vector<std::string>& clips, float volume) {
  if (clips.empty()) return;
  // The upper bound must be exclusive: three clips need an index from 0 to 2.
  Play(clips[engine::Random::Range(0, static_cast<int>(clips.size()))], volume);
}
