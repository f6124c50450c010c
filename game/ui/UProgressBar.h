// The level's progress in the HUD: a thin track under the energy bar whose fill and marker follow
// the hero from the level's start to the end of its finish path. A trace line marks every tenth.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
class Slider;
}  // namespace engine

class UProgressBar : public engine::Component {
 public:
  engine::Ref<engine::Slider> slider;
  engine::Ref<engine::RectTransform> marker;  // rides the fill's end
  std::string finishName = "FinishPath";      // the level's path whose end is the finish

  float Progress() const { return progress_; }

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
  void OnLateFrame() override;

 private:
  void Show(float progress);

  bool found_ = false;
  float startZ_ = 0;
  float endZ_ = 1;
  float progress_ = 0;
  int tenths_ = -1;
};
