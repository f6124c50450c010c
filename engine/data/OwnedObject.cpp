/*
 * Reads and writes one polymorphic owned value as an object holding a type name followed by that
 * type's own fields. Writing takes the name from the value's registration. Reading looks the name
 * up, checks it against the slot's base, replaces the value when the type differs, then visits its
 * fields. Owned values nested inside re-enter the same function through that visit.
 */
#include "engine/data/OwnedObject.h"

#include <string>

namespace engine {
namespace {
// An owned type may own one of its own kind (a state with a sub-state), so only the data bounds
// the nesting; each level is a C++ call.
constexpr int kMaxNesting = 64;
int nesting = 0;
// Counts down on every return path, so an error at one level leaves the count right for siblings
// visited next.
struct Nest {
  Nest() { ++nesting; }
  ~Nest() { --nesting; }
};
}  // namespace

void OwnedObjectSlot::Structure(FieldVisitor& v, std::string_view name, OwnedObjectSlot& slot) {
  Nest nest;
  if (nesting > kMaxNesting) {
    v.ReportError(name, "owned objects nested more than " + std::to_string(kMaxNesting) + " deep");
    return;
  }
  const TypeInfo* current = slot.dynamicType(slot.field);
  if (!v.IsReading()) {
    void* self = slot.get(slot.field);
    if (!self || !current || !v.BeginObject(name)) return;
    std::string typeName = current->name;
    v.VisitString("type", typeName);
    if (current->visit) current->visit(self, v);
    v.EndObject();
    return;
  }
  if (!v.BeginObject(name)) return;
  std::string typeName = current ? current->name : std::string();
  v.VisitString("type", typeName);
  const TypeInfo* type = typeName.empty() ? nullptr : TypeRegistry::Instance().Find(typeName);
  const char* baseName = slot.baseType ? slot.baseType->name.c_str() : "registered type";
  if (typeName.empty()) {
    v.ReportError("type", std::string("missing \"type\" (a ") + baseName + ")");
  } else if (!type) {
    v.ReportError("type", "unknown type '" + typeName + "'");
  } else if (!slot.baseType || !type->IsA(*slot.baseType)) {
    v.ReportError("type", "'" + typeName + "' is not a " + baseName);
  } else {
    if (type != current) {
      // Must be a pointer to the base, not to the most-derived object: the slot's reset casts it
      // straight back to Base*.
      void* made = type->CreateAs(*slot.baseType);
      if (!made) {
        v.ReportError("type", "'" + typeName + "' cannot be made from data (abstract or no default constructor)");
        v.EndObject();
        return;
      }
      slot.reset(slot.field, made);
    }
    if (type->visit) type->visit(slot.get(slot.field), v);
  }
  v.EndObject();
}

}  // namespace engine
