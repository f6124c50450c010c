// Names and timings of the hero's second animation driver; every name is turned into the animator's
// hash once, when the asset is read.
#pragma once

#include <string>
#include <vector>

#include "engine/data/Asset.h"

namespace engine {
class FieldVisitor;
}

namespace Skyrail::Gameplay {

// Generates a getter that returns a const reference to the member and a setter that copies into
// it. The setter touches nothing else, so changing a name leaves its hash as it was.
#define SKYRAIL_SETTING_PROPERTY(Type, Name, member) \
  const Type& Name() const { return member; }        \
  void Set##Name(const Type& v) { member = v; }

// Holds each name beside the hash derived from it. The names are what is stored; the hashes are
// what PlayerAnimation hands to the animator, so they must be computed before the first lookup.
class PlayerAnimationSetting : public engine::Asset {
 public:
  static constexpr const char* path = "Assets/Data/Player";

  // One of several clips for the same moment; PlayerAnimation draws an entry at random.
  struct AnimationData {
    std::string state = "Name";
    float duration = 1;
    // Set by ComputeIds from state. PlayerAnimation treats 0 as no clip.
    int id = 0;  // not serialised
    void Visit(engine::FieldVisitor& v);
  };

  // After SetRunState("Sprint"), for example, RunId() still gives the hash of the old name until
  // ComputeIds runs.
  SKYRAIL_SETTING_PROPERTY(std::string, FlyVerticalName, flyVerticalName_)
  SKYRAIL_SETTING_PROPERTY(std::string, FlyHorizontalName, flyHorizontalName_)
  SKYRAIL_SETTING_PROPERTY(std::string, ShootVerticalName, shootVerticalName_)
  SKYRAIL_SETTING_PROPERTY(std::string, ShootHorizontalName, shootHorizontalName_)
  SKYRAIL_SETTING_PROPERTY(float, FlyDampTime, flyDampTime_)
  SKYRAIL_SETTING_PROPERTY(float, ShootDampTime, shootDampTime_)
  SKYRAIL_SETTING_PROPERTY(float, CrossFadeTime, crossFadeTime_)
  SKYRAIL_SETTING_PROPERTY(float, ShootCrossFadeTime, shootCrossFadeTime_)
  SKYRAIL_SETTING_PROPERTY(std::string, IdleState, idleState_)
  SKYRAIL_SETTING_PROPERTY(std::string, RunState, runState_)
  SKYRAIL_SETTING_PROPERTY(std::string, FlyState, flyState_)
  SKYRAIL_SETTING_PROPERTY(std::string, ShootState, shootState_)
  SKYRAIL_SETTING_PROPERTY(std::string, FallState, fallState_)
  SKYRAIL_SETTING_PROPERTY(std::vector<AnimationData>, LandStates, landStates_)
  SKYRAIL_SETTING_PROPERTY(std::string, JumpState, jumpState_)
  SKYRAIL_SETTING_PROPERTY(std::vector<AnimationData>, TakeOffStates, takeOffStates_)
  SKYRAIL_SETTING_PROPERTY(std::string, DizzyState, dizzyState_)

  SKYRAIL_SETTING_PROPERTY(int, FlyVerticalId, flyVerticalId_)
  SKYRAIL_SETTING_PROPERTY(int, FlyHorizontalId, flyHorizontalId_)
  SKYRAIL_SETTING_PROPERTY(int, ShootVerticalId, shootVerticalId_)
  SKYRAIL_SETTING_PROPERTY(int, ShootHorizontalId, shootHorizontalId_)
  SKYRAIL_SETTING_PROPERTY(int, IdleId, idleId_)
  SKYRAIL_SETTING_PROPERTY(int, RunId, runId_)
  SKYRAIL_SETTING_PROPERTY(int, FlyId, flyId_)
  SKYRAIL_SETTING_PROPERTY(int, ShootId, shootId_)
  SKYRAIL_SETTING_PROPERTY(int, FallId, fallId_)
  SKYRAIL_SETTING_PROPERTY(int, JumpId, jumpId_)
  SKYRAIL_SETTING_PROPERTY(int, DizzyId, dizzyId_)

  // Fills the hashes from the names (done after every read).
  void ComputeIds();
  void Visit(engine::FieldVisitor& v);

 private:
  std::string flyVerticalName_ = "Blend_Y";
  std::string flyHorizontalName_ = "Blend_X";
  std::string shootVerticalName_ = "Blend_Y";
  std::string shootHorizontalName_ = "Blend_X";
  // Damping passed to the animator with each frame's time step; by default the aim's is a quarter
  // of the flight's, so aiming follows its input more quickly.
  float flyDampTime_ = 0.25f;
  float shootDampTime_ = 0.0625f;
  float crossFadeTime_ = 0.125f;
  // PlayerAnimation uses this for Shoot alone; its other fades take crossFadeTime_.
  float shootCrossFadeTime_ = 0.125f;
  std::string idleState_ = "Idle";
  std::string runState_ = "Run";
  std::string flyState_ = "Fly";
  std::string shootState_ = "Shoot";
  std::string fallState_ = "Fall";
  // Empty unless filled from outside; the Land state then requests no clip and the current one
  // goes on.
  std::vector<AnimationData> landStates_;
  std::string jumpState_ = "Jump";
  std::vector<AnimationData> takeOffStates_;
  std::string dizzyState_ = "Dizzy";

  // Not visited, so they are neither saved nor loaded; they stay 0 until ComputeIds runs.
  int flyVerticalId_ = 0, flyHorizontalId_ = 0, shootVerticalId_ = 0, shootHorizontalId_ = 0;
  int idleId_ = 0, runId_ = 0, flyId_ = 0, shootId_ = 0, fallId_ = 0, jumpId_ = 0, dizzyId_ = 0;
};

#undef SKYRAIL_SETTING_PROPERTY

}  // namespace Skyrail::Gameplay
