/*
 * Waits for the parent enemy's death event, then detaches and moves the part down with growing
 * speed. A trigger contact with an object tagged Ground or Player only sets a flag; the falling
 * routine sees it on its next pass and destroys the object.
 */
#include "game/combat/AirshipObject.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "game/combat/Enemy.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"

void AirshipObject::Visit(engine::FieldVisitor& v) { v.Field("fallingSpeedPerSecond", fallingSpeedPerSecond); }

void AirshipObject::OnCreate() {
  if (Enemy* enemy = GetComponentInParent<Enemy>(true)) enemy->OnThisEnemyDeadEvent.AddListener(this, &AirshipObject::ActivateDestroying);
}

void AirshipObject::ActivateDestroying() {
  activatedDeath = true;
  GetTransform().SetParent(nullptr, true);
  if (const ::GameConfig* config = GameManager::GameConfig()) fallingSpeedPerSecond = config->airshipSettings.fallingSpeedPerSecond;
  // OnTriggerEnter is what ends the fall, so the meshes become triggers before the routine starts.
  for (engine::MeshCollider* mesh : GetComponentsInChildren<engine::MeshCollider>(true)) {
    mesh->SetConvex(true);
    mesh->SetIsTrigger(true);
  }
  StartRoutine(ProcessFalling());
}

void AirshipObject::OnTriggerEnter(engine::Collider& other) {
  // Contacts made while the airship still lives do not count; a part marked that early would
  // vanish as soon as it began to fall.
  if (!activatedDeath) return;
  if (other.Object().CompareTag("Ground") || other.Object().CompareTag("Player")) {
    isDeadCollided = true;
    if (engine::trace::Enabled())
      engine::trace::Write("event", "AirshipObject.DeadCollided", engine::trace::Args().Add(Object().Name()).Add(other.Object().Name()));
  }
}

engine::Routine AirshipObject::ProcessFalling() {
  float speed = 0;
  while (true) {
    if (isDeadCollided) {
      engine::Destroy(Object());
      co_return;
    }
    const float dt = engine::Time::DeltaTime();
    // Speed grows before the move: at 9.81 and steps of 0.1 s it is 0.981 and then 1.962, which
    // gives moves of 0.0981 and 0.1962.
    speed += fallingSpeedPerSecond * dt;
    // Along its own downward axis, in its local frame.
    GetTransform().Translate(engine::Vector3{0, -1, 0} * (speed * dt), false);
    co_await engine::NextFrame{};
  }
}
