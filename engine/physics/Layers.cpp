/*
 * Keeps one table of layer names for the whole program, in which a layer's index is also its bit
 * number in a LayerMask.
 */
#include "engine/physics/Layers.h"

#include <array>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::array<std::string, Layers::kCount>& Names() {
  // Built on first use, so it is ready even for a call made during static initialization.
  static std::array<std::string, Layers::kCount> names = [] {
    std::array<std::string, Layers::kCount> n;
    n[0] = "Default";
    return n;
  }();
  return names;
}
const std::string kNoName;
}  // namespace

void Layers::SetName(int layer, std::string name) {
  if (layer < 0 || layer >= kCount) {
    LogWarning("layer index " + std::to_string(layer) + " is outside 0 to 31");
    return;
  }
  Names()[static_cast<size_t>(layer)] = std::move(name);
}

const std::string& Layers::Name(int layer) {
  return layer >= 0 && layer < kCount ? Names()[static_cast<size_t>(layer)] : kNoName;
}

int Layers::NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  // When two layers share a name, the lower index wins.
  for (int i = 0; i < kCount; ++i)
    if (Names()[static_cast<size_t>(i)] == name) return i;
  return -1;
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
  LayerMask mask;
  for (std::string_view n : names) {
    int layer = NameToLayer(n);
    if (layer < 0) {
      LogWarning("no layer named '" + std::string(n) + "'");
      continue;
    }
    // Layers 0 and 3 give 1 | 8, a mask of 9.
    mask.value |= 1u << layer;
  }
  return mask;
}

void Layers::Reset() {
  for (auto& n : Names()) n.clear();
  Names()[0] = "Default";
}

}  // namespace engine
