// Owned polymorphic objects: a std::unique_ptr<Base> field whose value is any registered type
// derived from Base, written in data as {"type": "JumpState", ...fields} (null: empty). Works in
// lists and maps, e.g. std::map<PlayerStateKind, std::unique_ptr<PlayerState>>.
#pragma once

#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/core/FieldVisitor.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

struct OwnedObjectSlot {
  void* field = nullptr;
  const TypeInfo* baseType = nullptr;
  // The value as void* of its most-derived type, and that type's registration (null when empty).
  void* (*get)(const void* field) = nullptr;
  const TypeInfo* (*dynamicType)(const void* field) = nullptr;
  // Takes ownership of `asBase` (a Base*, or null to empty the field).
  void (*reset)(void* field, void* asBase) = nullptr;

  // Reads and writes {"type": ..., fields}; reading keeps the value when the type stays the same.
  static void Structure(FieldVisitor& v, std::string_view name, OwnedObjectSlot& slot);
};

template <class B>
struct FieldTraits<std::unique_ptr<B>> {
  static_assert(std::is_polymorphic_v<B>, "owned objects in data need a virtual destructor in their base");
  static void Visit(FieldVisitor& v, std::string_view name, std::unique_ptr<B>& value) {
    OwnedObjectSlot slot;
    slot.field = &value;
    slot.baseType = RegisteredTypeOf<B>();
    slot.get = [](const void* f) -> void* {
      B* p = static_cast<const std::unique_ptr<B>*>(f)->get();
      return p ? dynamic_cast<void*>(p) : nullptr;
    };
    slot.dynamicType = [](const void* f) -> const TypeInfo* {
      B* p = static_cast<const std::unique_ptr<B>*>(f)->get();
      return p ? TypeRegistry::Instance().Find(typeid(*p)) : nullptr;
    };
    slot.reset = [](void* f, void* asBase) { static_cast<std::unique_ptr<B>*>(f)->reset(static_cast<B*>(asBase)); };
    v.VisitCustom(name, CustomField::Of<&OwnedObjectSlot::Structure>(slot, "OwnedObject"));
  }
};

}  // namespace engine
