/*
 * Builds object trees at run time by two routes that both end in WakeTrees. A template goes
 * through ObjectBuilder. A live object goes through Cloner, which first creates the whole tree and
 * then copies fields by writing each component to JSON and reading it into its copy. Both routes
 * set the requested pose after the fields are in place and before anything wakes.
 */
#include "engine/data/Instantiate.h"

#include <map>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/JsonValueWriter.h"
#include "engine/data/LoadFailure.h"
#include "engine/data/ObjectBuilder.h"

namespace engine {
namespace {
// position and rotation come as a pair: both set or both null, as only position is tested before
// both are dereferenced.
SceneObject* Build(const Template& source, Transform* parent, const Vector3* position, const Quaternion* rotation) {
  World* world = World::Current();
  if (!world) {
    LogError("Instantiate: no world");
    return nullptr;
  }
  ObjectBuilder builder(*world, source.Database());
  SceneObject* root;
  {
    World::BuildScope scope(*world);
    root = builder.BuildTemplate(source, parent);
  }
  // Finish() is called even when root is null, so its errors are gathered before the failure is
  // reported.
  if (!builder.Finish() || !root) {
    for (const DataError& e : builder.Errors()) LogError(e.Message());
    // A null root without errors would give an empty report, so one entry naming the template file
    // stands in.
    load_failure::Report(builder.Errors().empty()
                             ? std::vector<DataError>{{source.File(), "", "the template builds no object"}}
                             : builder.Errors());
    return nullptr;
  }
  // Set before waking, so components wake at their final pose.
  if (position) root->GetTransform().SetPositionAndRotation(*position, *rotation);
  if (!parent) trace::WriteField("spawn", root->Name(), "path", source.AssetPath());
  world->WakeTrees({root});
  return root;
}

// The type is tested first because a component of an unregistered type has none to ask for a
// factory.
bool Copyable(const Component& c) { return c.Type() && c.Type()->createComponent && c.Object().Finds(c); }

// The maps lead from each original to its copy. They are sorted by address, so `order` keeps the
// sequence of creation for CopyFields.
struct Cloner {
  World& world;
  std::map<const SceneObject*, SceneObject*> objects;
  std::map<const Component*, Component*> components;
  std::vector<std::pair<const Component*, Component*>> order;

  // Copies parents before children and records each pair, but leaves component fields at their
  // defaults; CopyFields fills them later.
  SceneObject* CopyTree(const SceneObject& from, Transform* parent) {
    SceneObject& to = world.CreateObject(from.Name(), parent);
    objects[&from] = &to;
    to.SetTag(from.Tag());
    to.SetLayer(from.Layer());
    to.SetActive(from.ActiveSelf());
    const Transform& t = from.GetTransform();
    to.GetTransform().SetLocalPositionAndRotation(t.LocalPosition(), t.LocalRotation());
    to.GetTransform().SetLocalScale(t.LocalScale());
    for (auto& c : from.Components()) {
      if (!Copyable(*c)) {
        // Only a missing type is warned about; the other reasons in Copyable skip the component
        // silently.
        if (!c->Type()) LogWarning("Instantiate: a component of '" + from.Name() + "' is not registered and was not copied");
        continue;
      }
      const TypeInfo* type = c->Type();
      Component& copy = to.AddComponent(type->createComponent(), ComponentTraits{type->hooks, type->wakeOrder, type});
      copy.SetEnabled(c->Enabled());
      components[c.get()] = &copy;
      order.emplace_back(c.get(), &copy);
    }
    for (Transform* child : t.Children())
      if (!child->Object().Destroyed()) CopyTree(child->Object(), &to.GetTransform());
    return &to;
  }

  // Must run after CopyTree has finished the whole tree: a field may refer to an object created
  // later, and its copy has to be in the maps by then.
  void CopyFields() {
    for (auto& pair : order) {
      const Component* from = pair.first;
      Component* to = pair.second;
      CopyTargets targets;
      JsonValueWriter writer(&targets);
      writer.WriteObject(const_cast<Component&>(*from));
      // References into the original tree now point at the copy; others keep their target.
      for (auto& [object, component] : targets.objects) {
        // If A refers to its child B, the entry for B becomes B's copy. A reference to an object
        // outside the tree is not in the map and stays as it is.
        if (auto it = objects.find(object); it != objects.end()) object = it->second;
        if (component)
          if (auto it = components.find(component); it != components.end()) component = it->second;
      }
      std::vector<DataError> errors;
      // With no database and no sink, references are answered from `targets`, which is why it had
      // to be remapped first.
      AssetReader reader(writer.Value(), "", nullptr, nullptr, &errors, &targets);
      reader.ReadFields([&](FieldVisitor& v) { to->Visit(v); }, false);
      // A field that fails is logged and the clone goes on with the rest.
      for (const FieldError& e : reader.Errors())
        LogWarning("Instantiate: copying " + to->Type()->name + " of '" + to->Name() + "': " + e.Message());
    }
  }
};
}  // namespace

SceneObject* Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  return Build(source, parent, &position, &rotation);
}

SceneObject* Instantiate(const Template& source, Transform* parent) { return Build(source, parent, nullptr, nullptr); }

SceneObject* Instantiate(const TemplateRef& source, const Vector3& position, const Quaternion& rotation,
                         Transform* parent) {
  if (!source) {
    LogError("Instantiate: the template reference is empty");
    return nullptr;
  }
  return Build(*source, parent, &position, &rotation);
}

// The caller owns the cloner, so its maps can still be searched after the copy is made.
static SceneObject* Clone(const SceneObject& original, const Vector3* position, const Quaternion* rotation,
                          Transform* parent, Cloner& cloner) {
  SceneObject* root;
  {
    World::BuildScope scope(cloner.world);
    root = cloner.CopyTree(original, parent);
    cloner.CopyFields();
  }
  if (position) root->GetTransform().SetPositionAndRotation(*position, *rotation);
  cloner.world.WakeTrees({root});
  return root;
}

SceneObject* Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent) {
  Cloner cloner{original.GetWorld(), {}, {}, {}};
  return Clone(original, &position, &rotation, parent, cloner);
}

SceneObject* Instantiate(const SceneObject& original, Transform* parent) {
  Cloner cloner{original.GetWorld(), {}, {}, {}};
  return Clone(original, nullptr, nullptr, parent, cloner);
}

Component* InstantiateComponent(const Component& original, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
  Cloner cloner{original.Object().GetWorld(), {}, {}, {}};
  Clone(original.Object(), &position, &rotation, parent, cloner);
  auto it = cloner.components.find(&original);
  // Null when the original was not Copyable and so has no counterpart.
  return it == cloner.components.end() ? nullptr : it->second;
}

}  // namespace engine
