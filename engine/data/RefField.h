// Reference fields. A Ref<T> field of a component is read from data as
//   {"ref": "Path/To/Object"} or {"ref": "Path", "component": "Type"}   (T: SceneObject, Transform,
//                                                                         a component type or interface)
//   {"asset": "config/GameConfig"}                                       (T derives from engine::Asset)
//   {"template": "templates/Bullet"}                                     (T is engine::Template)
// Loaders resolve object references once the whole tree is built and before anything wakes.
#pragma once

#include <string_view>
#include <type_traits>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/data/Asset.h"

namespace engine {

class Template;
using TemplateRef = Ref<Template>;

// Type-erased view of one Ref<T> to a scene object, transform or component.
struct ObjectRefSlot {
  void* field = nullptr;
  bool wantsComponent = false;          // false: SceneObject or Transform
  const TypeInfo* componentType = nullptr;  // T's registered type, when it has one (messages)
  // Points the field at `object`, or at `component`, or (component null) at the object's first
  // component that is a T. False when nothing fits.
  bool (*assign)(void* field, SceneObject& object, Component* component) = nullptr;
  // The current target (object set, component set for component references).
  void (*target)(const void* field, SceneObject*& object, Component*& component) = nullptr;
  void (*clear)(void* field) = nullptr;

  // For visitors that do not know references: writers see {"ref": "/Root/Child"}, readers nothing.
  static void Structure(FieldVisitor& v, std::string_view name, ObjectRefSlot& slot);

  template <class T>
  static ObjectRefSlot For(Ref<T>& ref);
};

struct AssetRefSlot {
  void* field = nullptr;
  const TypeInfo* assetType = nullptr;  // T's registered type, when it has one (messages)
  bool (*assign)(void* field, Asset* asset) = nullptr;  // false when the asset is not a T
  Asset* (*target)(const void* field) = nullptr;
  void (*clear)(void* field) = nullptr;

  static void Structure(FieldVisitor& v, std::string_view name, AssetRefSlot& slot);
};

struct TemplateRefSlot {
  TemplateRef* field = nullptr;
  static void Structure(FieldVisitor& v, std::string_view name, TemplateRefSlot& slot);
};

template <class T>
ObjectRefSlot ObjectRefSlot::For(Ref<T>& ref) {
  ObjectRefSlot s;
  s.field = &ref;
  s.clear = [](void* f) { static_cast<Ref<T>*>(f)->Reset(); };
  if constexpr (std::is_same_v<T, SceneObject>) {
    s.assign = [](void* f, SceneObject& o, Component*) {
      static_cast<Ref<T>*>(f)->Reset(&o);
      return true;
    };
    s.target = [](const void* f, SceneObject*& o, Component*& c) {
      o = static_cast<const Ref<T>*>(f)->Get();
      c = nullptr;
    };
  } else if constexpr (std::is_same_v<T, Transform>) {
    s.assign = [](void* f, SceneObject& o, Component*) {
      static_cast<Ref<T>*>(f)->Reset(&o.GetTransform());
      return true;
    };
    s.target = [](const void* f, SceneObject*& o, Component*& c) {
      Transform* t = static_cast<const Ref<T>*>(f)->Get();
      o = t ? &t->Object() : nullptr;
      c = nullptr;
    };
  } else {
    static_assert(std::is_polymorphic_v<T>, "Ref fields point at objects, transforms, components or assets");
    s.wantsComponent = true;
    if constexpr (std::is_base_of_v<Component, T>) s.componentType = RegisteredTypeOf<T>();
    s.assign = [](void* f, SceneObject& o, Component* c) {
      T* t = nullptr;
      if (c) {
        t = dynamic_cast<T*>(c);
      } else {
        for (auto& each : o.Components())
          if (!each->Destroyed() && (t = dynamic_cast<T*>(each.get()))) break;
      }
      if (!t) return false;
      static_cast<Ref<T>*>(f)->Reset(t);
      return true;
    };
    s.target = [](const void* f, SceneObject*& o, Component*& c) {
      T* t = static_cast<const Ref<T>*>(f)->Get();
      c = dynamic_cast<Component*>(t);
      o = c ? &c->Object() : nullptr;
    };
  }
  return s;
}

template <class T>
struct FieldTraits<Ref<T>> {
  static void Visit(FieldVisitor& v, std::string_view name, Ref<T>& value) {
    if constexpr (std::is_same_v<T, Template>) {
      TemplateRefSlot slot{&value};
      v.VisitCustom(name, CustomField::Of<&TemplateRefSlot::Structure>(slot, "TemplateRef"));
    } else if constexpr (std::is_base_of_v<Asset, T>) {
      AssetRefSlot slot;
      slot.field = &value;
      slot.assetType = RegisteredTypeOf<T>();
      slot.assign = [](void* f, Asset* a) {
        T* t = dynamic_cast<T*>(a);
        static_cast<Ref<T>*>(f)->Reset(t);
        return t != nullptr;
      };
      slot.target = [](const void* f) -> Asset* { return static_cast<const Ref<T>*>(f)->Get(); };
      slot.clear = [](void* f) { static_cast<Ref<T>*>(f)->Reset(); };
      v.VisitCustom(name, CustomField::Of<&AssetRefSlot::Structure>(slot, "AssetRef"));
    } else {
      ObjectRefSlot slot = ObjectRefSlot::For(value);
      v.VisitCustom(name, CustomField::Of<&ObjectRefSlot::Structure>(slot, "ObjectRef"));
    }
  }
};

}  // namespace engine
