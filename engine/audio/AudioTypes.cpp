/*
 * Describes AudioSource to the type registry once per process, with Component as its base and four
 * playback methods that take no arguments exposed under their own names.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void RegisterAudioTypes() {
  static bool registered = false;
  if (registered) return;  // registering twice would list the exposed methods twice
  registered = true;
  TypeBuilder<AudioSource>("AudioSource")
      .Base<Component>()
      .Expose("Play", &AudioSource::Play)
      .Expose("Stop", &AudioSource::Stop)
      .Expose("Pause", &AudioSource::Pause)
      .Expose("UnPause", &AudioSource::UnPause);
}

}  // namespace engine
