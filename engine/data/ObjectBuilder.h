// Builds object trees from template and scene data in two phases: make the whole tree (objects,
// components, fields; nothing wakes), then resolve references. A reference without a leading "/"
// is resolved inside the file it is written in once that file's tree is whole; one with a leading
// "/" searches the root objects of every loaded scene once the whole load is built. On any error
// Finish frees what was built, unwoken, and the errors say where and why. A template built a second
// time is recorded as it builds (engine/data/Prototype.h) and its later instances replay that.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/AssetReader.h"

namespace engine {

class ObjectBuilder final : public ReferenceSink {
 public:
  ObjectBuilder(World& world, AssetDatabase& database);
  ObjectBuilder(const ObjectBuilder&) = delete;
  ObjectBuilder& operator=(const ObjectBuilder&) = delete;

  // Root objects are moved to `scene` as they are made (a scene load builds them aside this way).
  void SetParkingScene(Scene* scene) { parking_ = scene; }
  // Where references with a leading "/" look; default: every loaded scene.
  void SetGlobalScenes(std::vector<Scene*> scenes) { globalScenes_ = std::move(scenes); }
  // The validator builds files alone, without the objects a running game keeps: "/" references
  // that find nothing are left empty instead of failing the build.
  void SetGlobalTargetsOptional(bool optional) { globalTargetsOptional_ = optional; }
  // Whether templates are compiled and their compiled form used (default on; tests compare both).
  void SetCompiling(bool compiling) { compiling_ = compiling; }
  // The same for every builder made from now on (the benchmarks time both ways).
  static void SetCompilingByDefault(bool compiling);

  // Call inside a World::BuildScope. An instance of `t` under `parent` (null: a root object).
  SceneObject* BuildTemplate(const Template& t, Transform* parent);
  // The root objects of a scene file ({"objects": [...]}), in order.
  void BuildScene(const Json& scene, const std::string& file);

  // Resolves the "/" references. False when anything went wrong: then every built object is
  // unlinked and freed at once, and Tops() is empty.
  bool Finish();

  // The objects this builder made at the top (roots, or the children of the given parent), in order.
  const std::vector<SceneObject*>& Tops() const { return tops_; }
  // Template instances made at the scene root, with their template path (for spawn traces).
  const std::vector<std::pair<SceneObject*, std::string>>& RootInstances() const { return rootInstances_; }
  const std::vector<DataError>& Errors() const { return errors_; }

  // ReferenceSink.
  void AddObjectRef(const ObjectRefSlot& slot, std::string path, std::string component, std::string errorPath,
                    std::string fieldPath) override;
  void ResetField(std::string_view fieldPath) override;

 private:
  struct Context;
  struct Pending {
    ObjectRefSlot slot;
    std::string path;
    std::string component;
    std::string errorPath;
    std::string fieldPath;
    Component* owner;
    std::string file;
    int tapeRef = -1;  // the recorded template's reference this is, while one is recorded
  };
  struct Recorder;
  class RecordingReader;
  class TapeReader;
  // A reference a replayed template assigns at its end.
  struct ReplayRef {
    ObjectRefSlot slot;
    Component* owner;
    const Prototype::LocalRef* ref;
    const std::string* fieldPath;
  };

  SceneObject* BuildObject(const Json& node, const std::string& path, Transform* parent, Context& ctx);
  // The node's "children" list, built under parent.
  void BuildChildren(const Json& node, const std::string& path, Transform& parent, Context& ctx);
  SceneObject* BuildInstance(const Json& node, const std::string& path, Transform* parent, Context& ctx);
  SceneObject* BuildTemplateIn(const Template& t, Transform* parent);
  SceneObject* BuildFromJson(const Template& t, Transform* parent, Context& ctx);
  SceneObject* Replay(const Template& t, const Prototype& p, Transform* parent, Context& ctx);
  SceneObject* MakeObject(std::string name, Transform* parent);
  Component& MakeComponent(SceneObject& object, const TypeInfo& type);
  // While a template is recorded: the op, and indices of what the build made.
  Prototype::Op* Record(Prototype::OpKind kind);
  int32_t ObjectIndex(const SceneObject* object);
  int32_t ComponentIndex(const Component* component);
  int32_t RecordText(std::string text);
  void ApplyFields(const Json& node, const std::string& path, SceneObject& object, Context& ctx, bool onInstance);
  void ReadComponent(const Json& data, const std::string& path, Component& component, Context& ctx);
  void CheckKeys(const Json& node, const std::string& path, const Context& ctx,
                 std::initializer_list<std::string_view> allowed);
  void Resolve(Context& ctx);
  // The component the reference names (null: none named), or null with an error.
  bool ResolveOne(const Pending& p, SceneObject* target, std::string reason, Component** named = nullptr);
  void Error(const std::string& file, std::string path, std::string reason);

  World& world_;
  AssetDatabase& database_;
  Scene* parking_ = nullptr;
  std::vector<Scene*> globalScenes_;
  std::vector<SceneObject*> tops_;
  std::vector<std::pair<SceneObject*, std::string>> rootInstances_;
  std::vector<DataError> errors_;
  std::vector<Pending> global_;
  Context* context_ = nullptr;
  Component* owner_ = nullptr;
  bool globalTargetsOptional_ = false;
  bool compiling_;
  int depth_ = 0;
  // Everything this builder made, in order: compiled templates name objects and components by
  // their place here (counted from where their build began).
  std::vector<SceneObject*> made_;
  std::vector<Component*> madeComponents_;
  Recorder* recorder_ = nullptr;  // the innermost template being recorded
  std::vector<ReplayRef>* replayRefs_ = nullptr;  // the replayed template's references
  int lastRef_ = -1;  // the recorder's reference (>= 0: local, < -1: global -2 - i) the last AddObjectRef made
  std::string chainStart_;  // the scene or template the current chain of instances started at
  int objectDepth_ = 0;
};

// Finds an object below `from` by a path of child names ("Arm/Hand"; "." is `from` itself).
// Null with the reason ("no object 'Hand' in this template", "ambiguous path: ...") otherwise.
SceneObject* FindByPath(SceneObject& from, std::string_view path, std::string_view where, std::string* reason);

}  // namespace engine
