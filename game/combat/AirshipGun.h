// One gun of an airship: it tracks the hero once the airship has noticed him and fires when the
// airship kills him. A gun blown off the airship is inactive and neither tracks nor fires.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/RefField.h"

class Enemy;

class AirshipGun : public engine::Component {
 public:
  engine::Ref<engine::Transform> thisGunBoneTransform;
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::SceneObject> fireFX;
  engine::TemplateRef bulletObj;

  void OnPlayerEnterReactZone(engine::Transform* targetPlayer);
  engine::Routine ProcessAiming();
  void Shot();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;

 private:
  engine::Ref<Enemy> airship_;
};
