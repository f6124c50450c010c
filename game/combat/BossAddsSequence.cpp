/*
 * Switches the listed objects off at creation and on again when the boss's react-zone event fires.
 * Visit reports data that names no boss, because that event is the only thing here that wakes
 * them.
 */
#include "game/combat/BossAddsSequence.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/data/RefField.h"
#include "game/combat/Enemy.h"

namespace Skyrail::Gameplay {

void BossAddsSequence::Visit(engine::FieldVisitor& v) {
  v.Field("adds", adds);
  v.Field("boss", boss);
  // Adds that nothing wakes would sleep through the fight: the data must name the boss.
  if (v.IsReading() && !boss) {
    // An empty boss reference alone is not reported: the raw field is read again, and only a
    // missing path counts, so a path that was given but did not resolve passes this check.
    std::string ref;
    std::string component;
    if (v.BeginObject("boss")) {
      v.VisitString("ref", ref);
      v.VisitString("component", component);
      v.EndObject();
    }
    if (ref.empty()) v.ReportError("boss", "the adds need the boss whose fight wakes them");
  }
}

void BossAddsSequence::OnCreate() {
  if (::Enemy* enemy = boss.Get()) enemy->OnPlayerEnterReactZoneEvent.AddListener(this, &BossAddsSequence::PlayerHandler);
  for (auto& ref : adds)
    if (engine::SceneObject* add = ref.Get()) add->SetActive(false);
}

void BossAddsSequence::PlayerHandler(engine::Transform*) {
  int woken = 0;
  for (auto& ref : adds)
    if (engine::SceneObject* add = ref.Get()) {
      add->SetActive(true);
      ++woken;
    }
  if (engine::trace::Enabled())
    engine::trace::Write("event", "BossAddsSequence.PlayerHandler", engine::trace::Args().Add(Object().Name()).Add(woken));
}

}  // namespace Skyrail::Gameplay
