// The humanoid bones every body shares by name, so one clip plays on any body whose scene objects
// carry these names ("Hips", "LeftUpperArm", ...).
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/FieldVisitor.h"

namespace engine {

enum class HumanBone {
  Hips,
  Spine,
  Chest,
  Neck,
  Head,
  LeftShoulder,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightShoulder,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  LeftToes,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  RightToes,
};

inline constexpr int kHumanBoneCount = 21;

std::string_view HumanBoneName(HumanBone bone);
std::optional<HumanBone> FindHumanBone(std::string_view name);

}  // namespace engine

SKYRAIL_ENUM(engine::HumanBone, Hips, Spine, Chest, Neck, Head, LeftShoulder, LeftUpperArm, LeftLowerArm, LeftHand,
             RightShoulder, RightUpperArm, RightLowerArm, RightHand, LeftUpperLeg, LeftLowerLeg, LeftFoot, LeftToes,
             RightUpperLeg, RightLowerLeg, RightFoot, RightToes);
