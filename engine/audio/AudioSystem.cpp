/*
 * Plays clips as voices on SDL_mixer channels and runs a clock for each voice beside them.
 * StartVoice opens the device if it can, converts the clip through the chunk cache and adds a
 * voice; OnAfterFrame then repitches loops, advances positions, refreshes volumes and drops voices
 * that ended or lost their source. A voice whose channel is -1 lives on its clock alone, which is
 * how headless runs, a failed device and a full set of channels are all handled.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {

namespace {
AudioSystem* current = nullptr;
constexpr int kChannels = 32;
constexpr float kMinPitch = 0.1f;
constexpr float kMaxPitch = 3.0f;

float ClampPitch(float pitch) { return std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinPitch, kMaxPitch); }

constexpr int kRepitchFadeMs = 25;

void TraceVoice(const char* what, const AudioClip& clip, const AudioSource* source, float gain, float pitch) {
  if (!trace::Enabled()) return;
  trace::Write("sound", what,
               trace::Args().Add(clip.Path()).Add(source ? source->outputGroup : std::string()).Add(gain).Add(pitch));
}

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// The sound library reaches ALSA through dlopen, and ALSA prints every step of a failed device
// search to standard error. The one warning below says it better; the handler is set in the same
// library instance, when there is one, so nothing is linked for it.
void QuietAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&IgnoreAlsaMessage);
  // Kept open: the handler must outlive every use of the library.
}
}  // namespace

AudioSystem::AudioSystem(World& world) : world_(world) {
  world_.AddSystem(this);
  current = this;
}

AudioSystem::~AudioSystem() {
  CloseDevice();
  world_.RemoveSystem(this);
  // A newer system may have taken over as current, and then it stays so.
  if (current == this) current = nullptr;
}

AudioSystem* AudioSystem::Current() { return current; }

void AudioSystem::SetHeadless(bool headless) {
  headless_ = headless;
  if (headless) {
    CloseDevice();
  } else if (!deviceOpen_) {
    deviceTried_ = false;  // a later sound may try again
  }
}

void AudioSystem::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (!deviceOpen_) return;
  if (paused) {
    Mix_Pause(-1);
  } else {
    // Resumed one by one, because a voice its own source paused must stay paused.
    for (auto& v : voices_)
      if (v.channel >= 0 && !v.paused) Mix_Resume(v.channel);
  }
}

bool AudioSystem::EnsureDevice() {
  // A failed open is not repeated for each sound, so the warning appears once; SetHeadless(false)
  // clears deviceTried_ to allow another attempt.
  if (deviceOpen_ || headless_ || deviceTried_) return deviceOpen_;
  deviceTried_ = true;
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogWarning(std::string("audio: no audio device (") + SDL_GetError() + "); sound is off");
    return false;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    LogWarning(std::string("audio: the device did not open (") + Mix_GetError() + "); sound is off");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kChannels);
  int rate = 0, channels = 0;
  Uint16 format = 0;
  // The device may open with other values than those asked for, and ChunkFor must convert to the
  // real ones.
  Mix_QuerySpec(&rate, &format, &channels);
  deviceRate_ = rate;
  deviceFormat_ = format;
  deviceChannels_ = channels;
  deviceOpen_ = true;
  return true;
}

void AudioSystem::CloseDevice() {
  if (!deviceOpen_) return;
  // The order matters: channels play straight from the buffers in chunks_, so they halt before the
  // chunks are freed and the buffers go. The voices stay in the list and continue on the clock.
  Mix_HaltChannel(-1);
  for (auto& v : voices_) v.channel = -1;
  for (auto& [key, c] : chunks_) Mix_FreeChunk(c.chunk);
  chunks_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  deviceOpen_ = false;
}

Mix_Chunk* AudioSystem::ChunkFor(const std::shared_ptr<AudioClip>& clip, float pitch) {
  // Pitch is rounded to hundredths so that near-equal pitches share a chunk: 1.004 and 1.0 both
  // give 100. At 150 a 22050 Hz clip is declared as 33075 Hz, so its conversion yields two thirds
  // of the samples and plays 1.5 times as fast.
  int pitchKey = static_cast<int>(std::lround(pitch * 100.0f));
  auto key = std::make_pair(clip.get(), pitchKey);
  if (auto it = chunks_.find(key); it != chunks_.end()) return it->second.chunk;

  // Pitch by pretending the clip was recorded at a different rate: the conversion to the device
  // rate then plays it faster or slower.
  int sourceRate = std::max(1, static_cast<int>(std::lround(clip->SampleRate() * pitchKey / 100.0)));
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->Channels()), sourceRate, deviceFormat_,
                        static_cast<Uint8>(deviceChannels_), deviceRate_) < 0) {
    LogWarning("audio: cannot convert \"" + clip->Path() + "\" for the device (" + SDL_GetError() + ")");
    return nullptr;
  }
  Chunk c;
  c.clip = clip;
  size_t bytes = clip->Samples().size() * sizeof(int16_t);
  // SDL converts in place and may need len_mult times the input size along the way; the buffer is
  // cut to the real result afterwards.
  c.data.resize(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(c.data.data(), clip->Samples().data(), bytes);
  cvt.buf = c.data.data();
  cvt.len = static_cast<int>(bytes);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    LogWarning("audio: cannot convert \"" + clip->Path() + "\" for the device (" + SDL_GetError() + ")");
    return nullptr;
  }
  c.data.resize(cvt.needed ? static_cast<size_t>(cvt.len_cvt) : bytes);
  // The chunk borrows the buffer, which lives as long as the cache entry.
  c.chunk = Mix_QuickLoad_RAW(c.data.data(), static_cast<Uint32>(c.data.size()));
  if (!c.chunk) return nullptr;
  // Moving the entry keeps the vector's storage at the same address, which the chunk points to; a
  // copy would leave it pointing at a freed buffer.
  return chunks_.emplace(key, std::move(c)).first->second.chunk;
}

float AudioSystem::SourceGain(const AudioSource& source, float scale) const {
  if (source.mute) return 0.0f;
  float volume = std::isnan(source.volume) ? 0.0f : std::clamp(source.volume, 0.0f, 1.0f);
  // With 0 as the first argument, max also turns a NaN scale into 0. The result can exceed 1,
  // since a group may reach +20 dB, a gain of 10; ApplyVolume caps it for the device.
  return volume * std::max(0.0f, scale) * mixer_.Gain(source.outputGroup);
}

float AudioSystem::GainOf(const Voice& voice) const {
  AudioSource* s = voice.owner.Get();
  return s ? SourceGain(*s, voice.volumeScale) : 0.0f;
}

void AudioSystem::ApplyVolume(const Voice& voice) const {
  if (voice.channel < 0) return;
  float gain = std::min(1.0f, GainOf(voice));
  Mix_Volume(voice.channel, static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
}

void AudioSystem::StartVoice(AudioSource& owner, std::shared_ptr<AudioClip> clip, float pitch, bool loop,
                             bool oneShot, float volumeScale) {
  // An empty clip has length 0, for which the fmod that wraps loops in OnAfterFrame would give
  // NaN.
  if (!clip || clip->Frames() == 0) return;
  Voice v;
  v.owner = Ref<AudioSource>(owner);
  v.clip = std::move(clip);
  v.pitch = ClampPitch(pitch);
  v.loop = loop && !oneShot;
  v.oneShot = oneShot;
  v.volumeScale = volumeScale;
  v.playedPitch = ClampPitch(v.pitch * mixer_.Pitch(owner.outputGroup));
  TraceVoice(v.loop ? "Audio.Loop" : "Audio.Play", *v.clip, &owner, GainOf(v), v.playedPitch);
  if (EnsureDevice()) {
    if (Mix_Chunk* chunk = ChunkFor(v.clip, v.playedPitch)) {
      // Takes any free channel; when all are busy it returns -1 and the voice runs silently on its
      // clock.
      v.channel = Mix_PlayChannel(-1, chunk, v.loop ? -1 : 0);
      // A voice whose sound has ended may still hold this number until the next OnAfterFrame. It
      // must let go, or ending it would halt the new sound.
      if (v.channel >= 0) {
        // A channel is only handed out once its last sound ended.
        for (auto& other : voices_)
          if (other.channel == v.channel) other.channel = -1;
        ApplyVolume(v);
        if (paused_) Mix_Pause(v.channel);
      }
    }
  }
  voices_.push_back(std::move(v));
}

void AudioSystem::EndVoice(Voice& voice) {
  if (voice.channel >= 0 && deviceOpen_) Mix_HaltChannel(voice.channel);
  voice.channel = -1;
  voice.owner.Reset();
}

void AudioSystem::StopVoices(const AudioSource& owner, bool includeOneShots) {
  std::erase_if(voices_, [&](Voice& v) {
    if (v.owner.Get() != &owner || (v.oneShot && !includeOneShots)) return false;
    if (!v.oneShot) TraceVoice("Audio.Stop", *v.clip, &owner, GainOf(v), v.playedPitch);
    EndVoice(v);
    return true;
  });
}

void AudioSystem::PauseVoice(const AudioSource& owner, bool paused) {
  for (auto& v : voices_) {
    if (v.owner.Get() != &owner || v.oneShot || v.paused == paused) continue;
    v.paused = paused;
    // While the whole system is paused, unpausing a voice only clears its flag; SetPaused(false)
    // resumes the channel later.
    if (v.channel >= 0 && deviceOpen_) {
      if (paused)
        Mix_Pause(v.channel);
      else if (!paused_)
        Mix_Resume(v.channel);
    }
  }
}

float AudioSystem::GroupPitch(const Voice& voice) const {
  const AudioSource* s = voice.owner.Get();
  // Starts from the source's own pitch, not playedPitch, so repeated group changes do not
  // compound.
  return ClampPitch(voice.pitch * (s ? mixer_.Pitch(s->outputGroup) : 1.0f));
}

void AudioSystem::Repitch(Voice& voice, float pitch) {
  // Set before the device is considered, so a voice without a channel also advances at the new
  // speed.
  voice.playedPitch = pitch;
  TraceVoice("Audio.Pitch", *voice.clip, voice.owner.Get(), GainOf(voice), pitch);
  if (voice.channel < 0 || !deviceOpen_) return;
  Mix_Chunk* chunk = ChunkFor(voice.clip, pitch);
  if (!chunk) return;
  // The old rate fades out on its channel while the new one fades in on another.
  const int old = voice.channel;
  // Loops forever, as only looping voices are repitched. For the length of the fade the sound
  // occupies two channels, and the old one no longer belongs to any voice.
  voice.channel = Mix_FadeInChannel(-1, chunk, -1, kRepitchFadeMs);
  Mix_FadeOutChannel(old, kRepitchFadeMs);
  if (voice.channel < 0) return;
  for (auto& other : voices_)
    if (&other != &voice && other.channel == voice.channel) other.channel = -1;
  ApplyVolume(voice);
  if (paused_ || voice.paused) Mix_Pause(voice.channel);
}

const AudioSystem::Voice* AudioSystem::MainVoice(const AudioSource& owner) const {
  for (auto& v : voices_)
    if (!v.oneShot && v.owner.Get() == &owner) return &v;
  return nullptr;
}

bool AudioSystem::IsPlaying(const AudioSource& owner) const {
  const Voice* v = MainVoice(owner);
  return v && !v->paused;
}

double AudioSystem::PlaybackTime(const AudioSource& owner) const {
  const Voice* v = MainVoice(owner);
  return v ? v->position : 0.0;
}

int AudioSystem::OneShotsPlaying(const AudioSource& owner) const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                        [&](const Voice& v) { return v.oneShot && v.owner.Get() == &owner; }));
}

void AudioSystem::OnAfterFrame() {
  // Unscaled time, because the device plays on in real time however slowly the game runs.
  double delta = world_.GetTime().unscaledDeltaTime;
  // Loops follow their group's pitch; a new channel may be taken from a voice below, so before the pass.
  for (auto& v : voices_) {
    if (!v.loop || !v.owner) continue;
    const float target = GroupPitch(v);
    // The tolerance is half of ChunkFor's pitch step, so tiny changes do not restart the loop.
    if (std::abs(target - v.playedPitch) > 0.005f) Repitch(v, target);
  }
  std::erase_if(voices_, [&](Voice& v) {
    if (!v.owner) {  // its source is gone
      EndVoice(v);
      return true;
    }
    if (v.fresh) {
      v.fresh = false;
    } else if (!paused_ && !v.paused) {
      // Position counts seconds of the clip, not of the clock: 0.02 s at pitch 1.5 adds 0.03.
      v.position += delta * v.playedPitch;
    }

    double length = v.clip->Length();
    bool ended;
    // With a channel the device decides when the sound ends, and a paused channel still counts as
    // playing. Without one the position decides, and a loop wraps: 2.03 s into a 2 s clip becomes
    // 0.03.
    if (v.channel >= 0) {
      ended = !Mix_Playing(v.channel);
      if (v.loop && v.position >= length) v.position = std::fmod(v.position, length);
    } else if (v.loop) {
      ended = false;
      if (v.position >= length) v.position = std::fmod(v.position, length);
    } else {
      ended = v.position >= length;
    }
    if (ended) {
      EndVoice(v);
      return true;
    }
    // Applied each frame, so changes to the source's volume, mute or group reach sounds already
    // playing.
    ApplyVolume(v);
    return false;
  });
}

}  // namespace engine
