/*
 * Fills the base menu with the level and account fields and handles its three buttons. OnCreate
 * finds the account, sizes the panel, registers the fields and then shows their values; without an
 * account it registers nothing. Start saves the fields before loading the game scene, reset
 * refreshes them afterwards, and the log button reports in the status label.
 */
#include "game/devtools/UCheatMenu.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/SceneManager.h"
#include "engine/ui/Label.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerAccount.h"
#include "game/devtools/LogManager.h"
#include "game/devtools/MailSettings.h"
#include "game/devtools/UDarkModeToggle.h"

void UCheatMenu::Visit(engine::FieldVisitor& v) {
  UBaseCheatMenu::Visit(v);
  v.Field("playerAccount", playerAccount);
}

void UCheatMenu::OnCreate() {
  if (!playerAccount) playerAccount.Reset(GameManager::PlayerAccount());
  PlayerAccount* account = playerAccount.Get();
  if (!account) {
    engine::LogError("UCheatMenu: no player account in the scene");
    return;
  }
  // The closures outlive this call, so they hold the Ref and test it on each use. The raw pointer
  // serves only to read the limits during registration.
  engine::Ref<PlayerAccount> a = playerAccount;
  // Matches the six registrations below and has to come before them. Six is within the base count,
  // so the height stays 1350; past nine fields the number must follow.
  UpdateContentPanel(6);
  // Shown from 1; the counter keeps levels won so far, so the level entered is stored less one.
  RegisterIntParameter(
      "Target Level:",
      [] {
        // The counter may sit at the int limit; the number shown stays there rather than wrapping.
        return GameManager::currentLevel == std::numeric_limits<int>::max() ? GameManager::currentLevel
                                                                           : GameManager::currentLevel + 1;
      },
      [](int v) { GameManager::currentLevel = v - 1; }, 1, std::numeric_limits<int>::max());
  RegisterBoolParameter(
      "Render Scale:", [a] { return a ? a->IsEnabledRenderScale().GetValue() : true; },
      [a](bool v) { if (a) a->IsEnabledRenderScale().SetValue(v); });
  RegisterBoolParameter(
      "Is Enabled Ads:", [a] { return a ? a->IsEnabledAds().GetValue() : true; },
      [a](bool v) { if (a) a->IsEnabledAds().SetValue(v); });
  // The limits are copied into the check now, so a value outside them is refused by name before
  // the setter sees it.
  RegisterIntParameter(
      "Money:", [a] { return a ? a->Money().GetValue() : 0; }, [a](int v) { if (a) a->Money().SetValue(v); },
      account->Money().min, account->Money().max);
  RegisterFloatParameter(
      "Joystick Scale Mult:", [a] { return a ? a->JoystickScaleMult().GetValue() : 1.0f; },
      [a](float v) { if (a) a->JoystickScaleMult().SetValue(v); }, account->JoystickScaleMult().min,
      account->JoystickScaleMult().max);
  RegisterFloatParameter(
      "Joystick Threshold:", [a] { return a ? a->JoystickDistanceToShootThreshold().GetValue() : 0.0f; },
      [a](float v) { if (a) a->JoystickDistanceToShootThreshold().SetValue(v); },
      account->JoystickDistanceToShootThreshold().min, account->JoystickDistanceToShootThreshold().max);
  // Has to follow the registrations: it runs only the update closures stored so far.
  UpdateUI();
}

void UCheatMenu::OnResetAllButtonClick() {
  PlayerAccount* account = playerAccount.Get();
  if (!account) return;
  // Read before ResetAll and written back after it, so the reset cannot change the mode. The had
  // flag keeps a key that was absent from being created with the fallback 1.
  const bool had = engine::PreferenceStore::HasKey(UDarkModeToggle::kKey);
  const int dark = engine::PreferenceStore::GetInt(UDarkModeToggle::kKey, 1);
  account->ResetAll();
  if (had) engine::PreferenceStore::SetInt(UDarkModeToggle::kKey, dark);
  engine::trace::Write("event", "UCheatMenu.OnResetAllButtonClick");
  // Without this the fields would still show the old values, and the next save would write them
  // back.
  UpdateUI();
}

void UCheatMenu::OnStartButtonClick() {
  if (!SaveValues()) return;
  // Cleared only after a successful save, so a refused one leaves the checkpoint progress alone.
  GameManager::checkpointSavedPos = engine::Vector3{};
  GameManager::filledCheckpointNumber = 0;
  engine::trace::Write("event", "UCheatMenu.OnStartButtonClick",
                       engine::trace::Args().Add(GameManager::currentLevel));
  if (engine::SceneManager* scenes = engine::SceneManager::Current()) scenes->LoadScene("MainScene");
}

void UCheatMenu::OnSendLogButtonClick() {
  devtools::MailSettings settings;
  std::string error;
  bool sent = false;
  // The path follows the stored currentLevel, not a level typed but not yet saved.
  const std::string file = LogManager::LogFilePath();
  if (!devtools::MailSettings::Load(devtools::MailSettings::DefaultPath(), settings, &error)) {
    engine::LogError("Cheat menu: log not sent: " + error);
  } else {
    // The text after the last slash. With no slash, npos + 1 wraps to 0 and the whole path is
    // kept.
    const std::string name = file.substr(file.find_last_of('/') + 1);
    sent = LogManager::sendMail(settings, settings.to, "Skyrail log " + name,
                                "The log of " + name + " is attached.", file, &error);
  }
  engine::trace::Write("event", "UCheatMenu.OnSendLogButtonClick", engine::trace::Args().Add(sent));
  if (engine::Label* status = statusLabel.Get()) {
    status->SetText(sent ? "Log sent" : "Log not sent: " + error);
  }
}
