/*
 * Registers the camera and timeline types once per process and exposes the methods that can be
 * reached by name. TimelineAsset is the only one registered without Component as its base.
 */
#include "engine/camera/CameraTypes.h"

#include "engine/camera/CameraBrain.h"
#include "engine/camera/PathFollower.h"
#include "engine/camera/SmoothPath.h"
#include "engine/camera/TimelineAsset.h"
#include "engine/camera/TimelinePlayer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void RegisterCameraTypes() {
  static bool registered = false;
  // A second pass would add the exposed methods again, as in RegisterAudioTypes.
  if (registered) return;
  registered = true;
  TypeBuilder<SmoothPath>("SmoothPath").Base<Component>();
  TypeBuilder<PathFollower>("PathFollower").Base<Component>();
  TypeBuilder<VirtualCamera>("VirtualCamera").Base<Component>();
  // Cut only sets a flag, which the brain's next OnLateFrame acts on.
  TypeBuilder<CameraBrain>("CameraBrain").Base<Component>().Expose("Cut", &CameraBrain::Cut);
  TypeBuilder<TimelineAsset>("TimelineAsset");
  TypeBuilder<TimelinePlayer>("TimelinePlayer")
      .Base<Component>()
      .Expose("Play", &TimelinePlayer::Play)
      .Expose("Pause", &TimelinePlayer::Pause)
      .Expose("Stop", &TimelinePlayer::Stop)
      .Expose("Evaluate", &TimelinePlayer::Evaluate);
}

}  // namespace engine
