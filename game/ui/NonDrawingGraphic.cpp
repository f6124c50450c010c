#include "game/ui/NonDrawingGraphic.h"

namespace Orvik::Runtime::InterfaceSystem {

// Adds no quads: the frame's mesh gets nothing from this graphic.
void NonDrawingGraphic::Populate(engine::UiMesh&, float) {}

}  // namespace Orvik::Runtime::InterfaceSystem
