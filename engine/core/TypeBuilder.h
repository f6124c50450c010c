// Registering a type: TypeBuilder<Player>("Player").Base<Component>().Expose("Land", &Player::Land);
// Registration is explicit (each module has a Register…Types function), so nothing depends on
// static initialisers surviving the linker.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

template <class T>
concept HasVisit = requires(T& t, FieldVisitor& v) { t.Visit(v); };

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(std::string name) : info_(TypeRegistry::Instance().Add(std::move(name))) {
    TypeSlotOf<T>() = &info_;
    if constexpr (std::is_base_of_v<Component, T>) {
      info_.isComponent = true;
      if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info_.createComponent = [] { return std::unique_ptr<Component>(new T()); };
      info_.hooks = HooksOf<T>();
      info_.wakeOrder = T::WakeOrder;
      info_.fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
    }
    if constexpr (HasVisit<T>) info_.visit = [](void* self, FieldVisitor& v) { static_cast<T*>(self)->Visit(v); };
    TypeRegistry::Instance().SetCppType(info_, typeid(T));
    if constexpr (!std::is_base_of_v<Component, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      info_.create = []() -> void* { return new T(); };
      info_.destroy = [](void* p) { delete static_cast<T*>(p); };
    }
    if constexpr (std::is_base_of_v<RefTarget, T>)
      info_.asRefTarget = [](void* p) -> RefTarget* { return static_cast<T*>(p); };
  }

  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.base = RegisteredTypeOf<B>();
    info_.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    return *this;
  }

  template <class C>
    requires std::is_base_of_v<C, T>
  TypeBuilder& Expose(std::string name, void (C::*method)()) {
    info_.methods.push_back({std::move(name), 0, [method](void* self, const MethodArg&) {
                               (static_cast<T*>(self)->*method)();
                             }});
    return *this;
  }
  template <class C, class A>
    requires std::is_base_of_v<C, T>
  TypeBuilder& Expose(std::string name, void (C::*method)(A)) {
    using V = std::remove_cvref_t<A>;
    constexpr size_t kind = std::is_same_v<V, bool>          ? 1
                            : std::is_same_v<V, int>         ? 2
                            : std::is_same_v<V, float>       ? 3
                            : std::is_same_v<V, std::string> ? 4
                                                             : 99;
    static_assert(kind != 99, "exposed methods take no argument, or one bool, int, float or string");
    info_.methods.push_back({std::move(name), kind, [method](void* self, const MethodArg& arg) {
                               V value{};
                               if (auto* p = std::get_if<V>(&arg)) value = *p;
                               (static_cast<T*>(self)->*method)(value);
                             }});
    return *this;
  }

  TypeInfo& Info() { return info_; }

 private:
  TypeInfo& info_;
};

}  // namespace engine
