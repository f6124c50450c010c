// Plays an animator's states in turn, each for a set time, cross-fading between them, and may sweep
// two blend parameters round a circle meanwhile: a showcase and test driver for rigs. With
// `tracePose` and tracing on it writes a "StateCycler.Pose" line each frame: the object, the state, its
// normalised time and the world positions of the head, lower arms, hands, lower legs, feet and toes.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

struct CyclerStep {
  std::string state;
  float seconds = 2;
  float fade = 0.2f;
  void Visit(FieldVisitor& v);
};

class StateCycler : public Component {
 public:
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnLateFrame() override;
  void Visit(FieldVisitor& v) override;
  int StepIndex() const { return step_; }
  // Receivers of the rig clips' events, so the showcase shows them in the trace.
  void Land();
  void TakeOff();

 private:
  void Begin(int step, bool fade);

  Ref<Animator> animator_;  // empty: the one on this object
  std::vector<CyclerStep> steps_;
  std::string parameterX, parameterY;
  float sweepRadius_ = 1;
  float sweepSpeed_ = 1.5f;  // radians per second
  bool tracePose_ = false;

  int step_ = -1;
  float elapsed_ = 0;
  float angle_ = 0;
};

}  // namespace engine
