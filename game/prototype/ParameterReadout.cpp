/*
 * Samples the listed animator floats late in the frame and rebuilds the label's text when one
 * differs from the value last shown.
 */
#include "game/prototype/ParameterReadout.h"

#include <cstdio>

#include "engine/anim/Animator.h"
#include "engine/data/RefField.h"
#include "engine/ui/Label.h"

void ParameterReadout::Visit(engine::FieldVisitor& v) {
  v.Field("animator", animator);
  v.Field("label", label);
  v.Field("parameters", parameters);
}

void ParameterReadout::OnLateFrame() {
  const engine::Animator* a = animator.Get();
  engine::Label* text = label.Get();
  if (!a || !text) return;
  // A size difference forces the first write, since new entries start at 0 and a first reading of
  // 0 would otherwise look unchanged.
  bool changed = shown_.size() != parameters.size();
  shown_.resize(parameters.size());
  for (size_t i = 0; i < parameters.size(); ++i) {
    const float value = a->GetFloat(parameters[i]);
    // Values are compared unrounded, so going from 0.121 to 0.122 rewrites the label with the same
    // 0.12.
    changed |= value != shown_[i];
    shown_[i] = value;
  }
  if (!changed) return;
  std::string line;
  for (size_t i = 0; i < parameters.size(); ++i) {
    char number[32];
    std::snprintf(number, sizeof number, " %.2f", shown_[i]);
    line += (i ? "    " : "") + parameters[i] + number;
  }
  text->SetText(line);
}
