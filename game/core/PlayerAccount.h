// The player's persistent settings: money, the ad and render-scale switches and two input tunings.
// The float defaults come from the configuration, so the game manager must have published it.
#pragma once

#include <memory>

#include "game/core/BasePlayerAccount.h"

class PlayerAccount : public BasePlayerAccount {
 public:
  // The ranges the stored values read within (docs/DATA.md "Limits"); the joystick threshold is 0 to 1.
  static constexpr int kMinMoney = 0;
  static constexpr float kMinJoystickScale = 0.25f;
  static constexpr float kMaxJoystickScale = 4.0f;

  StoredBoolValue& IsEnabledRenderScale();
  StoredBoolValue& IsEnabledAds();
  StoredIntValue& Money();
  StoredFloatValue& JoystickScaleMult();
  StoredFloatValue& JoystickDistanceToShootThreshold();

  void OnCreate() override;

 private:
  // Built at wake-up, or at the first access when another component asks earlier.
  void Build();

  std::unique_ptr<StoredBoolValue> isEnabledRenderScale_;
  std::unique_ptr<StoredBoolValue> isEnabledAds_;
  std::unique_ptr<StoredIntValue> money_;
  std::unique_ptr<StoredFloatValue> joystickScaleMult_;
  std::unique_ptr<StoredFloatValue> joystickDistanceToShootThreshold_;
};
