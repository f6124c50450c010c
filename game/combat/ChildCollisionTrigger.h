// Republishes its object's physics contacts as events, so a parent's component (bound in the
// template) can react to a child collider.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Collider;
struct Collision;
}  // namespace engine

class ChildCollisionTrigger : public engine::Component {
 public:
  using CollisionEvent = engine::Event<const engine::Collision&>;
  using TriggerEvent = engine::Event<engine::Collider&>;

  CollisionEvent OnCollisionEnterEvent;
  CollisionEvent OnCollisionStayEvent;
  CollisionEvent OnCollisionExitEvent;
  TriggerEvent OnTriggerEnterEvent;
  TriggerEvent OnTriggerStayEvent;
  TriggerEvent OnTriggerExitEvent;

  void OnCollisionEnter(const engine::Collision& c) override { OnCollisionEnterEvent.Invoke(c); }
  void OnCollisionStay(const engine::Collision& c) override { OnCollisionStayEvent.Invoke(c); }
  void OnCollisionExit(const engine::Collision& c) override { OnCollisionExitEvent.Invoke(c); }
  void OnTriggerEnter(engine::Collider& other) override { OnTriggerEnterEvent.Invoke(other); }
  void OnTriggerStay(engine::Collider& other) override { OnTriggerStayEvent.Invoke(other); }
  void OnTriggerExit(engine::Collider& other) override { OnTriggerExitEvent.Invoke(other); }
};
