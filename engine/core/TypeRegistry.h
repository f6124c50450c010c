// The type registry: every component, settings block and configuration asset type registers its
// name, base, factory and the methods it exposes by name (for scene bindings, animation events and
// delayed calls by name). Data loading finds types here.
#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class Component;
class FieldVisitor;
class RefTarget;
struct ComponentTraits;

// The one argument a method bound from data may take.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;

struct ExposedMethod {
  std::string name;
  // The kind of argument it takes: index into MethodArg (0 = none).
  size_t argKind = 0;
  std::function<void(void* self, const MethodArg& arg)> call;
};

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  bool isComponent = false;
  // Components: a fresh instance and its traits (hooks, wake order).
  std::function<std::unique_ptr<Component>()> createComponent;
  uint32_t hooks = 0;
  int wakeOrder = 0;
  // Any registered type: lists its fields on an instance (void* is the most-derived type).
  std::function<void(void* self, FieldVisitor& v)> visit;
  std::vector<ExposedMethod> methods;
  // Casts a Component* of this type to void* of the most-derived type.
  std::function<void*(Component*)> fromComponent;

  // Types that are not components (settings blocks, owned state objects, configuration assets):
  // a fresh instance as void* of this type, and its deletion. Null for abstract types.
  std::function<void*()> create;
  std::function<void(void*)> destroy;
  // This type's pointer cast to its registered base, so an instance can be handed out as any base.
  std::function<void*(void*)> toBase;
  // The instance seen as a handle target (assets), or null when the type is not one.
  std::function<RefTarget*(void*)> asRefTarget;
  const std::type_info* cppType = nullptr;

  bool IsA(const TypeInfo& other) const;
  // A fresh instance cast to `target` (this type or one of its bases); null when the type cannot be
  // made or is not a `target`.
  void* CreateAs(const TypeInfo& target) const;
  // `self` (this type) cast to one of its bases; null when `target` is not a base.
  void* CastTo(void* self, const TypeInfo& target) const;
  // Searches this type, then its bases.
  const ExposedMethod* FindMethod(std::string_view method) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& Instance();
  // A new entry; null when the name is taken (the caller reports it).
  TypeInfo* Add(std::string name);
  const TypeInfo* Find(std::string_view name) const;
  // The registered type of a C++ type (the dynamic type of a polymorphic object: typeid(*p)).
  const TypeInfo* Find(const std::type_info& type) const;
  void SetCppType(TypeInfo& info, const std::type_info& type);
  std::vector<const TypeInfo*> All() const;

 private:
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::type_index, TypeInfo*> byCppType_;
};

template <class T>
const TypeInfo*& TypeSlotOf() {
  static const TypeInfo* slot = nullptr;
  return slot;
}
template <class T>
const TypeInfo* RegisteredTypeOf() {
  return TypeSlotOf<T>();
}

}  // namespace engine
