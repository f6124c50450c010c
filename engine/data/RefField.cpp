/*
 * Writes references as small objects that name their target by path. Each Structure function
 * fetches the target through its slot, then visits the path as a string. When reading they return
 * at once and leave the field as it is. An empty reference writes nothing.
 */
#include "engine/data/RefField.h"

#include <string>

#include "engine/data/Template.h"

namespace engine {
namespace {
std::string PathFromRoot(const SceneObject& object) {
  std::string path;
  // Walks from the object up to its root, putting each name in front: Gun under Player gives
  // "/Player/Gun".
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) path = "/" + t->Object().Name() + path;
  return path;
}
}  // namespace

void ObjectRefSlot::Structure(FieldVisitor& v, std::string_view name, ObjectRefSlot& slot) {
  if (v.IsReading()) return;
  SceneObject* object = nullptr;
  Component* component = nullptr;
  slot.target(slot.field, object, component);
  if (!object || !v.BeginObject(name)) return;
  std::string path = PathFromRoot(*object);
  v.VisitString("ref", path);
  // A component without a registered type has no name to write, so only its object's path is kept.
  if (component && component->Type()) {
    std::string type = component->Type()->name;
    v.VisitString("component", type);
  }
  v.EndObject();
}

void AssetRefSlot::Structure(FieldVisitor& v, std::string_view name, AssetRefSlot& slot) {
  if (v.IsReading()) return;
  Asset* asset = slot.target(slot.field);
  if (!asset || !v.BeginObject(name)) return;
  std::string path = asset->AssetPath();
  v.VisitString("asset", path);
  v.EndObject();
}

void TemplateRefSlot::Structure(FieldVisitor& v, std::string_view name, TemplateRefSlot& slot) {
  if (v.IsReading()) return;
  Template* t = slot.field->Get();
  if (!t || !v.BeginObject(name)) return;
  std::string path = t->AssetPath();
  v.VisitString("template", path);
  v.EndObject();
}

}  // namespace engine
