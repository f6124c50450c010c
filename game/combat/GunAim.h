// The one step by which a tank's turret and an airship's guns turn towards the hero each frame:
// the bone's local y axis eases onto the line to the target.
#pragma once

namespace engine {
class Transform;
}

namespace GunAim {
void Step(engine::Transform& bone, const engine::Transform& target, float deltaTime);
}
