// A breakable block: shot down by the laser or broken by the hero's touch.
#pragma once

#include "game/combat/DamageObject.h"

class Block : public DamageObject {
 public:
  using BlockSettings = GameSettings::BlockSettings;

  BlockSettings settings;

  void OnCollisionEnter(const engine::Collision& collision) override;

 protected:
  const char* ClassName() const override { return "Block"; }
  void OnCreateDamageObject() override;
};
