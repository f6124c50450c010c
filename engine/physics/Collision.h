// What a collision callback receives: the other collider, its rigid body, the contact points seen
// from the receiving side, the relative velocity at the step that found it, and the impulse applied.
#pragma once

#include <span>

#include "engine/core/Vector3.h"

namespace engine {

class Collider;
class RigidBody;
class SceneObject;
class Transform;

struct ContactPoint {
  Vector3 point;
  // Points away from the other collider, towards the receiver.
  Vector3 normal;
  // Negative while the two overlap.
  float separation = 0;
};

// Valid for the duration of the callback only.
struct Collision {
  Collider* collider = nullptr;   // the other collider
  RigidBody* rigidBody = nullptr; // the other collider's rigid body, or null
  std::span<const ContactPoint> contacts;
  // The receiver's velocity minus the other's, before the step that found the contact.
  Vector3 relativeVelocity;
  // Total impulse the step applied to the receiver through this contact.
  Vector3 impulse;

  SceneObject& Object() const;
  Transform& GetTransform() const;
  int ContactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

}  // namespace engine
