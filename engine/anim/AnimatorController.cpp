/*
 * Loads controller assets field by field and checks them. Each nested Visit names its own fields
 * and, only while reading, reports what is wrong with them; the controller's Visit checks last,
 * because only there are the parameters known along with the blends that name them. No check
 * returns after a report, so one read can bring up several problems. Reading also fills the state
 * hashes, as Prepare does for controllers built in code.
 */
#include "engine/anim/AnimatorController.h"

#include <set>

#include "engine/anim/Animator.h"
#include "engine/core/FieldVisitor.h"
#include "engine/data/RefField.h"

namespace engine {

void AnimatorParameter::Visit(FieldVisitor& v) {
  v.Field("name", name);
  v.Field("type", type);
  v.Field("defaultFloat", defaultFloat);
  v.Field("defaultBool", defaultBool);
  if (v.IsReading() && name.empty()) v.ReportError("name", "a parameter needs a name");
}

void BlendMotion::Visit(FieldVisitor& v) {
  v.Field("clip", clip);
  v.Field("threshold", threshold);
  v.Field("position", position);
}

void BlendTree::Visit(FieldVisitor& v) {
  v.Field("dimensions", dimensions);
  v.Field("parameter", parameter);
  v.Field("parameterY", parameterY);
  v.Field("motions", motions);
  if (!v.IsReading()) return;
  if (dimensions != 1 && dimensions != 2) v.ReportError("dimensions", "a blend has 1 or 2 dimensions");
  if (motions.size() < 2)
    v.ReportError("motions", "a blend needs at least two motions, found " + std::to_string(motions.size()));
  if (motions.size() > static_cast<size_t>(kMaxMotions))
    v.ReportError("motions", "a blend takes at most " + std::to_string(kMaxMotions) + " motions");
  if (parameter.empty()) v.ReportError("parameter", "a blend needs a float parameter");
  if (dimensions == 2 && parameterY.empty()) v.ReportError("parameterY", "a two-dimensional blend needs a second parameter");
  // The message counts motions from 0, so "motion 1" is the second in the list.
  for (size_t i = 0; i < motions.size(); ++i)
    if (!motions[i].clip) v.ReportError("motions", "motion " + std::to_string(i) + " names no clip");
}

void AnimatorState::Visit(FieldVisitor& v) {
  v.Field("name", name);
  v.Field("clip", clip);
  // Taken before the read, so a state counts as blended if it had motions before the read or has
  // them after it.
  bool hadBlend = !blend.motions.empty();
  v.Field("blend", blend);
  v.Field("speed", speed);
  v.Field("loop", loop);
  if (!v.IsReading()) return;
  hash = Animator::StringToHash(name);
  if (name.empty()) v.ReportError("name", "a state needs a name");
  bool blended = !blend.motions.empty() || hadBlend;
  if (clip && blended) v.ReportError("blend", "state '" + name + "' has both a clip and a blend; give one");
  // A blend with a parameter but no motions gets no report here, since BlendTree::Visit already
  // reports the motion count.
  if (!clip && !blended && blend.parameter.empty()) v.ReportError("clip", "state '" + name + "' needs a clip or a blend");
}

void AnimatorLayer::Visit(FieldVisitor& v) {
  v.Field("name", name);
  v.Field("weight", weight);
  v.Field("defaultState", defaultState);
  v.Field("states", states);
  if (!v.IsReading()) return;
  if (states.empty()) v.ReportError("states", "layer '" + name + "' has no states");
  // Serves two checks: a failed insert shows a duplicate name, and the full set then tells whether
  // the default state exists.
  std::set<std::string> seen;
  for (const AnimatorState& s : states)
    if (!seen.insert(s.name).second) v.ReportError("states", "two states named '" + s.name + "' in layer '" + name + "'");
  if (!defaultState.empty() && !seen.count(defaultState))
    v.ReportError("defaultState", "no state '" + defaultState + "' in layer '" + name + "'");
}

// Needed again after adding or renaming a state in code, because the hash does not follow the name
// by itself.
void AnimatorController::Prepare() {
  for (auto& layer : layers_)
    for (auto& state : layer.states) state.hash = Animator::StringToHash(state.name);
}

void AnimatorController::Visit(FieldVisitor& v) {
  v.Field("parameters", parameters_);
  v.Field("layers", layers_);
  if (!v.IsReading()) return;
  if (layers_.empty()) v.ReportError("layers", "a controller needs at least one layer");
  std::set<std::string> floats, names;
  for (const auto& p : parameters_) {
    if (!names.insert(p.name).second) v.ReportError("parameters", "two parameters named '" + p.name + "'");
    if (p.type == AnimatorParameterType::Float) floats.insert(p.name);
  }
  for (const auto& layer : layers_)
    for (const auto& state : layer.states) {
      if (!state.IsBlend()) continue;
      for (const std::string* p : {&state.blend.parameter, &state.blend.parameterY}) {
        // An empty name passes because BlendTree::Visit reports the ones a blend needs. A filled
        // parameterY is checked even when the blend has one dimension.
        if (p->empty() || floats.count(*p)) continue;
        v.ReportError("layers", "layer '" + layer.name + "', state '" + state.name + "': blend parameter '" + *p +
                                    "' is not a float parameter of this controller");
      }
    }
  Prepare();
}

}  // namespace engine
