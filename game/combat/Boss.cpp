#include "game/combat/Boss.h"

#include "engine/core/Quaternion.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/Instantiate.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"

void Boss::Visit(engine::FieldVisitor& v) {
  // No react zone: the boss path, not a sphere, starts his fight.
  DamageObject::Visit(v);
  v.Field("deathEffect", deathEffect);
}

void Boss::OnCreateEnemy() {
  if (const ::GameConfig* config = GameManager::GameConfig()) settings = config->bossSettings;
  stageEventsManager.Reset(GameManager::StageEventsManager());
  if (::StageEventsManager* events = stageEventsManager.Get())
    events->OnEnterBossSplineEvent.AddListener(this, &Boss::OnEnterBossSpline);
  SetHP(settings.HP);
  // Out of harm's way until his fight: a boss burnt on the run-up would leave the boss path with
  // nobody to end it.
  SetImmune(true);
}

void Boss::OnEnterBossSpline() {
  SetImmune(false);
  if (engine::trace::Enabled())
    engine::trace::Write("event", "Boss.OnEnterBossSpline",
                         engine::trace::Args()
                             .Add(Object().Name())
                             .Add(settings.delayBeforeReactingToPlayer)
                             .Add(settings.timeToKillPlayer));
  // Game time: the slow motion stretches the clock in real time.
  Invoke("ReactToPlayer", settings.delayBeforeReactingToPlayer, [this] { ReactToPlayer(); });
  Invoke("KillPlayer", settings.timeToKillPlayer, [this] { KillPlayer(); });
  if (::StageEventsManager* events = stageEventsManager.Get())
    events->OnEnterBossSplineEvent.RemoveListener(this, &Boss::OnEnterBossSpline);
}

void Boss::ReactToPlayer() {
  // A clock shorter than the delay, or a level already lost to the energy: no slow motion after the end.
  if (LevelEnded()) return;
  if (engine::trace::Enabled()) engine::trace::Write("event", "Boss.ReactToPlayer", engine::trace::Args().Add(Object().Name()));
  if (::StageProgressManager* progress = GameManager::StageProgressManager())
    if (StagePlayer* player = progress->Player()) player->BeginTimeScale(*this);
}

void Boss::EndTimeScale() {
  if (::StageProgressManager* progress = GameManager::StageProgressManager())
    if (StagePlayer* player = progress->Player()) player->EndTimeScale(*this);
}

void Boss::KillPlayer() {
  if (engine::trace::Enabled()) engine::trace::Write("event", "Boss.KillPlayer", engine::trace::Args().Add(Object().Name()));
  EndTimeScale();
  Enemy::KillPlayer();
  if (::StageManager* stage = stageManager.Get()) stage->FailGame();
}

void Boss::DestroyThis() {
  EndTimeScale();
  if (::StageEventsManager* events = stageEventsManager.Get()) events->OnBossDeadEvent.Invoke();
  TraceDeath();
  if (deathEffect) {
    const engine::Vector3 at = GetTransform().Position() + engine::Vector3::Up() * 1.6f;
    engine::Instantiate(deathEffect, at, engine::Quaternion::Identity());
  }
  // Takes the pending "ReactToPlayer" and "KillPlayer" calls with it.
  engine::Destroy(Object());
}
