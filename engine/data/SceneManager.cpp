#include "engine/data/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/data/LoadFailure.h"
#include "engine/data/ObjectBuilder.h"

namespace engine {
namespace {
SceneManager* current = nullptr;

void Report(const std::vector<DataError>& errors, std::vector<DataError>* out) {
  for (const DataError& e : errors) LogError(e.Message());
  if (out) out->insert(out->end(), errors.begin(), errors.end());
}

// A scene the game moves to that cannot be built leaves it stuck where it is (the loader waiting).
// A load replaced by a later one is no failure.
void ReportFailure(const std::vector<DataError>& errors) {
  if (errors.size() == 1 && errors[0].reason == "load replaced by a later one") return;
  load_failure::Report(errors);
}

// Loads the templates a scene instances, so activation has only building left to do.
void Preload(AssetDatabase& database, const Json& node, std::vector<DataError>& errors, int depth = 0) {
  if (depth > 512) return;  // the build reports trees this deep
  if (node.is_array()) {
    for (const Json& each : node) Preload(database, each, errors, depth + 1);
    return;
  }
  if (!node.is_object()) return;
  if (auto t = node.find("template"); t != node.end() && t->is_string() && AssetDatabase::CheckPath(t->get<std::string>(), nullptr))
    database.LoadTemplate(t->get<std::string>(), errors);
  for (const char* key : {"objects", "children"})
    if (auto list = node.find(key); list != node.end()) Preload(database, *list, errors, depth + 1);
}
}  // namespace

SceneManager::SceneManager(World& world, AssetDatabase& database) : world_(world), database_(database) { current = this; }

SceneManager::~SceneManager() {
  if (pending_ && !pending_->done_) world_.SetPendingActivation(nullptr);
  if (current == this) current = nullptr;
}

SceneManager* SceneManager::Current() { return current; }

bool SceneManager::Prepare(SceneLoadOperation& op) {
  op.prepared_ = true;
  std::string reason;
  if (!AssetDatabase::CheckPath(op.name_, &reason)) {
    op.errors_.push_back({"scenes/", "", reason});
    return false;
  }
  op.file_ = "scenes/" + op.name_ + ".json";
  if (!database_.ReadFile(op.file_, op.json_, op.errors_)) return false;
  std::vector<DataError> ignored;  // the build reports them where the templates are used
  Preload(database_, op.json_, ignored);
  op.progress_ = 0.9f;
  return true;
}

bool SceneManager::Activate(SceneLoadOperation& op) {
  ++activating_;
  bool ok = Build(op);
  if (--activating_ == 0) {
    // No load is parked any more: roots still in the building scene were pulled out of a parked
    // tree by a handler meanwhile, and belong to no scene.
    std::vector<SceneObject*> strays = world_.BuildingScene().RootObjects();
    if (!strays.empty()) world_.DiscardBuilt(strays);
  }
  return ok;
}

bool SceneManager::Build(SceneLoadOperation& op) {
  ObjectBuilder builder(world_, database_);
  // Built beside the running scene, which stays untouched if anything is wrong, and out of sight
  // of finds until it is whole.
  builder.SetParkingScene(&world_.BuildingScene());
  builder.SetGlobalScenes({&world_.PersistentScene(), &world_.BuildingScene()});
  {
    World::BuildScope scope(world_);
    builder.BuildScene(op.json_, op.file_);
  }
  if (!builder.Finish()) {
    op.errors_ = builder.Errors();
    return false;
  }
  Scene& scene = world_.ReplaceActiveScene(op.name_);
  if (&scene != &world_.ActiveScene()) {
    // A handler of the outgoing scene loaded another scene meanwhile: the later load wins.
    world_.DiscardBuilt(builder.Tops());
    op.errors_.push_back({op.file_, "", "load replaced by a later one"});
    return false;
  }
  scene.SetPath(op.file_);
  world_.MoveToScene(builder.Tops(), scene);
  trace::Write("scene", op.name_);
  for (auto& [object, path] : builder.RootInstances()) trace::WriteField("spawn", object->Name(), "path", path);
  world_.WakeTrees(builder.Tops());
  op.json_ = Json();
  return true;
}

bool SceneManager::LoadScene(std::string_view name, std::vector<DataError>* errors) {
  SceneLoadOperation op;
  op.name_ = std::string(name);
  bool ok = Prepare(op) && Activate(op);
  if (!ok) {
    Report(op.errors_, errors);
    ReportFailure(op.errors_);
  }
  return ok;
}

bool SceneManager::Step(const std::shared_ptr<SceneLoadOperation>& op) {
  if (op->done_) return true;
  if (!op->prepared_ && !Prepare(*op)) {
    op->done_ = true;
    Report(op->errors_, nullptr);
    ReportFailure(op->errors_);
    return true;
  }
  if (!op->allowActivation_) return false;
  if (!Activate(*op)) {
    Report(op->errors_, nullptr);
    ReportFailure(op->errors_);
  }
  op->done_ = true;
  op->progress_ = 1;
  return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  if (pending_ && !pending_->done_) {
    pending_->done_ = true;
    pending_->errors_.push_back({"scenes/" + pending_->name_ + ".json", "", "load replaced by a later one"});
  }
  auto op = std::make_shared<SceneLoadOperation>();
  op->name_ = std::string(name);
  pending_ = op;
  world_.SetPendingActivation([this, op] { return Step(op); });
  return op;
}

bool SceneManager::LoadFirstScene(std::vector<DataError>* errors) {
  const std::string& first = database_.Project().FirstScene();
  if (first.empty()) {
    Report({{"project.json", "/firstScene", "no first scene named"}}, errors);
    return false;
  }
  return LoadScene(first, errors);
}

}  // namespace engine
