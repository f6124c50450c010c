// The root of the in-level interface: it goes away as a whole when a result screen opens.
#pragma once

#include "engine/core/Component.h"

class UInGame : public engine::Component {
 public:
  void OnLevelEnd(bool isVictory);

  void OnFirstFrame() override;
};
