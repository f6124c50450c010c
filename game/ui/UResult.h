// The base of the two result screens: its first child is the screen's content, shown when the
// level-end interface event opens the screen.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}
class StageManager;

class UResult : public engine::Component {
 public:
  engine::Ref<::StageManager> stageManager;
  engine::Ref<engine::SceneObject> resultRootObj;

  virtual void OnLevelEnd(bool isVictory) = 0;

  void OnCreate() override;
  void OnFirstFrame() override;

 protected:
  // Asks for an interstitial with this screen as the requester; never blocks.
  void AttemptInterstitial();
  // The loading screen, then the play scene again (same counter: the loss is counted already).
  static void ReloadMainScene();
};
