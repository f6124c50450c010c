#include "game/combat/GunAim.h"

#include <algorithm>

#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"

namespace GunAim {
void Step(engine::Transform& bone, const engine::Transform& target, float deltaTime) {
  const engine::Vector3 d = target.Position() - bone.Position();
  // The barrel is modelled along the bone's y axis, hence the quarter turn about x.
  const engine::Quaternion goal = engine::Quaternion::LookRotation(d, engine::Vector3::Up()) * engine::Quaternion::Euler(90, 0, 0);
  bone.SetRotation(engine::Quaternion::Lerp(bone.Rotation(), goal, std::min(1.0f, 20 * deltaTime)));
}
}  // namespace GunAim
