// A sound emitter on a scene object: plays one clip at a time (looping or not) and any number of
// one-shots over it, through a mixer group. It asks the current AudioSystem to play; without one
// it does nothing.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace engine {

class AudioClip;

class AudioSource : public Component {
 public:
  // Designer fields.
  std::string clip;  // asset path, "sounds/laser"
  float volume = 1.0f;  // 0 .. 1
  float pitch = 1.0f;   // playback speed, read when a sound starts
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;
  std::string outputGroup = "Master";

  void Visit(FieldVisitor& v) override;

  // The clip the `clip` path names (loaded on first use), or the one given by SetClip.
  std::shared_ptr<AudioClip> Clip();
  void SetClip(std::shared_ptr<AudioClip> newClip);

  // Starts the clip from the beginning (restarting it when it already plays).
  void Play();
  // Stops the clip and every one-shot of this source.
  void Stop();
  void Pause();
  void UnPause();
  // The clip is playing: started, not paused, not yet at its end. One-shots do not count.
  bool IsPlaying() const;
  // Seconds into the clip, 0 when it does not play.
  double PlaybackTime() const;
  // Plays a clip once over whatever plays, at volume × volumeScale; Stop ends it too.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
  void PlayOneShot(const std::string& assetPath, float volumeScale = 1.0f);
  int OneShotsPlaying() const;
  // volume × the output group's gain along its parents (0 when muted or without an audio system).
  float EffectiveVolume() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<AudioClip> clipAsset_;
};

}  // namespace engine
