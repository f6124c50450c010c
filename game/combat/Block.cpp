/*
 * Takes its hit points from the config and destroys itself when something tagged Player collides
 * with it, however many hit points are left.
 */
#include "game/combat/Block.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"

void Block::OnCreateDamageObject() {
  if (const ::GameConfig* config = GameManager::GameConfig()) settings = config->blockSettings;
  SetHP(settings.HP);
}

void Block::OnCollisionEnter(const engine::Collision& collision) {
  // The tag may sit on the collider's object or on the rigid body's object; either one counts.
  const bool player = (collision.collider && collision.collider->Object().CompareTag("Player")) ||
                      (collision.rigidBody && collision.rigidBody->Object().CompareTag("Player"));
  if (player && !IsDead()) DestroyThis();
}
