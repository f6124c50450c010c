/*
 * Creates the player's five stored values in one pass and hands out references to them. Every
 * accessor runs the same build first, so a component that asks before this one wakes still gets a
 * value. The account owns the values, so a reference is good only while the component exists.
 */
#include "game/core/PlayerAccount.h"

#include "game/core/Counters.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"

void PlayerAccount::OnCreate() { Build(); }

void PlayerAccount::Build() {
  // Stands for all five, which are built together: later calls stop here, so references handed out
  // earlier stay valid.
  if (money_) return;
  const GameConfig* config = GameManager::GameConfig();
  const GameConfig defaults;
  // The fallback is a local, so this pointer must not be kept beyond the call.
  if (!config) config = &defaults;
  isEnabledRenderScale_ = std::make_unique<StoredBoolValue>("IsEnabledRenderScale", true);
  isEnabledAds_ = std::make_unique<StoredBoolValue>("IsEnabledAds", true);
  money_ = std::make_unique<StoredIntValue>("Money", 0, kMinMoney, Counters::kMax);
  joystickScaleMult_ = std::make_unique<StoredFloatValue>("JoystickScaleMult", config->joystickScaleMult,
                                                          kMinJoystickScale, kMaxJoystickScale);
  // The joystick's pull is 0 to 1: a threshold above 1 is never reached and the hero never fires.
  joystickDistanceToShootThreshold_ = std::make_unique<StoredFloatValue>(
      "JoystickDistanceToShootThreshold", config->playerSettings.joystickDistanceToShootThreshold, 0.0f, 1.0f);
}

BasePlayerAccount::StoredBoolValue& PlayerAccount::IsEnabledRenderScale() {
  Build();
  return *isEnabledRenderScale_;
}
BasePlayerAccount::StoredBoolValue& PlayerAccount::IsEnabledAds() {
  Build();
  return *isEnabledAds_;
}
BasePlayerAccount::StoredIntValue& PlayerAccount::Money() {
  Build();
  return *money_;
}
BasePlayerAccount::StoredFloatValue& PlayerAccount::JoystickScaleMult() {
  Build();
  return *joystickScaleMult_;
}
BasePlayerAccount::StoredFloatValue& PlayerAccount::JoystickDistanceToShootThreshold() {
  Build();
  return *joystickDistanceToShootThreshold_;
}
