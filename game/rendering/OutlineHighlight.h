// Outlines an object while lit, in its meaning's colour: its renderers are drawn on that meaning's
// outline layer ("OutlineThreat", "OutlineExplosive", "OutlineBoss" in project.json), which the
// matching outline feature of the pipeline asset draws around. Only what is drawn moves; colliders
// keep their layers. A boss (or anything) joins with {"type": "OutlineHighlight", "meaning": "Boss"}
// and Show / Hide (exposed), or "lit": true to be outlined from the start; objects whose renderers
// sit on an outline layer in data are outlined without it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"

class OutlineHighlight : public engine::Component {
 public:
  enum class Meaning { Threat, Explosive, Boss };

  Meaning meaning = Meaning::Threat;
  bool lit = false;

  // The layer of a meaning, or -1 when the project names none.
  static int LayerOf(Meaning meaning);
  static const char* NameOf(Meaning meaning);

  void SetLit(bool on);
  bool IsLit() const { return lit; }
  void Show() { SetLit(true); }
  void Hide() { SetLit(false); }

  void Visit(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Apply(bool on);
  bool applied_ = false;
};

SKYRAIL_ENUM(OutlineHighlight::Meaning, Threat, Explosive, Boss);
