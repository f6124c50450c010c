// The names of the 32 object layers, as project.json gives them, and layer masks built from names.
// The project settings loader fills the table at start-up; physics queries and game code read it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/data/LayerMask.h"

namespace engine {

class Layers {
 public:
  static constexpr int kCount = 32;

  static void SetName(int layer, std::string name);
  // Empty for a layer without a name or out of range.
  static const std::string& Name(int layer);
  // -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // Unknown names are skipped with a warning.
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
  static LayerMask All() { return {0xFFFFFFFFu}; }
  // Layer 0 "Default", the others unnamed.
  static void Reset();
};

}  // namespace engine
