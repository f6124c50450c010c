// Controller assets: the parameters an animator keeps (floats and bools), and layers of named
// states, each playing one clip or blending clips by one or two float parameters. Layers above the
// first lay their bones over the layers below by their weight. The game picks states itself (Play,
// CrossFade); a controller holds no transitions.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/data/Asset.h"

namespace engine {

class FieldVisitor;

enum class AnimatorParameterType { Float, Bool };
// Clip: the clip's own loop flag; Loop and Once override it.
enum class StateLoop { Clip, Loop, Once };

}  // namespace engine

SKYRAIL_ENUM(engine::AnimatorParameterType, Float, Bool);
SKYRAIL_ENUM(engine::StateLoop, Clip, Loop, Once);

namespace engine {

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0;
  bool defaultBool = false;
  void Visit(FieldVisitor& v);
};

struct BlendMotion {
  Ref<AnimationClip> clip;
  float threshold = 0;       // one parameter: where on the line the clip is whole
  Vector2 position{0, 0};    // two parameters: where on the plane the clip is whole
  void Visit(FieldVisitor& v);
};

struct BlendTree {
  static constexpr int kMaxMotions = 32;
  int dimensions = 1;
  std::string parameter;   // x
  std::string parameterY;  // two dimensions only
  std::vector<BlendMotion> motions;
  void Visit(FieldVisitor& v);
};

struct AnimatorState {
  std::string name;
  Ref<AnimationClip> clip;
  BlendTree blend;  // used when it has motions; a state has a clip or a blend
  float speed = 1;
  StateLoop loop = StateLoop::Clip;
  int hash = 0;  // of name, filled on load
  bool IsBlend() const { return !blend.motions.empty(); }
  void Visit(FieldVisitor& v);
};

struct AnimatorLayer {
  std::string name;
  float weight = 1;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorState> states;
  void Visit(FieldVisitor& v);
};

class AnimatorController : public Asset {
 public:
  std::vector<AnimatorParameter>& Parameters() { return parameters_; }
  const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
  std::vector<AnimatorLayer>& Layers() { return layers_; }
  const std::vector<AnimatorLayer>& Layers() const { return layers_; }
  // Recomputes the state hashes after building a controller in code.
  void Prepare();

  // Fields: "parameters" ([{"name", "type", "defaultFloat", "defaultBool"}]), "layers" ([{"name",
  // "weight", "defaultState", "states": [{"name", "clip" | "blend", "speed", "loop"}]}]).
  void Visit(FieldVisitor& v);

 private:
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorLayer> layers_;
};

}  // namespace engine
