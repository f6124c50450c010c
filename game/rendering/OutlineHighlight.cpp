/*
 * SetLit records what is wanted and Apply carries it out, moving the renderers to the meaning's
 * outline layer or back. applied_ remembers whether an override is in place, so disabling can undo
 * it while lit survives for the next enable.
 */
#include "game/rendering/OutlineHighlight.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/physics/Layers.h"
#include "engine/render/Renderer.h"

const char* OutlineHighlight::NameOf(Meaning meaning) {
  switch (meaning) {
    case Meaning::Threat: return "Threat";
    case Meaning::Explosive: return "Explosive";
    case Meaning::Boss: return "Boss";
  }
  return "Threat";
}

int OutlineHighlight::LayerOf(Meaning meaning) {
  return engine::Layers::NameToLayer(std::string("Outline") + NameOf(meaning));
}

void OutlineHighlight::Visit(engine::FieldVisitor& v) {
  v.Field("meaning", meaning);
  v.Field("lit", lit);
}

void OutlineHighlight::SetLit(bool on) {
  if (on == lit) return;
  lit = on;
  if (engine::trace::Enabled())
    engine::trace::Write("state", "OutlineHighlight",
                         engine::trace::Args().Add(Object().Name()).Add(NameOf(meaning)).Add(on));
  // While the component is inactive only the flag changes, and OnEnable applies it later.
  if (IsActiveAndEnabled()) Apply(on);
}

void OutlineHighlight::OnEnable() {
  if (lit) Apply(true);
}

void OutlineHighlight::OnDisable() {
  // Tests applied_ and not lit, because with the layer missing from the project an object can be
  // lit without any override.
  if (applied_) Apply(false);
}

void OutlineHighlight::Apply(bool on) {
  const int layer = on ? LayerOf(meaning) : -1;
  if (on && layer < 0) {
    // One flag for all objects and meanings, so only the first missing layer is logged.
    static bool warned = false;
    if (!warned) engine::LogWarning(std::string("no layer 'Outline") + NameOf(meaning) + "' in the project: no outline");
    warned = true;
    return;
  }
  for (engine::Renderer* r : Object().GetComponentsInChildren<engine::Renderer>(true)) {
    if (on) {
      r->SetLayerOverride(layer);
    } else {
      r->ClearLayerOverride();
    }
  }
  applied_ = on;
}
