/*
 * Plays the states of an AnimatorController on the humanoid bones found by name below the
 * animator's object. Update moves each layer's play time on, collects the clip events passed on
 * the way, has Evaluate blend the layers into one pose and write it to the bones, and then hands
 * out root motion and events. Calls into other components come last, because they may change or
 * destroy the animator. Play times are normalized: 1 is one whole pass of the state, and 2.25 is a
 * quarter into the third. Play and the cross fades just set up a layer's playback, and the next
 * Evaluate shows it.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/data/RefField.h"

namespace engine {

namespace {
// Sizes the weight arrays on the stack; motions past this number take no part in a blend's
// weights.
constexpr int kMaxMotions = BlendTree::kMaxMotions;

// Searches depth first in child order, so of several transforms with the same name the first one
// reached wins. The root itself is not tested.
Transform* FindDescendant(Transform& root, std::string_view name) {
  for (Transform* c : root.Children()) {
    if (c->Object().Name() == name) return c;
    if (Transform* t = FindDescendant(*c, name)) return t;
  }
  return nullptr;
}

// Weighted sum of unit quaternions on one hemisphere, normalised: cheap and stable for poses.
inline Quaternion Blend(Quaternion a, Quaternion b, float t) { return Quaternion::LerpUnclamped(a, b, t); }

// Stays within one pass for negative times too, as when playing backwards: -0.25 gives 0.75.
double Frac(double x) { return x - std::floor(x); }

// Bad text raises no error: strtol and strtof give 0 for text that is no number, and text other
// than "true" or "1" is false.
MethodArg ConvertArgument(size_t kind, const std::string& text) {
  switch (kind) {
    case 1: return MethodArg{text == "true" || text == "1"};
    case 2: return MethodArg{static_cast<int>(std::strtol(text.c_str(), nullptr, 10))};
    case 3: return MethodArg{std::strtof(text.c_str(), nullptr)};
    case 4: return MethodArg{text};
    default: return MethodArg{};
  }
}
}  // namespace

// Hash 0 stands for no state and matches no name.
bool AnimatorStateInfo::IsName(std::string_view stateName) const {
  return nameHash != 0 && nameHash == Animator::StringToHash(stateName);
}

int Animator::StringToHash(std::string_view name) {
  // FNV-1a: stable across runs and builds, so cached ids never go stale.
  uint32_t h = 2166136261u;
  // Read as unsigned char, since a plain char may be signed and bytes above 127 would then hash
  // differently between platforms.
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

// Copies the settings alone. Bones, parameters, layers and play times start at their defaults, so
// the copy binds to the bones of its own object and not to those of the original.
Animator::Animator(const Animator& other)
    : Component(other),
      controller_(other.controller_),
      applyRootMotion_(other.applyRootMotion_),
      updateMode_(other.updateMode_),
      speed_(other.speed_) {}

void Animator::SetController(AnimatorController* controller) {
  controller_.Reset(controller);
  // Forgetting the bound controller makes EnsureBound start parameters and layers afresh even if
  // this controller was already in use.
  boundController_ = nullptr;
  EnsureBound();
}

// --- Binding -------------------------------------------------------------------------------------

void Animator::BindBones() {
  // Bones seen before keep the rest pose they had then; new ones take their pose now as rest.
  std::array<Ref<Transform>, kHumanBoneCount> old = bones_;
  for (int b = 0; b < kHumanBoneCount; ++b) {
    Transform* t = FindDescendant(GetTransform(), HumanBoneName(static_cast<HumanBone>(b)));
    bones_[b].Reset(t);
    bool known = false;
    for (int o = 0; o < kHumanBoneCount && t; ++o)
      if (old[o].Get() == t) {
        known = true;
        std::swap(restRotations_[b], restRotations_[o]);
        std::swap(restPositions_[b], restPositions_[o]);
        break;
      }
    if (t && !known) {
      restRotations_[b] = t->LocalRotation();
      restPositions_[b] = t->LocalPosition();
    }
    // A bone the body lacks rests at identity, so its slot still blends to something defined;
    // Evaluate skips it when writing.
    rest_.rotations[b] = t ? restRotations_[b] : Quaternion::Identity();
  }
  // A pose has a position for the hips alone; the other rest positions serve Rebind.
  rest_.hipsPosition = restPositions_[static_cast<int>(HumanBone::Hips)];
  bonesBound_ = true;
}

void Animator::ResetParameters() {
  // Values set earlier are lost. Each parameter gets both a float and a bool from its defaults,
  // whatever its type, and its hash is worked out once here so that lookups compare integers.
  params_.clear();
  if (const AnimatorController* c = controller_.Get()) {
    for (const AnimatorParameter& p : c->Parameters())
      params_.push_back({StringToHash(p.name), p.name, p.type, p.defaultFloat, p.defaultBool, 0});
  }
}

void Animator::ResetLayers() {
  layers_.clear();
  const AnimatorController* c = controller_.Get();
  // Recorded before the null test, so an animator without a controller counts as bound and is not
  // reset again on each call.
  boundController_ = c;
  if (!c) return;
  for (const AnimatorLayer& l : c->Layers()) {
    LayerRuntime r;
    r.weight = l.weight;
    // A fade cut short before the first evaluation freezes this pose, so it has to be the rest
    // pose and not an empty one.
    r.last = rest_;
    // With no default named, the first state is taken.
    for (size_t s = 0; s < l.states.size(); ++s)
      if (l.defaultState.empty() || l.states[s].name == l.defaultState) {
        r.current.state = static_cast<int>(s);
        break;
      }
    layers_.push_back(std::move(r));
  }
}

// Bones come first because ResetLayers copies the rest pose that BindBones fills. Once bound this
// costs two comparisons, so entry points can call it freely.
void Animator::EnsureBound() {
  if (!bonesBound_) BindBones();
  if (controller_.Get() != boundController_) {
    ResetParameters();
    ResetLayers();
  }
}

void Animator::Rebind() {
  // Back to rest first, so bones found again keep their true rest pose.
  for (int b = 0; b < kHumanBoneCount; ++b) {
    if (Transform* t = bones_[b].Get()) t->SetLocalPositionAndRotation(restPositions_[b], restRotations_[b]);
  }
  BindBones();
  ResetParameters();
  ResetLayers();
  pending_.clear();
  deltaPosition_ = {0, 0, 0};
  // Shows the starting states at once, where the body would otherwise stand at rest until the next
  // update.
  Evaluate();
}

Transform* Animator::GetBoneTransform(HumanBone bone) const {
  // Binding happens on first use, even from a const query, hence the cast here and in the queries
  // below.
  const_cast<Animator*>(this)->EnsureBound();
  int i = static_cast<int>(bone);
  return i >= 0 && i < kHumanBoneCount ? bones_[i].Get() : nullptr;
}

// --- Lifecycle -----------------------------------------------------------------------------------

void Animator::OnCreate() { EnsureBound(); }

void Animator::OnEnable() {
  EnsureBound();
  if (World* w = World::Current()) {
    // The world is remembered so that OnDisable leaves the one that was joined, even if another is
    // current by then.
    world_ = w;
    AnimationSystem::Acquire(*w).Add(*this);
  }
}

void Animator::OnDisable() {
  // Of and not Acquire: leaving must neither create a system nor bring one back into the frame.
  if (world_)
    if (AnimationSystem* s = AnimationSystem::Of(*world_)) s->Remove(*this);
  world_ = nullptr;
}

void Animator::Visit(FieldVisitor& v) {
  v.Field("controller", controller_);
  v.Field("applyRootMotion", applyRootMotion_);
  v.Field("updateMode", updateMode_);
  v.Field("speed", speed_);
  // Play starts over after a read, even if the controller read is the one already bound.
  if (v.IsReading()) boundController_ = nullptr;
}

float Animator::FrameDelta() const {
  return updateMode_ == AnimatorUpdateMode::UnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
}

// --- States --------------------------------------------------------------------------------------

const AnimatorState& Animator::StateAt(int layer, int state) const {
  // Nothing is checked here: a controller must be set, and both indexes must be valid, as those
  // from FindState are.
  return controller_->Layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
}

bool Animator::FindState(int hash, int layer, int& layerOut, int& stateOut) const {
  const AnimatorController* c = controller_.Get();
  if (!c) return false;
  int count = static_cast<int>(c->Layers().size());
  // A negative layer searches them all from the bottom up and takes the first match; otherwise the
  // loop runs once, or not at all for a layer past the end. The outputs are written only on
  // success.
  for (int l = layer < 0 ? 0 : layer; l < count && (layer < 0 || l == layer); ++l) {
    const auto& states = c->Layers()[static_cast<size_t>(l)].states;
    for (size_t s = 0; s < states.size(); ++s)
      if (states[s].hash == hash) {
        layerOut = l;
        stateOut = static_cast<int>(s);
        return true;
      }
  }
  return false;
}

bool Animator::HasState(int layer, int stateHash) const {
  int l, s;
  return FindState(stateHash, layer, l, s);
}

void Animator::WarnUnknownState(std::string_view what) const {
  LogWarning("Animator on '" + Object().Name() + "': no state " + std::string(what) +
             (controller_ ? " in '" + controller_->AssetPath() + "'" : std::string(" (no controller)")));
}

bool Animator::StateLoops(const AnimatorState& state) const {
  // The state's own setting wins. When it defers to the clip, a blend asks its first motion and
  // applies that answer to all of them.
  if (state.loop != StateLoop::Clip) return state.loop == StateLoop::Loop;
  const AnimationClip* clip = state.IsBlend() ? state.blend.motions.front().clip.Get() : state.clip.Get();
  return clip && clip->Loop();
}

// Fills w in the order of the motions, with weights that add up to 1. The caller provides room for
// kMaxMotions, but entries past the motions in use are left unset.
void Animator::MotionWeights(const AnimatorState& state, float* w) const {
  if (!state.IsBlend()) {
    w[0] = 1;
    return;
  }
  const BlendTree& tree = state.blend;
  int n = std::min<int>(static_cast<int>(tree.motions.size()), kMaxMotions);
  std::fill(w, w + n, 0.0f);
  float x = GetFloat(StringToHash(tree.parameter));
  if (tree.dimensions != 2) {
    // Along the line: the two neighbours of x share it; past the ends the end motion is whole.
    int order[kMaxMotions];
    std::iota(order, order + n, 0);
    // Sorts indexes and not motions, since thresholds may be listed in any order while w must keep
    // the tree's own order.
    std::sort(order, order + n, [&](int a, int b) { return tree.motions[a].threshold < tree.motions[b].threshold; });
    if (x <= tree.motions[order[0]].threshold) {
      w[order[0]] = 1;
      return;
    }
    for (int i = 0; i + 1 < n; ++i) {
      float a = tree.motions[order[i]].threshold, b = tree.motions[order[i + 1]].threshold;
      if (x <= b) {
        // With thresholds 0, 2 and 6 and x = 3, the pair is 2 and 6, f = 1 / 4, and the weights
        // become 0, 0.75 and 0.25.
        float f = b > a ? (x - a) / (b - a) : 1;
        w[order[i]] = 1 - f;
        w[order[i + 1]] = f;
        return;
      }
    }
    w[order[n - 1]] = 1;
    return;
  }
  // On the plane: gradient bands, each motion's weight falling to zero towards every other motion.
  Vector2 p{x, GetFloat(StringToHash(tree.parameterY))};
  float sum = 0;
  for (int i = 0; i < n; ++i) {
    Vector2 pi = tree.motions[i].position;
    float wi = 1;
    for (int j = 0; j < n && wi > 0; ++j) {
      if (j == i) continue;
      Vector2 d = tree.motions[j].position - pi;
      float len2 = Vector2::Dot(d, d);
      // Two motions on the same spot have no direction between them; skipping the pair avoids
      // dividing by zero and leaves both with equal weights.
      if (len2 <= 0) continue;
      // The share falls from 1 at this motion to 0 at the other one, and the smallest share
      // counts. With motions at (0,0) and (1,0) and p at (0.25,0), the first gets 1 - 0.25 = 0.75
      // and the second 1 - 0.75 = 0.25.
      wi = std::min(wi, 1 - Vector2::Dot(p - pi, d) / len2);
    }
    w[i] = std::max(wi, 0.0f);
    sum += w[i];
  }
  if (sum > 0) {
    for (int i = 0; i < n; ++i) w[i] /= sum;
  } else {
    // If every band came out at zero the first motion plays whole, so the weights still add up to
    // 1.
    w[0] = 1;
  }
}

// Gives seconds, or 0 without a clip, so callers test it before dividing. A blend's length is the
// weighted mean of its clips: 1 s at 0.75 and 0.6 s at 0.25 make 0.9 s, and it changes as the
// parameters do.
float Animator::StateLength(const AnimatorState& state) const {
  if (!state.IsBlend()) return state.clip ? state.clip->Duration() : 0;
  float w[kMaxMotions];
  MotionWeights(state, w);
  float length = 0;
  int n = std::min<int>(static_cast<int>(state.blend.motions.size()), kMaxMotions);
  for (int i = 0; i < n; ++i)
    if (const AnimationClip* c = state.blend.motions[i].clip.Get()) length += w[i] * c->Duration();
  return length;
}

uint32_t Animator::SampleState(const AnimatorState& state, double time, Pose& pose) const {
  bool loops = StateLoops(state);
  // A looping state at 2.25 shows phase 0.25; one that does not loop holds its last frame.
  double phase = loops ? Frac(time) : std::clamp(time, 0.0, 1.0);
  auto sampleClip = [&](const AnimationClip& clip, Pose& out) {
    // The clips of a blend share one phase, which keeps them in step: phase 0.5 is 0.5 s into a
    // clip of 1 s and 0.3 s into one of 0.6 s.
    clip.Sample(static_cast<float>(phase) * clip.Duration(), out);
    // The hips are pinned because their travel is reported through deltaPosition_; leaving it in
    // the pose too would move the body twice.
    if (applyRootMotion_ && clip.RootMotion()) out.hipsPosition = clip.FirstHipsPosition();
    return clip.BoneMask() | (clip.HasHips() ? kHipsPositionBit : 0);
  };
  // Sample writes just the keyed bones, so the rest pose has to be there first for the others.
  pose = rest_;
  if (!state.IsBlend()) return state.clip ? sampleClip(*state.clip, pose) : 0;

  float w[kMaxMotions];
  MotionWeights(state, w);
  int n = std::min<int>(static_cast<int>(state.blend.motions.size()), kMaxMotions);
  std::array<Quaternion, kHumanBoneCount> sum{};
  // The sums must start from four zeros, whatever rotation a default Quaternion holds.
  for (auto& q : sum) q = {0, 0, 0, 0};
  Vector3 hips{0, 0, 0};
  uint32_t mask = 0;
  Pose one;
  for (int i = 0; i < n; ++i) {
    const AnimationClip* clip = state.blend.motions[i].clip.Get();
    // A motion skipped here adds no bones to the mask either.
    if (w[i] <= 1e-4f || !clip) continue;
    one = rest_;
    mask |= sampleClip(*clip, one);
    for (int b = 0; b < kHumanBoneCount; ++b) {
      Quaternion q = one.rotations[b];
      // Flips each rotation to the side of the rest pose. Without this, equal rotations stored as
      // q and -q would cancel out at weights of 0.5 each.
      float s = Quaternion::Dot(q, rest_.rotations[b]) < 0 ? -w[i] : w[i];
      sum[b].x += q.x * s;
      sum[b].y += q.y * s;
      sum[b].z += q.z * s;
      sum[b].w += q.w * s;
    }
    hips += one.hipsPosition * w[i];
  }
  for (int b = 0; b < kHumanBoneCount; ++b) pose.rotations[b] = sum[b].Normalized();
  pose.hipsPosition = hips;
  return mask;
}

// Measures the hips' movement between two normalized times from the clip's keys, since SampleState
// pins the hips in the pose. The result is in the space of the hips' parent.
Vector3 Animator::RootTravel(const AnimatorState& state, double from, double to) const {
  bool loops = StateLoops(state);
  auto travel = [&](const AnimationClip& clip) -> Vector3 {
    if (!clip.RootMotion() || !clip.HasHips()) return {0, 0, 0};
    float d = clip.Duration();
    if (!loops) {
      // Both ends are clamped, so a finished state travels no further.
      return clip.SampleHips(static_cast<float>(std::clamp(to, 0.0, 1.0)) * d) -
             clip.SampleHips(static_cast<float>(std::clamp(from, 0.0, 1.0)) * d);
    }
    Vector3 cycle = clip.SampleHips(d) - clip.SampleHips(0);
    // Passes crossed in the step each add a whole cycle. For hips moving evenly from 0 to 2 and a
    // step from 0.9 to 1.1, that is 0.2 - 1.8 + 2 = 0.4; backwards the count is negative and gives
    // -0.4.
    double wraps = std::floor(to) - std::floor(from);
    return clip.SampleHips(static_cast<float>(Frac(to)) * d) - clip.SampleHips(static_cast<float>(Frac(from)) * d) +
           cycle * static_cast<float>(wraps);
  };
  if (!state.IsBlend()) return state.clip ? travel(*state.clip) : Vector3{0, 0, 0};
  float w[kMaxMotions];
  MotionWeights(state, w);
  Vector3 sum{0, 0, 0};
  int n = std::min<int>(static_cast<int>(state.blend.motions.size()), kMaxMotions);
  for (int i = 0; i < n; ++i)
    if (const AnimationClip* c = state.blend.motions[i].clip.Get(); c && w[i] > 1e-4f) sum += travel(*c) * w[i];
  return sum;
}

void Animator::StartState(int layer, int state, double normalizedTime, float fadeSeconds) {
  LayerRuntime& r = layers_[static_cast<size_t>(layer)];
  // Without a positive duration, or with nothing playing, the new state takes over at once.
  if (fadeSeconds > 0 && r.current.state >= 0) {
    if (r.fading) {
      // A fade cut short fades on from the pose it had reached, so nothing jumps.
      r.frozen = r.last;
      r.frozenMask = r.lastMask;
      r.fromFrozen = true;
    } else {
      // From a settled state, the old one plays on while it fades out.
      r.previous = r.current;
      r.fromFrozen = false;
    }
    r.fading = true;
    r.fadeDuration = fadeSeconds;
    r.fadeElapsed = 0;
  } else {
    r.fading = false;
    r.previous = {};
  }
  // The last value marks the start as inclusive, so an event exactly at the starting time still
  // fires in the first step that moves.
  r.current = {state, normalizedTime, true};
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  int l, s;
  // StartState indexes layers_, which must match the controller that FindState searches.
  EnsureBound();
  if (!FindState(StringToHash(stateName), layer, l, s)) return WarnUnknownState("'" + std::string(stateName) + "'");
  StartState(l, s, normalizedTime, 0);
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
  int l, s;
  EnsureBound();
  if (!FindState(stateHash, layer, l, s)) return WarnUnknownState("with hash " + std::to_string(stateHash));
  StartState(l, s, normalizedTime, 0);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer, float timeOffset) {
  int l, s;
  EnsureBound();
  if (!FindState(StringToHash(stateName), layer, l, s)) return WarnUnknownState("'" + std::string(stateName) + "'");
  float length = StateLength(StateAt(l, s));
  // The offset comes in seconds and is turned into passes: 0.3 s into a state of 1.2 s starts at
  // 0.25. The fade stays in seconds.
  StartState(l, s, length > 0 ? timeOffset / length : 0, seconds);
}

void Animator::CrossFadeInFixedTime(int stateHash, float seconds, int layer, float timeOffset) {
  int l, s;
  EnsureBound();
  if (!FindState(stateHash, layer, l, s)) return WarnUnknownState("with hash " + std::to_string(stateHash));
  float length = StateLength(StateAt(l, s));
  StartState(l, s, length > 0 ? timeOffset / length : 0, seconds);
}

void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer, float normalizedOffset) {
  int l, s;
  EnsureBound();
  if (!FindState(StringToHash(stateName), layer, l, s)) return WarnUnknownState("'" + std::string(stateName) + "'");
  const LayerRuntime& r = layers_[static_cast<size_t>(l)];
  // The fade is a share of the state being left: 0.25 of a 2 s state is 0.5 s. With nothing
  // playing, the new state's length is used, and a length of 0 switches without a fade.
  float length = StateLength(r.current.state >= 0 ? StateAt(l, r.current.state) : StateAt(l, s));
  StartState(l, s, normalizedOffset, normalizedDuration * length);
}

void Animator::CrossFade(int stateHash, float normalizedDuration, int layer, float normalizedOffset) {
  int l, s;
  EnsureBound();
  if (!FindState(stateHash, layer, l, s)) return WarnUnknownState("with hash " + std::to_string(stateHash));
  const LayerRuntime& r = layers_[static_cast<size_t>(l)];
  float length = StateLength(r.current.state >= 0 ? StateAt(l, r.current.state) : StateAt(l, s));
  StartState(l, s, normalizedOffset, normalizedDuration * length);
}

// --- Parameters ----------------------------------------------------------------------------------

Animator::Param* Animator::FindParam(int hash, std::string_view name, bool byName) {
  // Points into params_, so the result is good only until the parameters are next reset.
  return const_cast<Param*>(static_cast<const Animator*>(this)->FindParam(hash, name, byName));
}

const Animator::Param* Animator::FindParam(int hash, std::string_view name, bool byName) const {
  const_cast<Animator*>(this)->EnsureBound();
  // The type is not compared: the float setters write value and the bool setters write flag,
  // whatever kind the parameter was declared as.
  for (const Param& p : params_)
    if (p.hash == hash) return &p;
  // Parameters are set every frame: say so once. The text is made only here, off the found path.
  const std::string what = byName ? "'" + std::string(name) + "'" : "with hash " + std::to_string(hash);
  if (warned_.insert("parameter " + what).second)
    LogWarning("Animator on '" + Object().Name() + "': no parameter " + what);
  return nullptr;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (Param* p = FindParam(StringToHash(name), name, true)) p->value = value;
}
void Animator::SetFloat(int hash, float value) {
  if (Param* p = FindParam(hash, {}, false)) p->value = value;
}
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  SetFloat(StringToHash(name), value, dampTime, deltaTime);
}
void Animator::SetFloat(int hash, float value, float dampTime, float deltaTime) {
  Param* p = FindParam(hash, {}, false);
  if (!p) return;
  if (dampTime <= 0) {
    p->value = value;
    // Cleared so that a later damped call starts from a standstill and not with an old speed.
    p->velocity = 0;
    return;
  }
  if (deltaTime <= 0) return;
  // The velocity stays with the parameter between calls, so damping towards a target takes a call
  // every frame.
  p->value = SmoothDamp(p->value, value, p->velocity, dampTime, kInfinity, deltaTime);
}
float Animator::GetFloat(std::string_view name) const {
  const Param* p = FindParam(StringToHash(name), name, true);
  return p ? p->value : 0;
}
float Animator::GetFloat(int hash) const {
  const Param* p = FindParam(hash, {}, false);
  return p ? p->value : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (Param* p = FindParam(StringToHash(name), name, true)) p->flag = value;
}
void Animator::SetBool(int hash, bool value) {
  if (Param* p = FindParam(hash, {}, false)) p->flag = value;
}
bool Animator::GetBool(std::string_view name) const {
  const Param* p = FindParam(StringToHash(name), name, true);
  return p && p->flag;
}
bool Animator::GetBool(int hash) const {
  const Param* p = FindParam(hash, {}, false);
  return p && p->flag;
}

// --- Queries -------------------------------------------------------------------------------------

float Animator::GetLayerWeight(int layer) const {
  return layer >= 0 && layer < LayerCount() ? layers_[static_cast<size_t>(layer)].weight : 0;
}

void Animator::SetLayerWeight(int layer, float weight) {
  // A weight set on layer 0 is stored, but Evaluate lays the base layer whole regardless.
  if (layer >= 0 && layer < LayerCount()) layers_[static_cast<size_t>(layer)].weight = Clamp01(weight);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  const_cast<Animator*>(this)->EnsureBound();
  // A missing layer, or one with no state, gives the default info.
  if (layer < 0 || layer >= LayerCount()) return info;
  const LayerRuntime& r = layers_[static_cast<size_t>(layer)];
  if (r.current.state < 0) return info;
  // During a fade this is already the incoming state, not the one being left.
  const AnimatorState& s = StateAt(layer, r.current.state);
  info.nameHash = s.hash;
  info.name = s.name;
  info.normalizedTime = static_cast<float>(r.current.time);
  info.length = StateLength(s);
  info.speed = s.speed;
  info.loop = StateLoops(s);
  return info;
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < LayerCount() && layers_[static_cast<size_t>(layer)].fading;
}

float Animator::TransitionProgress(int layer) const {
  // No transition counts as a finished one.
  if (!IsInTransition(layer)) return 1;
  const LayerRuntime& r = layers_[static_cast<size_t>(layer)];
  // The duration is above 0 here, as StartState begins a fade only for a positive one.
  return Clamp01(r.fadeElapsed / r.fadeDuration);
}

// --- The update ----------------------------------------------------------------------------------

void Animator::CollectEvents(const AnimatorState& state, Playback& playback, double from, double to) {
  bool inclusive = playback.startInclusive;
  // A step of no length keeps the flag, so an event at the starting time is not lost while time
  // stands still.
  if (to != from) playback.startInclusive = false;
  if (to == from) return;
  // Playing backwards sweeps the same kind of range, with its ends exchanged.
  if (to < from) std::swap(from, to);
  const AnimationClip* clip = state.clip.Get();
  if (state.IsBlend()) {
    // A blend fires the events of its heaviest motion only, so a step is never reported twice.
    float w[kMaxMotions];
    MotionWeights(state, w);
    int n = std::min<int>(static_cast<int>(state.blend.motions.size()), kMaxMotions);
    int best = static_cast<int>(std::max_element(w, w + n) - w);
    clip = state.blend.motions[best].clip.Get();
  }
  if (!clip || clip->Events().empty() || clip->Duration() <= 0) return;
  bool loops = StateLoops(state);
  for (const ClipEvent& e : clip->Events()) {
    double at = e.time / clip->Duration();
    if (!loops) {
      double a = std::clamp(from, 0.0, 1.0), b = std::clamp(to, 0.0, 1.0);
      // The start is left out and the end counted, so an event on the border of two steps fires
      // once. After the end both clamp to 1, b > a fails and nothing fires again.
      if (b > a && (inclusive ? a <= at : a < at) && at <= b) pending_.push_back({at, &e});
      continue;
    }
    // Every pass k whose event time k + at lies in (from, to]: a long frame may cross several.
    double first = inclusive ? std::ceil(from - at) : std::floor(from - at) + 1;
    // For an event at 0.1 and a step from 0.9 to 2.2, first is floor(0.8) + 1 = 1 and last is
    // floor(2.1) = 2, so it fires at 1.1 and 2.1.
    double last = std::floor(to - at);
    // At most 64 passes for each event, which bounds the work of a huge step.
    for (double k = first; k <= last && k < first + 64; ++k) pending_.push_back({k + at, &e});
  }
}

void Animator::Update(float deltaTime) {
  EnsureBound();
  // Cleared before the early return, so a frame without playing states reports no motion.
  deltaPosition_ = {0, 0, 0};
  if (!controller_ || layers_.empty()) {
    if (overrideClip_) Evaluate();
    return;
  }
  pending_.clear();
  Vector3 travel{0, 0, 0};
  for (int l = 0; l < LayerCount(); ++l) {
    LayerRuntime& r = layers_[static_cast<size_t>(l)];
    if (r.current.state < 0) continue;
    const AnimatorState& cur = StateAt(l, r.current.state);
    float length = StateLength(cur);
    double from = r.current.time;
    // Seconds become passes: 0.5 s at speed 1 in a 2 s state adds 0.25. A state of length 0 stands
    // still.
    r.current.time += length > 0 ? deltaTime * speed_ * cur.speed / length : 0;
    // Only the incoming state fires events; the one fading out moves on silently.
    CollectEvents(cur, r.current, from, r.current.time);
    float weightIn = 1;
    if (r.fading) {
      r.fadeElapsed += deltaTime * speed_;
      weightIn = Clamp01(r.fadeElapsed / r.fadeDuration);
      if (!r.fromFrozen && r.previous.state >= 0) {
        const AnimatorState& prev = StateAt(l, r.previous.state);
        float prevLength = StateLength(prev);
        double prevFrom = r.previous.time;
        r.previous.time += prevLength > 0 ? deltaTime * speed_ * prev.speed / prevLength : 0;
        // The two states share the travel as they share the pose, with weights that add up to 1. A
        // frozen pose adds none.
        if (l == 0 && applyRootMotion_) travel += RootTravel(prev, prevFrom, r.previous.time) * (1 - weightIn);
      }
    }
    // Root motion comes from the base layer alone.
    if (l == 0 && applyRootMotion_) travel += RootTravel(cur, from, r.current.time) * weightIn;
  }
  Evaluate();
  // Fades are closed only now because Evaluate needed their source for this frame.
  for (auto& r : layers_)
    if (r.fading && r.fadeElapsed >= r.fadeDuration) {
      r.fading = false;
      r.previous = {};
    }

  // A handler may destroy this animator, so no member may be touched after the calls below until
  // self has been tested.
  Ref<Animator> self(this);
  if (applyRootMotion_) {
    Transform* hips = bones_[static_cast<int>(HumanBone::Hips)].Get();
    Transform* space = hips ? hips->Parent() : nullptr;
    // The hips' keys are local to their parent, so the travel is converted through that transform.
    deltaPosition_ = space ? space->TransformVector(travel) : travel;
    std::vector<Ref<Component>> receivers;
    // Copied first, because a handler may add or remove components while the list is being walked.
    for (auto& c : Object().Components()) receivers.emplace_back(c.get());
    for (auto& c : receivers)
      if (c && !c->Destroyed()) c->OnAnimatorMove();
    if (!self) return;
  }
  Dispatch();
}

// The time is in seconds, unlike the states' normalized times. The pose shows at once, without
// moving any state on or firing events.
void Animator::SetClipOverride(const AnimationClip* clip, float time, float weight) {
  EnsureBound();
  overrideClip_.Reset(const_cast<AnimationClip*>(clip));
  overrideTime_ = time;
  overrideWeight_ = Clamp01(weight);
  Evaluate();
}

void Animator::ClearClipOverride() {
  if (!overrideClip_) return;
  overrideClip_.Reset();
  // Without a controller Evaluate returns early, so the bones keep the last pose the clip gave
  // them.
  Evaluate();
}

void Animator::Evaluate() {
  const AnimationClip* overrideClip = overrideClip_.Get();
  if (!controller_ && !overrideClip) return;
  Pose out = rest_;
  uint32_t written = 0;
  Pose layerPose, previous;
  for (int l = 0; l < (controller_ ? LayerCount() : 0); ++l) {
    LayerRuntime& r = layers_[static_cast<size_t>(l)];
    if (r.current.state < 0) continue;
    uint32_t mask = SampleState(StateAt(l, r.current.state), r.current.time, layerPose);
    if (r.fading) {
      uint32_t prevMask;
      if (r.fromFrozen) {
        previous = r.frozen;
        prevMask = r.frozenMask;
      } else if (r.previous.state >= 0) {
        prevMask = SampleState(StateAt(l, r.previous.state), r.previous.time, previous);
      } else {
        previous = rest_;
        prevMask = 0;
      }
      float t = Clamp01(r.fadeElapsed / r.fadeDuration);
      for (int b = 0; b < kHumanBoneCount; ++b)
        layerPose.rotations[b] = Blend(previous.rotations[b], layerPose.rotations[b], t);
      layerPose.hipsPosition = Vector3::LerpUnclamped(previous.hipsPosition, layerPose.hipsPosition, t);
      // A bone keyed only by the outgoing state must stay in the mask, or an upper layer would
      // drop it as soon as the fade began.
      mask |= prevMask;
    }
    // Stored on every evaluation, even for a layer of weight 0, so a new fade that cuts this one
    // short can start from here.
    r.last = layerPose;
    r.lastMask = mask;
    if (l == 0) {
      out = layerPose;
      // The base layer sets the whole body, with the rest pose where its clips have no keys.
      written = ~0u;
      continue;
    }
    // Upper layers lay only the bones their clips key over what lies below.
    float w = r.weight;
    if (w <= 0) continue;
    for (int b = 0; b < kHumanBoneCount; ++b)
      if (mask & (1u << b)) out.rotations[b] = Blend(out.rotations[b], layerPose.rotations[b], w);
    if (mask & kHipsPositionBit) out.hipsPosition = Vector3::LerpUnclamped(out.hipsPosition, layerPose.hipsPosition, w);
    written |= mask;
  }
  if (overrideClip && overrideWeight_ > 0) {
    Pose clipPose = rest_;
    overrideClip->Sample(overrideTime_, clipPose);
    uint32_t mask = overrideClip->BoneMask() | (overrideClip->HasHips() ? kHipsPositionBit : 0);
    // Without states below, the bones the clip leaves out show their rest pose.
    float w = written ? overrideWeight_ : 1;
    for (int b = 0; b < kHumanBoneCount; ++b)
      if (mask & (1u << b)) out.rotations[b] = Blend(out.rotations[b], clipPose.rotations[b], w);
    if (mask & kHipsPositionBit) out.hipsPosition = Vector3::LerpUnclamped(out.hipsPosition, clipPose.hipsPosition, w);
    written |= ~0u;
  }
  // When nothing contributed, the bones stay as other code left them.
  if (!written) return;
  for (int b = 0; b < kHumanBoneCount; ++b) {
    Transform* t = bones_[b].Get();
    if (!t) continue;
    // Only the hips are moved; the other bones just turn, so the body keeps its own proportions.
    if (b == static_cast<int>(HumanBone::Hips))
      t->SetLocalPositionAndRotation(out.hipsPosition, out.rotations[b]);
    else
      t->SetLocalRotation(out.rotations[b]);
  }
}

void Animator::Dispatch() {
  if (pending_.empty()) return;
  // In time order, stable: an insertion sort, since std::stable_sort asks for a buffer.
  for (size_t i = 1; i < pending_.size(); ++i) {
    PendingEvent p = pending_[i];
    size_t j = i;
    // The strict comparison leaves events at equal times in the order they were collected.
    for (; j > 0 && p.at < pending_[j - 1].at; --j) pending_[j] = pending_[j - 1];
    pending_[j] = p;
  }
  // The lists' room is kept between updates (the swap leaves pending_ empty with the old room).
  std::vector<PendingEvent> events;
  std::vector<Ref<Component>> receivers;
  events.swap(dispatchRoom_);
  receivers.swap(receiversRoom_);
  events.clear();
  // A handler that gets back into this animator then fills a fresh pending_ and not the list being
  // walked.
  events.swap(pending_);
  Ref<Animator> self(this);
  Ref<SceneObject> object(&Object());
  for (const PendingEvent& p : events) {
    // Tested before each event, since the handlers of the one before may have destroyed either.
    if (!self || !object) return;
    const ClipEvent& e = *p.event;
    receivers.clear();
    // Listed anew for each event, so components added by an earlier handler are reached as well.
    for (auto& c : object->Components()) receivers.emplace_back(c.get());
    bool handled = false;
    for (auto& ref : receivers) {
      Component* c = ref.Get();
      if (!c || c->Destroyed()) continue;
      const TypeInfo* type = c->Type();
      const ExposedMethod* method = type ? type->FindMethod(e.method) : nullptr;
      if (!method) continue;
      handled = true;
      // Every component that exposes the method is called, not just the first, and each gets the
      // text converted to its own argument kind.
      method->call(type->fromComponent(c), ConvertArgument(method->argKind, e.argument));
    }
    // Warns once per method name; self goes first because warned_ is gone if a handler destroyed
    // the animator.
    if (!handled && self && warned_.insert("event " + e.method).second)
      LogWarning("Animator on '" + Object().Name() + "': clip event '" + e.method +
                 "' found no component exposing that method");
  }
  if (!self) return;
  // Clearing drops the references but keeps the capacity, which the swaps hand back for the next
  // dispatch.
  events.clear();
  receivers.clear();
  dispatchRoom_.swap(events);
  receiversRoom_.swap(receivers);
}

}  // namespace engine
