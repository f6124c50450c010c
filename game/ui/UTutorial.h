// The two tutorial overlays for new or struggling players (the first level, or two losses since
// the last win): tap-to-jump pauses the game shortly after a jump zone is entered until the next
// tap; drag-to-shoot shows for a while when a react zone is entered, and on the attempt's first
// flight (the first level has no enemies, and its flights are where the beam is first wanted)
// until a while after the finger goes down, or the flight ends.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/settings/TutorialSettings.h"

namespace engine {
class SceneObject;
}
class StageManager;

class UTutorial : public engine::Component {
 public:
  using TutorialSettings = GameSettings::TutorialSettings;

  engine::Ref<::StageManager> stageManager;
  TutorialSettings settings;
  engine::Ref<engine::SceneObject> rootTapToJumpObj;
  engine::Ref<engine::SceneObject> rootDragToShootObj;

  void OnEnterJumpZone();
  void OnTapDown();
  // The targets of the delayed calls "ActivateJumpTutorial" and "DisableRootObjDelayed".
  void ActivateJumpTutorial();
  void OnEnterReactZone();
  void DisableRootObjDelayed();
  void OnJumpStarted(bool isStarted);
  void OnFlightTap();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;

 private:
  static bool IsActive();
  bool jumpPaused_ = false;  // the tap-to-jump overlay paused the game; the next tap resumes it
  bool flightHint_ = false;  // the drag-to-shoot overlay shows for this attempt's first flight
  bool flown_ = false;       // the attempt has had its first flight
};
