// A set of the 32 layers named in project.json. In data it is a list of layer names or an integer.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/FieldVisitor.h"

namespace engine {

struct LayerMask {
  uint32_t value = 0;

  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  static LayerMask Of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
  bool operator==(const LayerMask&) const = default;

  // Visitors that do not know layer names see the plain integer.
  static void Structure(FieldVisitor& v, std::string_view name, LayerMask& mask) {
    int64_t bits = mask.value;
    v.VisitInt64(name, bits);
    if (v.IsReading()) mask.value = static_cast<uint32_t>(bits);
  }
};

template <>
struct FieldTraits<LayerMask> {
  static void Visit(FieldVisitor& v, std::string_view name, LayerMask& value) {
    v.VisitCustom(name, CustomField::Of<&LayerMask::Structure>(value, "LayerMask"));
  }
};

}  // namespace engine
