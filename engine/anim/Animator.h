// The animator: plays the states of a controller on the humanoid bones found under its object,
// cross-fades between them, keeps the controller's parameters, fires clip events as playback
// crosses them (calling methods the object's components expose) and, when asked, hands the clip's
// root motion to those components. Advanced once a frame by the animation system (phase 7).
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/HumanBone.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class World;

enum class AnimatorUpdateMode { Normal, UnscaledTime };

}  // namespace engine

SKYRAIL_ENUM(engine::AnimatorUpdateMode, Normal, UnscaledTime);

namespace engine {

struct AnimatorStateInfo {
  int nameHash = 0;  // 0: no state
  std::string name;
  // Whole loops count up: 2.25 is a quarter into the third pass.
  float normalizedTime = 0;
  float length = 0;  // seconds
  float speed = 1;
  bool loop = false;
  bool IsName(std::string_view stateName) const;
};

class Animator : public Component {
 public:
  static int StringToHash(std::string_view name);

  Animator() = default;
  Animator(const Animator& other);

  AnimatorController* Controller() const { return controller_.Get(); }
  // Starts every layer over in its default state.
  void SetController(AnimatorController* controller);
  // Hand the clips' root motion to this object's components (OnAnimatorMove, DeltaPosition); the
  // animator itself never moves the object.
  bool ApplyRootMotion() const { return applyRootMotion_; }
  void SetApplyRootMotion(bool apply) { applyRootMotion_ = apply; }
  AnimatorUpdateMode UpdateMode() const { return updateMode_; }
  void SetUpdateMode(AnimatorUpdateMode mode) { updateMode_ = mode; }
  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }

  // Layer -1: the first layer that has the state. An unknown state logs one warning and changes
  // nothing.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);
  void Play(int stateHash, int layer = -1, float normalizedTime = 0);
  // Fades from what the layer shows now to the state over `seconds`, starting `timeOffset` seconds in.
  void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = -1, float timeOffset = 0);
  void CrossFadeInFixedTime(int stateHash, float seconds, int layer = -1, float timeOffset = 0);
  // The same with the duration as a fraction of the current state's length and a normalised offset.
  void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1, float normalizedOffset = 0);
  void CrossFade(int stateHash, float normalizedDuration, int layer = -1, float normalizedOffset = 0);
  bool HasState(int layer, int stateHash) const;

  void SetFloat(std::string_view name, float value);
  void SetFloat(int hash, float value);
  // Moves the parameter towards value, reaching it in about dampTime (a critically damped spring).
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
  void SetFloat(int hash, float value, float dampTime, float deltaTime);
  float GetFloat(std::string_view name) const;
  float GetFloat(int hash) const;
  void SetBool(std::string_view name, bool value);
  void SetBool(int hash, bool value);
  bool GetBool(std::string_view name) const;
  bool GetBool(int hash) const;

  // Finds the bones again (parts and bodies may have changed), puts them back in their rest pose,
  // resets the parameters and starts every layer over in its default state.
  void Rebind();
  Transform* GetBoneTransform(HumanBone bone) const;

  int LayerCount() const { return static_cast<int>(layers_.size()); }
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);
  // The state last asked for (during a cross-fade, the incoming one).
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  // The incoming state's weight in the layer's cross-fade, 0 to 1 (1 when there is none).
  float TransitionProgress(int layer) const;

  // Poses the bones from `clip` at `time` seconds, laid over what the states show by `weight`, at
  // once and after every update until cleared: how a timeline's animation track drives a body.
  void SetClipOverride(const AnimationClip* clip, float time, float weight = 1);
  void ClearClipOverride();

  // World-space travel of the last update (zero unless root motion is handed over).
  Vector3 DeltaPosition() const { return deltaPosition_; }

  // Advances playback by deltaTime, writes the pose, hands over root motion, fires events.
  void Update(float deltaTime);
  // The time this animator runs on this frame (scaled or not, as its update mode says).
  float FrameDelta() const;

  void Visit(FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Playback {
    int state = -1;        // index into the layer's states
    double time = 0;       // normalised; loops count up
    bool startInclusive = true;  // an event at the very start fires on the first advance
  };
  struct LayerRuntime {
    Playback current, previous;
    bool fading = false;
    bool fromFrozen = false;  // a fade interrupted: fade out of the last pose shown
    float fadeDuration = 0;
    float fadeElapsed = 0;
    float weight = 1;
    Pose frozen, last;
    uint32_t frozenMask = 0, lastMask = 0;
  };
  struct PendingEvent {
    double at;
    const ClipEvent* event;
  };
  static constexpr uint32_t kHipsPositionBit = 1u << 31;

  void EnsureBound();
  void BindBones();
  void ResetLayers();
  void ResetParameters();
  bool FindState(int hash, int layer, int& layerOut, int& stateOut) const;
  void WarnUnknownState(std::string_view what) const;
  void StartState(int layer, int state, double normalizedTime, float fadeSeconds);
  const AnimatorState& StateAt(int layer, int state) const;
  bool StateLoops(const AnimatorState& state) const;
  float StateLength(const AnimatorState& state) const;
  // Weights of the state's motions (one entry, 1, for a clip state).
  void MotionWeights(const AnimatorState& state, float* weights) const;
  // The state's pose over the rest pose; returns the bones it keys.
  uint32_t SampleState(const AnimatorState& state, double time, Pose& pose) const;
  Vector3 RootTravel(const AnimatorState& state, double from, double to) const;
  void CollectEvents(const AnimatorState& state, Playback& playback, double from, double to);
  void Evaluate();
  void Dispatch();

  struct Param {
    int hash = 0;
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float value = 0;
    bool flag = false;
    float velocity = 0;
  };
  // A missing parameter is named in the warning by `name` when byName, else by its hash.
  Param* FindParam(int hash, std::string_view name, bool byName);
  const Param* FindParam(int hash, std::string_view name, bool byName) const;

  // Designer fields.
  Ref<AnimatorController> controller_;
  bool applyRootMotion_ = false;
  AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
  float speed_ = 1;

  // Runtime.
  const AnimatorController* boundController_ = nullptr;
  bool bonesBound_ = false;
  std::array<Ref<Transform>, kHumanBoneCount> bones_{};
  std::array<Quaternion, kHumanBoneCount> restRotations_{};
  std::array<Vector3, kHumanBoneCount> restPositions_{};
  Pose rest_;
  std::vector<LayerRuntime> layers_;
  std::vector<Param> params_;
  std::vector<PendingEvent> pending_;
  std::vector<PendingEvent> dispatchRoom_;  // Dispatch's scratch, empty between updates
  std::vector<Ref<Component>> receiversRoom_;
  Vector3 deltaPosition_{0, 0, 0};
  Ref<AnimationClip> overrideClip_;
  float overrideTime_ = 0;
  float overrideWeight_ = 0;
  World* world_ = nullptr;
  mutable std::set<std::string> warned_;
};

}  // namespace engine
