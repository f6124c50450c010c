// The loader scene's one job: keep the outside-SDK root alive across loads and open the play scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class LoadSDKScene : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> sdkRoot;

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
};
