// The enumerations the suit catalogue, the hero's suit and the store share. Stored as integers.
#pragma once

#include "engine/core/FieldVisitor.h"

namespace Skyrail::Gameplay {

// How an element is unlocked: Base is the starting suit, Level by the level counter, Soft with
// money, Hard with watched rewarded videos.
enum class Currency { Base = 0, Level = 1, Soft = 2, Hard = 3 };

enum class SuitSlot { Head = 0, Chest = 1, Arms = 2, Legs = 3 };

}  // namespace Skyrail::Gameplay

SKYRAIL_ENUM(Skyrail::Gameplay::Currency, Base, Level, Soft, Hard);
SKYRAIL_ENUM(Skyrail::Gameplay::SuitSlot, Head, Chest, Arms, Legs);
