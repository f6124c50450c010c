/*
 * Describes the rigid body, collider and joint components to the type registry, each under its
 * name and with the type it derives from. A base is registered before the types built on it:
 * Collider comes before its four shapes, and Joint before its two kinds.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/TypeBuilder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

void RegisterPhysicsTypes() {
  TypeBuilder<RigidBody>("RigidBody").Base<Component>();
  TypeBuilder<Collider>("Collider").Base<Component>();
  TypeBuilder<BoxCollider>("BoxCollider").Base<Collider>();
  TypeBuilder<SphereCollider>("SphereCollider").Base<Collider>();
  TypeBuilder<CapsuleCollider>("CapsuleCollider").Base<Collider>();
  TypeBuilder<MeshCollider>("MeshCollider").Base<Collider>();
  TypeBuilder<Joint>("Joint").Base<Component>();
  TypeBuilder<CharacterJoint>("CharacterJoint").Base<Joint>();
  TypeBuilder<FixedJoint>("FixedJoint").Base<Joint>();
}

}  // namespace engine
