// Opens the developer scene. Debug builds only: in a release build the button removes its object,
// so players never see it (the scene itself stays reachable with --scene CheatScene).
#pragma once

#include "engine/core/Component.h"

class UOpenCheatMenuButton : public engine::Component {
 public:
  void OnCheatMenuButtonClick();
  void OnCreate() override;
};
