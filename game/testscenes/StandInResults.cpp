/*
 * Subscribes to the level-end interface event on creation and answers it: a win plays a sound and
 * pays out through the progress manager, a loss loads the configured scene.
 */
#include "game/testscenes/StandInResults.h"

#include "engine/data/RefField.h"
#include "engine/data/SceneManager.h"
#include "game/core/AudioPlayer.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"

void StandInResults::Visit(engine::FieldVisitor& v) { v.Field("scene", scene); }

void StandInResults::OnCreate() {
  if (::StageManager* stage = GameManager::StageManager())
    stage->OnLevelEndUIEvent.AddListener(this, &StandInResults::OnLevelEndUI);
}

void StandInResults::OnLevelEndUI(bool win) {
  if (win) {
    if (AudioPlayer* sound = GameManager::audioPlayer()) sound->Play("sounds/coin");
    // Without a current level the reward is 0, but the progress manager is still called, so the
    // win takes the same path.
    const Level* current = GameManager::level();
    if (::StageProgressManager* progress = GameManager::StageProgressManager())
      progress->UpdateMoneyOnLevelWin(current ? current->money : 0);
  } else if (engine::SceneManager* scenes = engine::SceneManager::Current()) {
    scenes->LoadSceneAsync(scene);
  }
}
