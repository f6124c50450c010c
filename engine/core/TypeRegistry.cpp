/*
 * Stores the registered types and answers questions about them, by name or by C++ type. The
 * TypeInfo methods climb the chain of base pointers from the derived type upwards. Each entry is
 * held by a unique_ptr, so its address stays the same while the map grows; base pointers,
 * byCppType_ and the identity tests all rely on that.
 */
#include "engine/core/TypeRegistry.h"

namespace engine {

bool TypeInfo::IsA(const TypeInfo& other) const {
  // Types are compared by address, and a type counts as its own base.
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

const ExposedMethod* TypeInfo::FindMethod(std::string_view method) const {
  // The nearest type wins, so a derived method hides a base method of the same name.
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& m : t->methods)
      if (m.name == method) return &m;
  return nullptr;
}

void* TypeInfo::CastTo(void* self, const TypeInfo& target) const {
  for (const TypeInfo* t = this; t && self; t = t->base) {
    if (t == &target) return self;
    if (!t->base || !t->toBase) return nullptr;
    // The address can change at each step, so the cast goes one base at a time.
    self = t->toBase(self);
  }
  return nullptr;
}

void* TypeInfo::CreateAs(const TypeInfo& target) const {
  if (!create || !IsA(target)) return nullptr;
  void* self = create();
  void* cast = CastTo(self, target);
  // IsA can pass while a toBase link is absent; the new instance is then deleted rather than
  // leaked.
  if (!cast && destroy) destroy(self);
  return cast;
}

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

TypeInfo* TypeRegistry::Add(std::string name) {
  // Indexing creates an empty slot for a new name, so a filled slot means the name is taken.
  auto& slot = types_[name];
  if (slot) return nullptr;
  slot = std::make_unique<TypeInfo>();
  slot->name = std::move(name);
  return slot.get();
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = types_.find(std::string(name));
  return it == types_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(const std::type_info& type) const {
  auto it = byCppType_.find(std::type_index(type));
  return it == byCppType_.end() ? nullptr : it->second;
}

void TypeRegistry::SetCppType(TypeInfo& info, const std::type_info& type) {
  info.cppType = &type;
  byCppType_[std::type_index(type)] = &info;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (auto& [name, t] : types_) out.push_back(t.get());
  return out;
}

}  // namespace engine
