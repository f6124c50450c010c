// An enemy outlined in the threat colour while its react zone holds the hero (the moment to shoot
// it before it shoots), on the enemy's root next to its Enemy component.
#pragma once

#include "game/rendering/OutlineHighlight.h"

class ThreatOutline : public OutlineHighlight {
 public:
  ThreatOutline() { meaning = Meaning::Threat; }
  void OnFrame() override;
};
