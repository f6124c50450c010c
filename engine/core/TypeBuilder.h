// Registering a type: TypeBuilder<Player>("Player").Base<Component>().Expose("Land", &Player::Land);
// Registration is explicit (each module has a Register…Types function), so nothing depends on
// static initialisers surviving the linker. Registering a name twice, or naming a base that is not
// registered, is a programmer error: the first registration stands and the second goes nowhere.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Check.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// Describes a C++ type to the registry at run time: the constructor claims the name, and Build
// works out from T at compile time which factories, casts and hooks the entry can have. Base and
// Expose then write to that same entry through info_ and return the builder, so calls chain. The
// stored functions take a void* and cast it straight back to T, so a caller must hand them a
// pointer that really is a T. A base has to be registered before a derived type names it, because
// its slot is read at once.
template <class T>
concept HasVisit = requires(T& t, FieldVisitor& v) { t.Visit(v); };

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(std::string name) {
    // The name is passed by copy, so it is still whole for the message and the scratch entry
    // below.
    TypeInfo* added = TypeRegistry::Instance().Add(name);
    if (!SKYRAIL_CHECK(added, "type '" + name + "' is registered already")) {
      // A refused builder gets a private entry, so the chained Base and Expose calls still have
      // something to write to; it is freed with the builder.
      scratch_ = std::make_unique<TypeInfo>();
      scratch_->name = std::move(name);
      Build(*scratch_);
      return;
    }
    Build(*added);
    // Reached only by an accepted entry, so a refused registration cannot become what
    // RegisteredTypeOf<T> returns.
    TypeSlotOf<T>() = added;
    TypeRegistry::Instance().SetCppType(*added, typeid(T));
  }

  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    // Component is the root every component type stops at; it is not registered itself.
    if constexpr (!std::is_same_v<B, Component>) {
      const TypeInfo* base = RegisteredTypeOf<B>();
      SKYRAIL_CHECK_OR_RETURN(base, "type '" + info_->name + "' names a base that is not registered", *this);
      info_->base = base;
    }
    // The void* goes back to T* before it becomes B*: with several bases, B may lie at an offset
    // inside T, and a direct cast would miss it.
    info_->toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    return *this;
  }

  template <class C>
    requires std::is_base_of_v<C, T>
  TypeBuilder& Expose(std::string name, void (C::*method)()) {
    // Built before name is moved from on the next line, and captured by value because the entry
    // outlives the builder.
    std::string where = info_->name + "." + name;
    info_->methods.push_back({std::move(name), 0, [method, where](void* self, const MethodArg& arg) {
                                SKYRAIL_CHECK_OR_RETURN(arg.index() == 0, "'" + where + "' takes no argument");
                                (static_cast<T*>(self)->*method)();
                              }});
    return *this;
  }
  template <class C, class A>
    requires std::is_base_of_v<C, T>
  TypeBuilder& Expose(std::string name, void (C::*method)(A)) {
    using V = std::remove_cvref_t<A>;
    // Each number is the position of V in MethodArg. A parameter of const std::string& reduces to
    // std::string and gives 4; 99 only exists to trip the assertion below.
    constexpr size_t kind = std::is_same_v<V, bool>          ? 1
                            : std::is_same_v<V, int>         ? 2
                            : std::is_same_v<V, float>       ? 3
                            : std::is_same_v<V, std::string> ? 4
                                                             : 99;
    static_assert(kind != 99, "exposed methods take no argument, or one bool, int, float or string");
    std::string where = info_->name + "." + name;
    info_->methods.push_back({std::move(name), kind, [method, where](void* self, const MethodArg& arg) {
                                // The match is exact, with no conversion: an int 3 passed to a
                                // method taking float yields null here and the call is refused.
                                const V* value = std::get_if<V>(&arg);
                                SKYRAIL_CHECK_OR_RETURN(value, "'" + where + "' called with an argument it does not take");
                                V copy = *value;  // the method may take it by non-const reference
                                (static_cast<T*>(self)->*method)(copy);
                              }});
    return *this;
  }

  TypeInfo& Info() { return *info_; }

 private:
  void Build(TypeInfo& info) {
    // Set first, since everything after it in Build writes through info_.
    info_ = &info;
    if constexpr (std::is_base_of_v<Component, T>) {
      info_->isComponent = true;
      // An abstract T, or one without a default constructor, leaves createComponent empty but can
      // still be registered and serve as a base.
      if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info_->createComponent = [] { return std::unique_ptr<Component>(new T()); };
      info_->hooks = HooksOf<T>();
      info_->wakeOrder = T::WakeOrder;
      info_->fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
    }
    if constexpr (HasVisit<T>) info_->visit = [](void* self, FieldVisitor& v) { static_cast<T*>(self)->Visit(v); };
    if constexpr (!std::is_base_of_v<Component, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      // Both are set together: what create makes with new T must come back to destroy as the same
      // T pointer, not as one cast to a base.
      info_->create = []() -> void* { return new T(); };
      info_->destroy = [](void* p) { delete static_cast<T*>(p); };
    }
    if constexpr (std::is_base_of_v<RefTarget, T>)
      info_->asRefTarget = [](void* p) -> RefTarget* { return static_cast<T*>(p); };
  }

  std::unique_ptr<TypeInfo> scratch_;  // a refused registration goes here
  // Points at the registry's entry or at scratch_; both constructor paths set it, so the other
  // methods use it untested.
  TypeInfo* info_ = nullptr;
};

}  // namespace engine
