// The sound library (SDL2_mixer) is loaded when the sound device first opens, in a window: linked,
// it pulls in a player for every sound format and server (MIDI synthesis with its own dependencies
// among them), tens of libraries a headless or offscreen run would load for nothing. Here are the
// library's functions the engine calls, each forwarding to the loaded library; a call of one not
// listed fails to link, and belongs here.
#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

#include "engine/platform/SdlLibrary.h"

namespace {
void* mixer = nullptr;

template <class F>
F Real(const char* name) {
  return reinterpret_cast<F>(engine::sdl::Symbol(mixer, name));
}
}  // namespace

#define SKYRAIL_MIX(name) ([] { static auto f = Real<decltype(&::name)>(#name); return f; }())

extern "C" {
// The device opens first: the library loads there, and when it cannot, the open fails with the
// loader's reason as the error (the sound is then off, as without a device).
int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize) {
  static bool tried = false;
  static std::string reason;
  if (!tried) {
    tried = true;
    mixer = engine::sdl::LoadLibrary("libSDL2_mixer-2.0.so.0", &reason);
  }
  if (!mixer) {
    if (engine::sdl::Library()) {
      using SetError = int (*)(const char*, ...);
      reinterpret_cast<SetError>(engine::sdl::Symbol(engine::sdl::Library(), "SDL_SetError"))("%s", reason.c_str());
    }
    return -1;
  }
  return SKYRAIL_MIX(Mix_OpenAudio)(frequency, format, channels, chunksize);
}
void Mix_CloseAudio(void) { SKYRAIL_MIX(Mix_CloseAudio)(); }
int Mix_QuerySpec(int* frequency, Uint16* format, int* channels) {
  return SKYRAIL_MIX(Mix_QuerySpec)(frequency, format, channels);
}
int Mix_AllocateChannels(int count) { return SKYRAIL_MIX(Mix_AllocateChannels)(count); }
Mix_Chunk* Mix_QuickLoad_RAW(Uint8* mem, Uint32 len) { return SKYRAIL_MIX(Mix_QuickLoad_RAW)(mem, len); }
void Mix_FreeChunk(Mix_Chunk* chunk) { SKYRAIL_MIX(Mix_FreeChunk)(chunk); }
int Mix_PlayChannel(int channel, Mix_Chunk* chunk, int loops) { return SKYRAIL_MIX(Mix_PlayChannel)(channel, chunk, loops); }
int Mix_FadeInChannel(int channel, Mix_Chunk* chunk, int loops, int ms) {
  return SKYRAIL_MIX(Mix_FadeInChannel)(channel, chunk, loops, ms);
}
int Mix_FadeOutChannel(int channel, int ms) { return SKYRAIL_MIX(Mix_FadeOutChannel)(channel, ms); }
int Mix_HaltChannel(int channel) { return SKYRAIL_MIX(Mix_HaltChannel)(channel); }
void Mix_Pause(int channel) { SKYRAIL_MIX(Mix_Pause)(channel); }
void Mix_Resume(int channel) { SKYRAIL_MIX(Mix_Resume)(channel); }
int Mix_Playing(int channel) { return SKYRAIL_MIX(Mix_Playing)(channel); }
int Mix_Volume(int channel, int volume) { return SKYRAIL_MIX(Mix_Volume)(channel, volume); }
}
