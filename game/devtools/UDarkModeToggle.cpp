/*
 * Recolours the active scene's images and labels for a dark or light scheme and stores the choice
 * as 1 or 0. The first frame applies the stored mode, dark when none is stored, and each press of
 * the toggle switches it. The toggle's label names the mode a press leads to, and its text, not
 * the stored value, decides which way the press goes.
 */
#include "game/devtools/UDarkModeToggle.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollRect.h"

namespace {

engine::Color Grey(float v) { return {v, v, v, 1}; }

engine::Label* ModeLabel() {
  engine::World* world = engine::World::Current();
  if (!world) return nullptr;
  for (engine::SceneObject* root : world->ActiveScene().RootObjects())
    for (engine::Label* label : root->GetComponentsInChildren<engine::Label>(true))
      if (label->Object().Name() == UDarkModeToggle::kLabelName) return label;
  return nullptr;
}

}  // namespace

// The order of the tests matters: the two names and the scroll view are matched before the button,
// so a CheatMenuIcon that is also a button takes the icon's colour. out is untouched when the
// result is false.
bool UDarkModeToggle::ImageColor(const engine::Image& image, bool dark, engine::Color& out) {
  const engine::SceneObject& o = image.Object();
  if (o.Name() == "BG") {
    out = dark ? Grey(0.09803922f) : Grey(0.79607844f);
  } else if (o.GetComponent<engine::ScrollRect>()) {
    out = dark ? Grey(0.29411766f) : Grey(0.79607844f);
  } else if (o.Name() == "CheatMenuIcon") {
    out = dark ? Grey(1) : Grey(0);
  } else if (o.GetComponent<engine::Button>()) {
    out = dark ? Grey(0.27450982f) : Grey(1);
  } else {
    return false;
  }
  return true;
}

void UDarkModeToggle::OnFirstFrame() {
  if (!engine::PreferenceStore::HasKey(kKey)) engine::PreferenceStore::SetInt(kKey, 1);
  // Any stored value other than 1 counts as light, and Apply then stores it as 0.
  const bool dark = engine::PreferenceStore::GetInt(kKey, 1) == 1;
  if (engine::Label* label = ModeLabel()) label->SetText(dark ? kToLight : kToDark);
  Apply(dark);
}

void UDarkModeToggle::OnDarkModeToggle() {
  engine::Label* label = ModeLabel();
  // Read before the text is swapped on the next line. With no label found this is false, so the
  // press selects dark.
  const bool toLight = label && label->Text() == kToLight;
  if (label) label->SetText(toLight ? kToDark : kToLight);
  if (toLight) {
    SetLightMode();
  } else {
    SetDarkMode();
  }
}

void UDarkModeToggle::SetDarkMode() { Apply(true); }
void UDarkModeToggle::SetLightMode() { Apply(false); }

void UDarkModeToggle::Apply(bool dark) {
  // Stored before the world is looked up, so the choice is kept even when there is nothing to
  // recolour.
  engine::PreferenceStore::SetInt(kKey, dark ? 1 : 0);
  engine::World* world = engine::World::Current();
  if (!world) return;
  // The scene's own objects only: the loading screen and the game manager keep their looks.
  for (engine::SceneObject* root : world->ActiveScene().RootObjects()) {
    for (engine::Image* image : root->GetComponentsInChildren<engine::Image>(true)) {
      engine::Color c;
      if (ImageColor(*image, dark, c)) image->SetColor(c);
    }
    for (engine::Label* label : root->GetComponentsInChildren<engine::Label>(true))
      if (label->Object().Name() != "TextInField") label->SetColor(dark ? Grey(1) : Grey(0));
  }
  engine::trace::Write("state", "UDarkModeToggle.Mode", engine::trace::Args().Add(dark ? "dark" : "light"));
}
