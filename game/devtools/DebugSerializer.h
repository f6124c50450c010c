// Exercises the save inspector's text format: Save writes the record under "DebugSaveData" and
// logs it, Load reads it back and logs every entry. Bound to debug controls in the data.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "game/devtools/DebugSaveData.h"

class DebugSerializer : public engine::Component {
 public:
  static constexpr const char* kKey = "DebugSaveData";

  DebugSaveData saveData;

  DebugSerializer();
  void Save();
  void Load();
};
