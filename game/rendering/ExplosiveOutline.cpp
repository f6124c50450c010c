/*
 * Each frame an explosive takes the shared hero's laser and lights itself when its own position is
 * within reach; with no hero, no laser or an inactive one it goes dark.
 */
#include "game/rendering/ExplosiveOutline.h"

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/combat/Laser.h"
#include "game/combat/Player.h"

namespace {
// The hero, found once for all explosives and looked for again at most once a frame while missing.
Player* Hero(engine::World& world) {
  static engine::Ref<Player> hero;
  static int64_t searched = -1;
  static const engine::World* of = nullptr;
  // Another world drops the cached hero and clears the frame mark, so the new world is searched at
  // once, even within the same frame.
  if (of != &world) {
    hero.Reset(nullptr);
    of = &world;
    searched = -1;
  }
  if (!hero && searched != engine::Time::FrameCount()) {
    searched = engine::Time::FrameCount();
    hero.Reset(world.FindObjectOfType<Player>());
  }
  return hero.Get();
}
}  // namespace

void ExplosiveOutline::OnFrame() {
  const Player* hero = Hero(Object().GetWorld());
  const Laser* laser = hero ? hero->Laser() : nullptr;
  bool inReach = false;
  if (laser && laser->IsActiveAndEnabled()) {
    const float reach = laser->MaxLength;
    // Squares are compared to spare the root: an offset of (6, 8, 0) gives 100, just inside a
    // reach of 10.
    inReach = (GetTransform().Position() - laser->GetTransform().Position()).SqrMagnitude() <= reach * reach;
  }
  SetLit(inReach);
}
