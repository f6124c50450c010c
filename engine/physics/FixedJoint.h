// A fixed joint: holds its body where it was relative to the connected body (or to the world).
#pragma once

#include "engine/physics/Joint.h"

namespace engine {

class FixedJoint : public Joint {};

}  // namespace engine
