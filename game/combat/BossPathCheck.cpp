/*
 * Reports levels in which a jump zone is marked as a boss path but no boss exists. CheckBossPaths
 * gathers the marked zones from the object tree, searches the same tree for a boss only if it
 * found some, and adds one error per zone that points at the flag in the level's file.
 */
#include "game/combat/BossPathCheck.h"

#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "game/player/JumpZone.h"

namespace {
// By name, so every kind of boss counts without this file knowing each one.
bool IsBoss(const engine::Component& c) {
  // Following the base types lets a class derived from either of the two count as well.
  for (const engine::TypeInfo* t = c.Type(); t; t = t->base)
    if (t->name == "Boss" || t->name == "PhaseBoss") return true;
  return false;
}

// Searches the object, then its children depth-first, and stops at the first boss. Whether an
// object is active is not asked, so a boss that is switched off still counts.
bool HasBoss(const engine::SceneObject& object) {
  for (const auto& c : object.Components())
    if (!c->Destroyed() && IsBoss(*c)) return true;
  const engine::Transform& t = object.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i)
    if (HasBoss(t.GetChild(i)->Object())) return true;
  return false;
}

// The JSON path of a component in the level's file: children by index down from the root.
std::string PathOf(const engine::Component& component, const engine::SceneObject& root) {
  // Built from the end backwards: for component 2 on child 3 of the root's child 0 it starts as
  // /components/2, becomes /children/3/components/2 and ends as
  // /children/0/children/3/components/2.
  std::string path;
  const engine::SceneObject& object = component.Object();
  const auto& list = object.Components();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &component) path = "/components/" + std::to_string(i);
  for (const engine::Transform* t = &object.GetTransform(); t && &t->Object() != &root; t = t->Parent()) {
    const engine::Transform* parent = t->Parent();
    if (!parent) break;
    for (int i = 0; i < parent->ChildCount(); ++i)
      if (parent->GetChild(i) == t) path = "/children/" + std::to_string(i) + path;
  }
  return path;
}

void FindBossPaths(const engine::SceneObject& object, const engine::SceneObject& root, std::vector<const JumpZone*>& out) {
  for (const JumpZone* zone : object.GetComponents<JumpZone>())
    if (zone->jumpSettings.isBossSpline) out.push_back(zone);
  const engine::Transform& t = object.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) FindBossPaths(t.GetChild(i)->Object(), root, out);
}
}  // namespace

void CheckBossPaths(const engine::SceneObject& level, const std::string& file, std::vector<engine::DataError>& errors) {
  std::vector<const JumpZone*> zones;
  FindBossPaths(level, level, zones);
  // A single boss anywhere in the level satisfies all of its boss paths.
  if (zones.empty() || HasBoss(level)) return;
  for (const JumpZone* zone : zones)
    errors.push_back({file, PathOf(*zone, level) + "/jumpSettings/isBossSpline",
                      "a boss path needs a boss in its level (a Boss or a PhaseBoss): without one the hero would fly it "
                      "round for ever"});
}
