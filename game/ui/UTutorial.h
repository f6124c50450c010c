// The two tutorial overlays for new or struggling players (the first level, or two losses since
// the last win): tap-to-jump pauses the game shortly after a jump zone is entered until the next
// tap; drag-to-shoot shows for a while when a react zone is entered.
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

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;

 private:
  static bool IsActive();
  bool jumpPaused_ = false;  // the tap-to-jump overlay paused the game; the next tap resumes it
};
