/*
 * Stands in for the SDL2 functions the engine calls, so that the program starts without the
 * library and opens it on demand. Load opens it at most once and keeps the outcome in file-level
 * state. Each extern "C" function has SDL's own name and signature and passes its arguments to the
 * real function, whose address Symbol finds through the handle that Load stored. A successful Load
 * must therefore come before any forwarder that does not load for itself.
 */
#include "engine/platform/SdlLibrary.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine::sdl {
namespace {
constexpr const char* kSoname = "libSDL2-2.0.so.0";
void* library = nullptr;
std::string loadError;
// Set on the first attempt, whatever its result, so a failed load is remembered as well and later
// calls don't search the disk again.
bool tried = false;
}  // namespace

void* LoadLibrary(const char* soname, std::string* error) {
  // RTLD_NOW resolves the library's undefined functions here, so a broken dependency fails as a
  // reported load error and not in the middle of a later call. RTLD_LOCAL keeps its symbols out of
  // the lookup of libraries loaded afterwards.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle && error) {
    // dlerror describes the latest failure and clears it, so it is read once, before any other dl
    // call.
    const char* why = dlerror();
    *error = std::string("cannot load ") + soname + (why ? std::string(": ") + why : std::string());
  }
  return handle;
}

void* Library() { return library; }

bool Load(std::string* error) {
  if (!tried) {
    tried = true;
    library = LoadLibrary(kSoname, &loadError);
  }
  // The reason comes from the stored text, not from a new attempt: when SDL_InitSubSystem fails
  // through Load(nullptr), a later SDL_GetError calling Load(&reason) still receives the first
  // failure's message.
  if (!library && error) *error = loadError;
  return library != nullptr;
}

void* Symbol(void* from, const char* name) {
  // Looking up through the handle finds the library's own function; a search of the global scope
  // could return the forwarder of the same name in this program, which would then call itself.
  void* address = from ? dlsym(from, name) : nullptr;
  if (!address) {
    std::fprintf(stderr, "skyrail: %s called before its library was loaded, or missing from it\n", name);
    std::abort();
  }
  return address;
}
}  // namespace engine::sdl

namespace {
// F is taken from the SDL.h declaration by the macro below, so the cast pointer has the signature
// the header gives and a wrong argument list in a forwarder does not compile.
template <class F>
F Real(const char* name) {
  return reinterpret_cast<F>(engine::sdl::Symbol(engine::sdl::library, name));
}
}  // namespace

// Each looks its function up once, at its first call.
#define SKYRAIL_SDL(name) ([] { static auto f = Real<decltype(&::name)>(#name); return f; }())

extern "C" {
// Every SDL user starts a subsystem first: the library loads there, and when it cannot, the start
// fails as a missing device does, with the loader's reason from SDL_GetError.
int SDL_InitSubSystem(Uint32 flags) {
  if (!engine::sdl::Load(nullptr)) return -1;
  return SKYRAIL_SDL(SDL_InitSubSystem)(flags);
}
void SDL_QuitSubSystem(Uint32 flags) { SKYRAIL_SDL(SDL_QuitSubSystem)(flags); }
const char* SDL_GetError(void) {
  // Static because the caller gets a bare pointer into it, which has to outlive this call; the
  // next failing call assigns the text again.
  static std::string reason;
  if (!engine::sdl::Load(&reason)) return reason.c_str();
  return SKYRAIL_SDL(SDL_GetError)();
}
// Asked before any subsystem starts (the window's display check): it loads the library too, and
// without one names no platform, so that the start goes on to fail with the loader's reason.
const char* SDL_GetPlatform(void) {
  if (!engine::sdl::Load(nullptr)) return "Unknown";
  return SKYRAIL_SDL(SDL_GetPlatform)();
}
// Neither this forwarder nor those below call Load, so reaching one before a successful load ends
// the process in Symbol.
const char* SDL_GetCurrentVideoDriver(void) { return SKYRAIL_SDL(SDL_GetCurrentVideoDriver)(); }
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  return SKYRAIL_SDL(SDL_CreateWindow)(title, x, y, w, h, flags);
}
void SDL_DestroyWindow(SDL_Window* window) { SKYRAIL_SDL(SDL_DestroyWindow)(window); }
void SDL_HideWindow(SDL_Window* window) { SKYRAIL_SDL(SDL_HideWindow)(window); }
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) { SKYRAIL_SDL(SDL_GetWindowSize)(window, w, h); }
int SDL_GetWindowDisplayIndex(SDL_Window* window) { return SKYRAIL_SDL(SDL_GetWindowDisplayIndex)(window); }
int SDL_GetCurrentDisplayMode(int display, SDL_DisplayMode* mode) {
  return SKYRAIL_SDL(SDL_GetCurrentDisplayMode)(display, mode);
}
int SDL_GetDesktopDisplayMode(int display, SDL_DisplayMode* mode) {
  return SKYRAIL_SDL(SDL_GetDesktopDisplayMode)(display, mode);
}
int SDL_GetDisplayDPI(int display, float* ddpi, float* hdpi, float* vdpi) {
  return SKYRAIL_SDL(SDL_GetDisplayDPI)(display, ddpi, hdpi, vdpi);
}
SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) { return SKYRAIL_SDL(SDL_GL_CreateContext)(window); }
void SDL_GL_DeleteContext(SDL_GLContext context) { SKYRAIL_SDL(SDL_GL_DeleteContext)(context); }
void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) { SKYRAIL_SDL(SDL_GL_GetDrawableSize)(window, w, h); }
int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
  return SKYRAIL_SDL(SDL_GL_MakeCurrent)(window, context);
}
int SDL_GL_SetAttribute(SDL_GLattr attr, int value) { return SKYRAIL_SDL(SDL_GL_SetAttribute)(attr, value); }
int SDL_GL_SetSwapInterval(int interval) { return SKYRAIL_SDL(SDL_GL_SetSwapInterval)(interval); }
void SDL_GL_SwapWindow(SDL_Window* window) { SKYRAIL_SDL(SDL_GL_SwapWindow)(window); }
int SDL_PollEvent(SDL_Event* event) { return SKYRAIL_SDL(SDL_PollEvent)(event); }
int SDL_WaitEventTimeout(SDL_Event* event, int timeout) { return SKYRAIL_SDL(SDL_WaitEventTimeout)(event, timeout); }
void SDL_StartTextInput(void) { SKYRAIL_SDL(SDL_StartTextInput)(); }
void SDL_StopTextInput(void) { SKYRAIL_SDL(SDL_StopTextInput)(); }
SDL_bool SDL_IsGameController(int index) { return SKYRAIL_SDL(SDL_IsGameController)(index); }
SDL_GameController* SDL_GameControllerOpen(int index) { return SKYRAIL_SDL(SDL_GameControllerOpen)(index); }
void SDL_GameControllerClose(SDL_GameController* pad) { SKYRAIL_SDL(SDL_GameControllerClose)(pad); }
const char* SDL_GameControllerName(SDL_GameController* pad) { return SKYRAIL_SDL(SDL_GameControllerName)(pad); }
SDL_Joystick* SDL_GameControllerGetJoystick(SDL_GameController* pad) {
  return SKYRAIL_SDL(SDL_GameControllerGetJoystick)(pad);
}
SDL_JoystickID SDL_JoystickInstanceID(SDL_Joystick* joystick) { return SKYRAIL_SDL(SDL_JoystickInstanceID)(joystick); }
int SDL_BuildAudioCVT(SDL_AudioCVT* cvt, SDL_AudioFormat srcFormat, Uint8 srcChannels, int srcRate,
                      SDL_AudioFormat dstFormat, Uint8 dstChannels, int dstRate) {
  return SKYRAIL_SDL(SDL_BuildAudioCVT)(cvt, srcFormat, srcChannels, srcRate, dstFormat, dstChannels, dstRate);
}
int SDL_ConvertAudio(SDL_AudioCVT* cvt) { return SKYRAIL_SDL(SDL_ConvertAudio)(cvt); }
}
