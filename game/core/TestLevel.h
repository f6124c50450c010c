// Marks the level placed in the play scene for editing; it has no behaviour.
#pragma once

#include "engine/core/Component.h"

class TestLevel : public engine::Component {};
