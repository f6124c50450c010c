// The window library (SDL2) is loaded when a window or the sound device first needs it, not at
// every start: linked, it and what it pulls in (X11, Wayland, ...) cost a headless or offscreen run
// milliseconds of loading for nothing. SdlLibrary.cpp defines the library's functions that the
// engine calls, each forwarding to the loaded library; a call of one not listed there fails to link.
#pragma once

#include <string>

namespace engine::sdl {

// Loads the library once; false with the loader's reason when it is not there. Callers ask before
// their first SDL call (the window backend's start, the sound device).
bool Load(std::string* error);
// The loaded library (null before a successful Load).
void* Library();
// The address of `name` in a library loaded by Load (or LoadLibrary); a name that is not there, or
// a call before a successful load, is a programming error and ends the process with a message.
void* Symbol(void* library, const char* name);
// dlopen with the reason; the library stays loaded for the rest of the run.
void* LoadLibrary(const char* soname, std::string* error);

}  // namespace engine::sdl
