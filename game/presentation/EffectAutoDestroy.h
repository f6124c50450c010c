// Removes a one-shot effect object (an explosion) once it has nothing left to show or play: every
// particle system in it has stopped and lost its last particle, no audio source on it plays and no
// time buff on it still holds slow motion. Without it every blast left an empty object behind.
#pragma once

#include "engine/core/Component.h"

class EffectAutoDestroy : public engine::Component {
 public:
  void OnFrame() override;

 private:
  bool Finished() const;
  bool firstFrame_ = true;
};
