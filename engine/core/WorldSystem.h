// The engine modules (physics, animation, tweens, the interface, rendering, sound, the outside
// services) plug into a world's frame as systems. Core knows them only through this interface: a
// world keeps the systems it owns in a table indexed by a small number per system type, so each
// module reaches its system through the world it belongs to (`PhysicsWorld::Of(world)`), never
// through a table of its own keyed by a world's address.
#pragma once

#include <cstddef>

namespace engine {

class Component;
class Scene;
class SceneObject;

class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  // Lower runs first among systems of the same phase; equal ones run in the order they joined.
  // Read once, when the system joins the frame.
  virtual int SystemOrder() const { return 0; }
  // Phase 1, after the platform filled the input state: the UI event system.
  virtual void OnInput() {}
  // Phase 5, per step, after OnPhysicsStep and the step's routines: step the world, deliver contacts.
  virtual void OnPhysicsWorldStep(float fixedDelta) { (void)fixedDelta; }
  // Phase 7, after routines and delayed calls: tweens, animators.
  virtual void OnAfterFrame() {}
  // Phase 9.
  virtual void OnRender() {}
  // Phase 10, before the objects of the frame's destroy queue are deleted.
  virtual void OnObjectDestroyed(SceneObject&) {}
  virtual void OnComponentDestroyed(Component&) {}
  // A scene's objects are about to go (scene replaced).
  virtual void OnSceneUnloaded(Scene&) {}
};

// The slot of a system type in every world's table: numbered on first use, the same in every world.
class SystemSlot {
 public:
  template <class T>
  static size_t Of() {
    static const size_t slot = Next();
    return slot;
  }

 private:
  static size_t Next();
};

}  // namespace engine
