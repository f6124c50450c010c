// Registers the audio module's component types with the type registry, so scenes and templates
// can create them by name and list their fields.
#pragma once

namespace engine {

// Safe to call more than once.
void RegisterAudioTypes();

}  // namespace engine
