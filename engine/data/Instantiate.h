// Making objects at run time: an instance of a template, or a clone of a live object. Either way
// the whole tree is built and its references resolved first (references inside the tree point into
// the new copy), then its active components wake at once, inside the call.
#pragma once

#include "engine/core/Quaternion.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Vector3.h"
#include "engine/data/RefField.h"
#include "engine/data/Template.h"

namespace engine {

// Under `parent` (null: at the root of the active scene), at a world position and rotation. Null
// when the template has errors (they are logged).
SceneObject* Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation,
                         Transform* parent = nullptr);
// Keeps the template root's own local pose.
SceneObject* Instantiate(const Template& source, Transform* parent = nullptr);
SceneObject* Instantiate(const TemplateRef& source, const Vector3& position, const Quaternion& rotation,
                         Transform* parent = nullptr);

// Copies the serialised fields of every registered component (components of unregistered types
// are left out, with a warning), the names, tags, layers, active flags and local poses.
SceneObject* Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);

// Clones the component's object and returns the copy's counterpart of `original`.
Component* InstantiateComponent(const Component& original, const Vector3& position, const Quaternion& rotation,
                                Transform* parent = nullptr);
template <class T>
  requires std::is_base_of_v<Component, T>
T* Instantiate(const T& original, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) {
  return dynamic_cast<T*>(InstantiateComponent(original, position, rotation, parent));
}

}  // namespace engine
