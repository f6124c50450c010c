// The row of checkpoint markers: one per checkpoint zone of the level plus one for the finish,
// centred, filled left to right as checkpoints are reached (at once for those reached before a
// restart) and the last on a win.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/RefField.h"

namespace engine {
class Image;
}

class UCheckpoints : public engine::Component {
 public:
  std::string checkpointFilledSprite;
  engine::TemplateRef checkpointPointPrefab;
  // Markers not yet filled, left to right.
  std::vector<engine::Ref<engine::Image>> images;
  float xOffset = 90;

  void SpawnCheckpointPoints(int number);
  void FillCheckpoint();
  void OnLevelEnd(bool isVictory);

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
};
