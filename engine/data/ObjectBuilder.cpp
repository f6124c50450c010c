#include "engine/data/ObjectBuilder.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/Quaternion.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"

namespace engine {
namespace {
// Deeper object trees are surely broken data, and the builder recurses once per level.
constexpr int kMaxObjectDepth = 256;

struct TransformFields {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale;
  void Visit(FieldVisitor& v) {
    v.Field("position", position);
    v.Field("rotation", rotation);
    v.Field("scale", scale);
  }
};

bool Alive(const SceneObject& o) { return !o.Destroyed(); }

// The objects among `candidates` named `name`.
SceneObject* PickNamed(const std::vector<SceneObject*>& candidates, std::string_view name, std::string_view shown,
                       std::string_view where, std::string_view under, std::string* reason) {
  SceneObject* found = nullptr;
  int count = 0;
  for (SceneObject* o : candidates) {
    if (!Alive(*o) || o->Name() != name) continue;
    if (!found) found = o;
    ++count;
  }
  if (count == 1) return found;
  if (reason) {
    if (count == 0)
      *reason = "no object '" + std::string(shown) + "' in this " + std::string(where);
    else
      *reason = "ambiguous path: " + std::to_string(count) + " objects named '" + std::string(name) + "' " +
                std::string(under);
  }
  return nullptr;
}

std::vector<SceneObject*> ChildrenOf(const SceneObject& o) {
  std::vector<SceneObject*> out;
  for (Transform* t : o.GetTransform().Children()) out.push_back(&t->Object());
  return out;
}

// Follows `rest` ("A/B") down from `from`; `shownPrefix` is what came before, for messages.
SceneObject* Walk(SceneObject* from, std::string_view rest, std::string shown, std::string_view where,
                  std::string* reason) {
  while (from && !rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    shown += (shown.empty() ? "" : "/") + std::string(segment);
    from = PickNamed(ChildrenOf(*from), segment, shown, where, "under '" + from->Name() + "'", reason);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  return from;
}

SceneObject* FindAmong(const std::vector<SceneObject*>& roots, std::string_view path, std::string_view where,
                       std::string* reason) {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  SceneObject* root = PickNamed(roots, first, first, where, "at the root", reason);
  if (!root || slash == std::string_view::npos) return root;
  return Walk(root, path.substr(slash + 1), std::string(first), where, reason);
}
}  // namespace

SceneObject* FindByPath(SceneObject& from, std::string_view path, std::string_view where, std::string* reason) {
  if (path.empty() || path == ".") return &from;
  return Walk(&from, path, {}, where, reason);
}

struct ObjectBuilder::Context {
  std::string file;
  bool isScene = false;
  SceneObject* root = nullptr;
  std::vector<SceneObject*> sceneRoots;
  std::vector<Pending> pending;
};

ObjectBuilder::ObjectBuilder(World& world, AssetDatabase& database)
    : world_(world), database_(database), globalScenes_(world.LoadedScenes()) {}

void ObjectBuilder::Error(const std::string& file, std::string path, std::string reason) {
  errors_.push_back({file, path.empty() ? "/" : std::move(path), std::move(reason)});
}

void ObjectBuilder::CheckKeys(const Json& node, const std::string& path, const Context& ctx,
                              std::initializer_list<std::string_view> allowed) {
  for (auto it = node.begin(); it != node.end(); ++it)
    if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
      Error(ctx.file, path + JsonPointerSegment(it.key()), "unknown field");
}

SceneObject* ObjectBuilder::MakeObject(std::string name, Transform* parent) {
  SceneObject& o = world_.CreateObject(std::move(name), parent);
  if (!parent && parking_) world_.MoveToScene(o, *parking_);
  return &o;
}

SceneObject* ObjectBuilder::BuildTemplate(const Template& t, Transform* parent) {
  SceneObject* root = BuildTemplateIn(t, parent);
  if (root) tops_.push_back(root);
  return root;
}

void ObjectBuilder::BuildScene(const Json& scene, const std::string& file) {
  Context ctx;
  ctx.file = file;
  ctx.isScene = true;
  chainStart_ = file;
  Context* outer = context_;
  context_ = &ctx;
  if (!scene.is_object()) {
    Error(file, "/", "expected a scene: {\"objects\": [...]}");
  } else {
    CheckKeys(scene, "", ctx, {"objects"});
    auto objects = scene.find("objects");
    if (objects == scene.end() || !objects->is_array()) {
      Error(file, "/objects", "expected the list of root objects");
    } else {
      for (size_t i = 0; i < objects->size(); ++i) {
        SceneObject* o = BuildObject((*objects)[i], "/objects/" + std::to_string(i), nullptr, ctx);
        if (!o) continue;
        tops_.push_back(o);
        ctx.sceneRoots.push_back(o);
      }
    }
  }
  Resolve(ctx);
  context_ = outer;
}

SceneObject* ObjectBuilder::BuildTemplateIn(const Template& t, Transform* parent) {
  if (!t.Ok()) {
    errors_.insert(errors_.end(), t.Errors().begin(), t.Errors().end());
    return nullptr;
  }
  if (depth_ >= kMaxTemplateNesting) {
    Error(t.File(), "/", "templates nested more than " + std::to_string(kMaxTemplateNesting) +
                             " deep in the chain that starts at " + chainStart_);
    return nullptr;
  }
  if (depth_ == 0 && !context_) chainStart_ = t.AssetPath();
  ++depth_;
  Context ctx;
  ctx.file = t.File();
  Context* outer = context_;
  context_ = &ctx;
  ctx.root = BuildObject(t.Root(), "", parent, ctx);
  Resolve(ctx);
  context_ = outer;
  --depth_;
  return ctx.root;
}

void ObjectBuilder::BuildChildren(const Json& node, const std::string& path, Transform& parent, Context& ctx) {
  auto children = node.find("children");
  if (children == node.end()) return;
  if (!children->is_array()) {
    Error(ctx.file, path + "/children", "expected a list of objects");
    return;
  }
  for (size_t i = 0; i < children->size(); ++i)
    BuildObject((*children)[i], path + "/children/" + std::to_string(i), &parent, ctx);
}

SceneObject* ObjectBuilder::BuildObject(const Json& node, const std::string& path, Transform* parent, Context& ctx) {
  if (!node.is_object()) {
    Error(ctx.file, path, "expected an object");
    return nullptr;
  }
  if (objectDepth_ >= kMaxObjectDepth) {
    Error(ctx.file, path, "objects nested more than " + std::to_string(kMaxObjectDepth) + " deep");
    return nullptr;
  }
  struct Deeper {
    int& depth;
    explicit Deeper(int& d) : depth(++d) {}
    ~Deeper() { --depth; }
  } deeper(objectDepth_);
  if (node.contains("template")) return BuildInstance(node, path, parent, ctx);
  CheckKeys(node, path, ctx, {"name", "tag", "layer", "active", "transform", "components", "children"});
  auto name = node.find("name");
  SceneObject* object = MakeObject(name != node.end() && name->is_string() ? name->get<std::string>() : "Object", parent);
  ApplyFields(node, path, *object, ctx, false);
  BuildChildren(node, path, object->GetTransform(), ctx);
  return object;
}

SceneObject* ObjectBuilder::BuildInstance(const Json& node, const std::string& path, Transform* parent, Context& ctx) {
  CheckKeys(node, path, ctx,
            {"template", "name", "tag", "layer", "active", "transform", "components", "overrides", "children"});
  const Json& ref = node["template"];
  if (!ref.is_string()) {
    Error(ctx.file, path + "/template", "expected a template path");
    return nullptr;
  }
  const std::string& templatePath = ref.get_ref<const std::string&>();
  std::string reason;
  if (!AssetDatabase::CheckPath(templatePath, &reason)) {
    Error(ctx.file, path + "/template", reason);
    return nullptr;
  }
  Template* t = database_.LoadTemplate(templatePath, errors_);
  if (!t) {
    Error(ctx.file, path + "/template", "no template '" + templatePath + "'");
    return nullptr;
  }
  if (!t->Ok()) {
    Error(ctx.file, path + "/template", "template '" + templatePath + "' has errors");
    errors_.insert(errors_.end(), t->Errors().begin(), t->Errors().end());
    return nullptr;
  }
  SceneObject* root = BuildTemplateIn(*t, parent);
  if (!root) return nullptr;
  ApplyFields(node, path, *root, ctx, true);
  auto overrides = node.find("overrides");
  if (overrides != node.end()) {
    if (!overrides->is_object()) {
      Error(ctx.file, path + "/overrides", "expected an object keyed by paths inside the instance");
    } else {
      for (auto it = overrides->begin(); it != overrides->end(); ++it) {
        std::string at = path + "/overrides" + JsonPointerSegment(it.key());
        std::string why;
        SceneObject* target = FindByPath(*root, it.key(), "instance of " + templatePath, &why);
        if (!target) {
          Error(ctx.file, at, why);
          continue;
        }
        if (!it->is_object()) {
          Error(ctx.file, at, "expected an object of fields to override");
          continue;
        }
        CheckKeys(*it, at, ctx, {"name", "tag", "layer", "active", "transform", "components"});
        ApplyFields(*it, at, *target, ctx, true);
      }
    }
  }
  BuildChildren(node, path, root->GetTransform(), ctx);
  if (!parent) rootInstances_.emplace_back(root, templatePath);
  return root;
}

void ObjectBuilder::ApplyFields(const Json& node, const std::string& path, SceneObject& object, Context& ctx,
                                bool onInstance) {
  if (auto it = node.find("name"); it != node.end()) {
    if (it->is_string())
      object.SetName(it->get<std::string>());
    else
      Error(ctx.file, path + "/name", "expected a string");
  }
  if (auto it = node.find("tag"); it != node.end()) {
    if (!it->is_string())
      Error(ctx.file, path + "/tag", "expected a tag name");
    else if (!database_.Project().HasTag(it->get_ref<const std::string&>()))
      Error(ctx.file, path + "/tag", "unknown tag '" + it->get<std::string>() + "' (project.json lists the tags)");
    else
      object.SetTag(it->get<std::string>());
  }
  if (auto it = node.find("layer"); it != node.end()) {
    int layer = -1;
    if (it->is_string()) layer = database_.Project().LayerIndex(it->get_ref<const std::string&>());
    if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() < ProjectSettings::kLayerCount)
      layer = static_cast<int>(it->get<int64_t>());
    if (layer >= 0)
      object.SetLayer(layer);
    else
      Error(ctx.file, path + "/layer",
            it->is_string() ? "unknown layer '" + it->get<std::string>() + "' (project.json names the layers)"
                            : "expected a layer name or a number from 0 to 31");
  }
  if (auto it = node.find("active"); it != node.end()) {
    if (it->is_boolean())
      object.SetActive(it->get<bool>());
    else
      Error(ctx.file, path + "/active", "expected true or false");
  }
  if (auto it = node.find("transform"); it != node.end()) {
    Transform& t = object.GetTransform();
    TransformFields fields{t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    AssetReader reader(*it, path + "/transform", &database_, nullptr, &errors_);
    reader.ReadObject(fields);
    reader.AppendErrors(ctx.file, errors_);
    t.SetLocalPosition(fields.position);
    t.SetLocalRotation(fields.rotation);
    t.SetLocalScale(fields.scale);
  }
  auto components = node.find("components");
  if (components == node.end()) return;
  if (!components->is_array()) {
    Error(ctx.file, path + "/components", "expected a list of components");
    return;
  }
  std::map<const TypeInfo*, size_t> matched;
  for (size_t i = 0; i < components->size(); ++i) {
    const Json& data = (*components)[i];
    std::string at = path + "/components/" + std::to_string(i);
    auto typeIt = data.is_object() ? data.find("type") : data.end();
    if (!data.is_object() || typeIt == data.end() || !typeIt->is_string()) {
      Error(ctx.file, data.is_object() ? at + "/type" : at, "expected a component {\"type\": \"Name\", fields...}");
      continue;
    }
    const std::string& typeName = typeIt->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
    if (!type) {
      Error(ctx.file, at + "/type", "unknown type '" + typeName + "'");
      continue;
    }
    if (!type->isComponent || !type->createComponent) {
      Error(ctx.file, at + "/type",
            type->isComponent ? "'" + typeName + "' cannot be made from data" : "'" + typeName + "' is not a component type");
      continue;
    }
    Component* target = nullptr;
    if (onInstance) {
      size_t skip = matched[type]++;
      for (auto& c : object.Components()) {
        if (c->Type() != type || c->Destroyed()) continue;
        if (skip-- == 0) {
          target = c.get();
          break;
        }
      }
    }
    if (!target) target = &object.AddComponent(type->createComponent(), ComponentTraits{type->hooks, type->wakeOrder, type});
    ReadComponent(data, at, *target, ctx);
  }
}

void ObjectBuilder::ReadComponent(const Json& data, const std::string& path, Component& component, Context& ctx) {
  Component* outerOwner = owner_;
  Context* outer = context_;
  owner_ = &component;
  context_ = &ctx;
  AssetReader reader(data, path, &database_, this, &errors_);
  if (auto enabled = data.find("enabled"); enabled != data.end() && enabled->is_boolean())
    component.SetEnabled(enabled->get<bool>());
  reader.ReadFields(
      [&](FieldVisitor& v) {
        static_cast<AssetReader&>(v).Find("enabled");
        component.Visit(v);
      },
      true);
  if (auto enabled = data.find("enabled"); enabled != data.end() && !enabled->is_boolean())
    Error(ctx.file, path + "/enabled", "expected true or false");
  reader.AppendErrors(ctx.file, errors_);
  owner_ = outerOwner;
  context_ = outer;
}

void ObjectBuilder::AddObjectRef(const ObjectRefSlot& slot, std::string path, std::string component,
                                 std::string errorPath, std::string fieldPath) {
  Pending p{slot, std::move(path), std::move(component), std::move(errorPath), std::move(fieldPath), owner_,
            context_ ? context_->file : std::string()};
  if (!p.path.empty() && p.path.front() == '/')
    global_.push_back(std::move(p));
  else if (context_)
    context_->pending.push_back(std::move(p));
}

void ObjectBuilder::ResetField(std::string_view fieldPath) {
  auto inside = [&](const Pending& p) {
    if (p.owner != owner_) return false;
    std::string_view f = p.fieldPath;
    return f.substr(0, fieldPath.size()) == fieldPath && (f.size() == fieldPath.size() || f[fieldPath.size()] == '/');
  };
  std::erase_if(global_, inside);
  if (context_) std::erase_if(context_->pending, inside);
}

void ObjectBuilder::ResolveOne(const Pending& p, SceneObject* target, std::string reason) {
  if (!target) {
    Error(p.file, p.errorPath, reason);
    return;
  }
  Component* component = nullptr;
  if (!p.component.empty()) {
    const TypeInfo* type = TypeRegistry::Instance().Find(p.component);
    if (!type || !type->isComponent) {
      Error(p.file, p.errorPath + "/component", "unknown component type '" + p.component + "'");
      return;
    }
    for (auto& c : target->Components()) {
      if (!c->Destroyed() && c->Type() && c->Type()->IsA(*type)) {
        component = c.get();
        break;
      }
    }
    if (!component) {
      Error(p.file, p.errorPath, "no " + p.component + " on '" + p.path + "'");
      return;
    }
  }
  if (p.slot.assign(p.slot.field, *target, component)) return;
  std::string wanted = p.slot.componentType ? p.slot.componentType->name : std::string("component of this field's type");
  Error(p.file, p.errorPath,
        component ? "the " + p.component + " on '" + p.path + "' is not a " + wanted : "no " + wanted + " on '" + p.path + "'");
}

void ObjectBuilder::Resolve(Context& ctx) {
  for (const Pending& p : ctx.pending) {
    std::string reason;
    SceneObject* target = nullptr;
    if (ctx.isScene)
      target = FindAmong(ctx.sceneRoots, p.path, "scene", &reason);
    else if (ctx.root)
      target = FindByPath(*ctx.root, p.path, "template", &reason);
    ResolveOne(p, target, std::move(reason));
  }
  ctx.pending.clear();
}

bool ObjectBuilder::Finish() {
  std::vector<SceneObject*> roots;
  for (Scene* s : globalScenes_)
    for (SceneObject* r : s->RootObjects()) roots.push_back(r);
  for (const Pending& p : global_) {
    std::string reason;
    std::string_view path = std::string_view(p.path).substr(1);
    SceneObject* target = path.empty() ? nullptr : FindAmong(roots, path, "world", &reason);
    if (path.empty()) reason = "expected a path after '/'";
    if (!target && globalTargetsOptional_ && !path.empty()) continue;
    ResolveOne(p, target, std::move(reason));
  }
  global_.clear();
  // The same broken template can be reached from several places: report each problem once.
  std::set<std::string> seen;
  std::erase_if(errors_, [&](const DataError& e) { return !seen.insert(e.Message()).second; });
  if (errors_.empty()) return true;
  // Gone at once: a tree that failed must not be found before the end of the frame.
  world_.DiscardBuilt(tops_);
  tops_.clear();
  rootInstances_.clear();
  return false;
}

}  // namespace engine
