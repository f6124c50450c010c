/*
 * Listeners attached on the first frame turn gameplay events into named cues, all raised through
 * Cue with the hero's position and object. Damage also starts the Flash routine, which switches
 * the emission of the materials on, waits and switches it off. flashing_ ties the two together: it
 * keeps flashes from overlapping and tells SetFlash whether there is anything to undo.
 */
#include "game/presentation/HeroFeedback.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/core/GameCues.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/player/Health.h"
#include "game/player/PlayerController.h"

void HeroFeedback::Visit(engine::FieldVisitor& v) {
  v.Field("flashTime", flashTime);
  v.Field("flashColor", flashColor);
  // Written as a negated range so that NaN, which fails both comparisons, is reported too.
  if (v.IsReading() && !(flashTime > 0 && flashTime <= 2)) v.ReportError("flashTime", "must be above 0 and at most 2 seconds");
}

void HeroFeedback::Cue(const char* name) { GameCues::Raise(name, "Hero", GetTransform().Position(), &Object()); }

// Every source is optional: without a controller, health or stage only the cues it would feed are
// missing.
void HeroFeedback::OnFirstFrame() {
  if (auto* controller = GetComponent<PlayerController>()) {
    controller->onTakeOff.AddListener(*this, [this] { Cue("Jump"); });
    controller->onLand.AddListener(*this, [this] { Cue("Land"); });
  }
  if (auto* health = GetComponent<Skyrail::Gameplay::Health>()) {
    health->onDamage.AddListener(this, &HeroFeedback::OnDamage);
    health->onDeath.AddListener(*this, [this](float, engine::SceneObject*) { Cue("HeroKilled"); });
  }
  if (::StageEventsManager* events = GameManager::StageEventsManager()) {
    events->OnEnterJumpZoneEvent.AddListener(*this, [this] { Cue("TapZone"); });
    events->OnCheckpointActivated.AddListener(*this, [this] { Cue("Checkpoint"); });
  }
  if (::StageManager* stage = GameManager::StageManager()) stage->OnLevelEndEvent.AddListener(this, &HeroFeedback::OnLevelEnd);
}

// Ends the glow at once if the component is disabled in mid-flash, and clears flashing_ so that a
// later hit can flash again.
void HeroFeedback::OnDisable() { SetFlash(false); }

void HeroFeedback::OnDamage(float, float current, float, engine::SceneObject*) {
  // A death has its own cue; the flash shows either way.
  if (current > 0) Cue("HeroHit");
  // A hit during a flash neither restarts nor extends it: with 0.12 seconds, hits at 0 and 0.05
  // give one flash that ends at about 0.12.
  if (!flashing_) StartRoutine(Flash());
}

void HeroFeedback::OnLevelEnd(bool victory) { Cue(victory ? "Win" : "Lose"); }

engine::Routine HeroFeedback::Flash() {
  engine::trace::Write("feedback", "HeroFeedback.Flash", engine::trace::Args().Add(flashTime));
  SetFlash(true);
  // Real time: a hit in slow motion flashes as briefly as any other.
  co_await engine::RealSeconds{flashTime};
  SetFlash(false);
}

void HeroFeedback::SetFlash(bool on) {
  // Switching off without a flash leaves the materials alone, so a disable does not strip emission
  // from a hero who was not flashing.
  if (!on && !flashing_) return;
  flashing_ = on;
  auto apply = [&](engine::Renderer* renderer) {
    for (engine::Material* material : renderer->Materials()) {
      if (!material) continue;
      if (on) {
        material->EnableKeyword("_EMISSION");
        material->SetColor("_EmissionColor", flashColor);
      } else {
        material->DisableKeyword("_EMISSION");
      }
    }
  };
  // Renderers are looked up on each call instead of being kept, so no pointer to a removed part is
  // held between on and off.
  for (auto* r : Object().GetComponentsInChildren<engine::MeshRenderer>(true)) apply(r);
  for (auto* r : Object().GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) apply(r);
}
