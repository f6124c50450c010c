// Whether a read names the reference `name` ({"ref": ...}); an instance's override finds the field
// set by its template already and need not name it again.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/FieldVisitor.h"

inline bool NamesRef(engine::FieldVisitor& v, std::string_view name) {
  std::string ref;
  std::string component;
  if (v.BeginObject(name)) {
    v.VisitString("ref", ref);
    v.VisitString("component", component);
    v.EndObject();
  }
  return !ref.empty();
}
