// A world with physics for the tests: objects with one collider in a line, frames of one step each,
// and a component that writes down every contact callback it hears.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {

using namespace engine;

// Records contact callbacks as text entries stamped with the current frame, and supplies the world
// in which they happen. A test builds objects with Box and Ball, adds a ContactLog where it wants
// to listen, calls Run, and then asks the log for counts and frames. Physics settings and layers
// are shared between worlds, so the fixture resets them on both sides of each test.
struct ContactLog : Component {
  struct Entry {
    int64_t frame;
    std::string what;
    std::string other;
  };
  std::vector<Entry> entries;
  std::vector<Collision> collisions;  // enters only; pointers valid in the frame of the call
  std::vector<ContactPoint> firstContacts;

  // Stores the other object's name, not a pointer, so an entry can still be read after that object
  // is destroyed.
  void Add(const char* what, const Collider& other) { entries.push_back({Time::FrameCount(), what, other.Object().Name()}); }
  void OnTriggerEnter(Collider& c) override { Add("trigger-enter", c); }
  void OnTriggerStay(Collider& c) override { Add("trigger-stay", c); }
  void OnTriggerExit(Collider& c) override { Add("trigger-exit", c); }
  void OnCollisionEnter(const Collision& c) override {
    Add("collision-enter", *c.collider);
    collisions.push_back(c);
    // Keeps the points of the first enter that has any; an enter without contacts leaves the list
    // open for the next.
    if (firstContacts.empty()) firstContacts.assign(c.contacts.begin(), c.contacts.end());
  }
  void OnCollisionStay(const Collision& c) override { Add("collision-stay", *c.collider); }
  void OnCollisionExit(const Collision& c) override { Add("collision-exit", *c.collider); }

  int Count(const std::string& what) const {
    int n = 0;
    for (auto& e : entries) n += e.what == what;
    return n;
  }
  // Gives the frame of the earliest match, or -1 if there is none. Two missing events would
  // compare as equal, so check Count first.
  int64_t FrameOf(const std::string& what) const {
    for (auto& e : entries)
      if (e.what == what) return e.frame;
    return -1;
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  // A fixture that overrides this has to call it before naming layers or adding objects, since it
  // clears the layers.
  void SetUp() override {
    logging::SetConsoleEnabled(false);
    PhysicsWorld::ResetSettings();
    Layers::Reset();
    // Matches the frame time used by Run, so that one frame is one physics step.
    world.GetTime().fixedDeltaTime = 0.02f;
  }
  void TearDown() override {
    PhysicsWorld::ResetSettings();
    Layers::Reset();
    logging::SetConsoleEnabled(true);
  }

  // The size is the full edge length. No RigidBody is added, so the box is static until a test
  // gives it one.
  SceneObject& Box(const std::string& name, Vector3 position, Vector3 size, bool trigger = false, int layer = 0) {
    SceneObject& o = world.CreateObject(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(position);
    auto& box = o.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetIsTrigger(trigger);
    return o;
  }
  SceneObject& Ball(const std::string& name, Vector3 position, float radius, bool kinematic = false) {
    SceneObject& o = world.CreateObject(name);
    o.GetTransform().SetPosition(position);
    o.AddComponent<SphereCollider>().SetRadius(radius);
    o.AddComponent<RigidBody>().SetIsKinematic(kinematic);
    return o;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world.Frame(0.02f);
  }

  World world;
};

}  // namespace physics_test
