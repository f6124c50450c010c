// The developer scene's menu: the level to play and the account's stored settings, reset-all
// (which keeps the menu's colour mode) and start, which plays the chosen level from its beginning.
// Also mails the current level's log to the address in mail.json.
#pragma once

#include "engine/core/Ref.h"
#include "game/devtools/UBaseCheatMenu.h"

class PlayerAccount;

class UCheatMenu : public UBaseCheatMenu {
 public:
  // The scene's own account; without one, the game manager's.
  engine::Ref<PlayerAccount> playerAccount;

  void OnResetAllButtonClick();
  // Loads "MainScene" only when every field was saved.
  void OnStartButtonClick();
  // Sends Level-<currentLevel - 1>.json; the outcome shows in the status line.
  void OnSendLogButtonClick();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
};
