// The sound device and every playing voice. It opens the device (SDL2_mixer) the first time a sound
// plays; when the run is headless or no device opens it stays silent and still keeps the time of
// each voice, so IsPlaying and one-shot ends behave the same with or without sound.
// A voice plays at its source's pitch times its mixer group's. A one-shot keeps the pitch it started
// with; a loop follows a change of its group's pitch (restarted at the new rate with a short
// cross-fade, since the device cannot change a playing sound's rate). Every start, stop and change
// of pitch writes a "sound" trace line (clip, group, gain, pitch), so tests hear what plays.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

struct Mix_Chunk;

namespace engine {

class AudioClip;
class AudioSource;

class AudioSystem : public WorldSystem {
 public:
  // Joins the world's frame; it must not outlive the world. The newest system is Current().
  explicit AudioSystem(World& world);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem* Current();

  // Headless runs never open a device; turning it on closes an open one (voices go on silently).
  void SetHeadless(bool headless);
  bool Headless() const { return headless_; }
  // The application went to the background: everything holds where it is.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  bool DeviceOpen() const { return deviceOpen_; }

  AudioMixer& Mixer() { return mixer_; }
  const AudioMixer& Mixer() const { return mixer_; }

  // Sources call these.
  void StartVoice(AudioSource& owner, std::shared_ptr<AudioClip> clip, float pitch, bool loop, bool oneShot,
                  float volumeScale);
  void StopVoices(const AudioSource& owner, bool includeOneShots);
  void PauseVoice(const AudioSource& owner, bool paused);
  bool IsPlaying(const AudioSource& owner) const;
  double PlaybackTime(const AudioSource& owner) const;
  int OneShotsPlaying(const AudioSource& owner) const;
  // The source's volume × its group chain × scale; 0 when muted.
  float SourceGain(const AudioSource& source, float scale) const;
  int ActiveVoices() const { return static_cast<int>(voices_.size()); }

  void OnAfterFrame() override;

 private:
  struct Voice {
    Ref<AudioSource> owner;
    std::shared_ptr<AudioClip> clip;
    float pitch = 1;        // the source's, at the start
    float playedPitch = 1;  // with the group's: what the voice plays at
    float volumeScale = 1;
    bool loop = false;
    bool oneShot = false;
    bool paused = false;
    bool fresh = true;  // started this frame: its time starts counting next frame
    double position = 0;
    int channel = -1;   // -1: kept on the clock alone
  };
  struct Chunk {
    std::shared_ptr<AudioClip> clip;  // keeps the key's clip alive
    std::vector<uint8_t> data;
    Mix_Chunk* chunk = nullptr;
  };

  bool EnsureDevice();
  void CloseDevice();
  Mix_Chunk* ChunkFor(const std::shared_ptr<AudioClip>& clip, float pitch);
  float GainOf(const Voice& voice) const;
  void ApplyVolume(const Voice& voice) const;
  void EndVoice(Voice& voice);
  float GroupPitch(const Voice& voice) const;
  void Repitch(Voice& voice, float pitch);
  const Voice* MainVoice(const AudioSource& owner) const;

  World& world_;
  AudioMixer mixer_;
  std::vector<Voice> voices_;
  std::map<std::pair<const AudioClip*, int>, Chunk> chunks_;
  bool headless_ = false;
  bool paused_ = false;
  bool deviceTried_ = false;
  bool deviceOpen_ = false;
  int deviceRate_ = 0;
  uint16_t deviceFormat_ = 0;
  int deviceChannels_ = 0;
};

}  // namespace engine
