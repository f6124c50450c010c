/*
 * Converts bones to names and back through the enum's entry table, so both directions follow the
 * single list in the header.
 */
#include "engine/anim/HumanBone.h"

namespace engine {

std::string_view HumanBoneName(HumanBone bone) {
  const auto& entries = EnumInfo<HumanBone>::Table().Entries();
  // Looks up by position, which needs the table in enum order; a value past the end gives an empty
  // name.
  size_t i = static_cast<size_t>(bone);
  return i < entries.size() ? std::string_view(entries[i].name) : std::string_view();
}

std::optional<HumanBone> FindHumanBone(std::string_view name) {
  if (const EnumEntry* e = EnumInfo<HumanBone>::Table().FindName(name)) return static_cast<HumanBone>(e->value);
  return std::nullopt;
}

}  // namespace engine
