/*
 * Moves a bullet along its own forward axis and destroys its whole scene object when a timer runs
 * out. OnCreate copies the settings from the small enemy's part of the game config, because the
 * first frame starts the timer with the lifetime found there.
 */
#include "game/combat/Bullet.h"

#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"

void Bullet::OnCreate() {
  // Without a config the defaults of BulletSettings stay in force.
  if (const ::GameConfig* config = GameManager::GameConfig()) settings = config->smallEnemy.bulletSettings;
  if (engine::trace::Enabled()) {
    const engine::Vector3 p = GetTransform().Position();
    const engine::Vector3 f = GetTransform().Forward();
    engine::trace::Write("event", "Bullet.Spawn",
                         engine::trace::Args().Add(p.x).Add(p.y).Add(p.z).Add(f.x).Add(f.y).Add(f.z));
  }
}

void Bullet::OnFirstFrame() { Invoke("DestroyThis", settings.selfDestroyTime, [this] { DestroyThis(); }); }

void Bullet::OnFrame() {
  engine::Transform& t = GetTransform();
  t.SetPosition(t.Position() + t.Forward() * (settings.speed * engine::Time::DeltaTime()));
}

void Bullet::DestroyThis() {
  if (engine::trace::Enabled()) {
    const engine::Vector3 p = GetTransform().Position();
    engine::trace::Write("event", "Bullet.DestroyThis", engine::trace::Args().Add(p.x).Add(p.y).Add(p.z));
  }
  engine::Destroy(Object());
}
