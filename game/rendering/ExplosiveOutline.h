// A barrel or a box of explosive outlined in the explosive colour while the hero's beam is on and
// the explosive is within its reach (the laser's MaxLength from the laser): what one shot could
// set off now.
#pragma once

#include "game/rendering/OutlineHighlight.h"

class ExplosiveOutline : public OutlineHighlight {
 public:
  ExplosiveOutline() { meaning = Meaning::Explosive; }
  void OnFrame() override;
};
