// Which of the store's three arms places a piece: SuitArm::Arm. It lives apart so that the
// element's pieces can name it without the arm's header.
#pragma once

#include "engine/core/FieldVisitor.h"

namespace Skyrail::Gameplay {
enum class SuitArmSide { Left = 0, Right = 1, Back = 2 };
}

SKYRAIL_ENUM(Skyrail::Gameplay::SuitArmSide, Left, Right, Back);
