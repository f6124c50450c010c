/*
 * Describes the interface components to TypeBuilder, giving for each its name, its base type and,
 * for some, methods that can be reached by name. Bases come before the types built on them:
 * Graphic stands ahead of Image and Label, Selectable ahead of Button and Slider. A new type keeps
 * this order if it goes below its base.
 */
#include "engine/ui/UiTypes.h"

#include "engine/core/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/DemoScreen.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace engine {

void RegisterUiTypes() {
  // Raised before the first entry is made, so a further call returns at once instead of
  // registering the names twice.
  static bool registered = false;
  if (registered) return;
  registered = true;
  TypeBuilder<Canvas>("Canvas").Base<Component>();
  TypeBuilder<RectTransform>("RectTransform").Base<Component>();
  TypeBuilder<CanvasGroup>("CanvasGroup").Base<Component>();
  TypeBuilder<RectMask>("RectMask").Base<Component>();
  TypeBuilder<Graphic>("Graphic").Base<Component>();
  TypeBuilder<Image>("Image").Base<Graphic>();
  TypeBuilder<RawImage>("RawImage").Base<Graphic>();
  TypeBuilder<Label>("Label").Base<Graphic>();
  TypeBuilder<RaycastArea>("RaycastArea").Base<Graphic>();
  TypeBuilder<Selectable>("Selectable").Base<Component>();
  // The exposed name is a plain string, so renaming the C++ method does not change it.
  TypeBuilder<Button>("Button").Base<Selectable>().Expose("Press", &Button::Press);
  TypeBuilder<Toggle>("Toggle").Base<Selectable>().Expose("SetIsOn", &Toggle::SetIsOn);
  TypeBuilder<ToggleGroup>("ToggleGroup").Base<Component>().Expose("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff);
  TypeBuilder<Slider>("Slider").Base<Selectable>().Expose("SetValue", &Slider::SetValue);
  TypeBuilder<InputField>("InputField").Base<Selectable>();
  TypeBuilder<ScrollRect>("ScrollRect").Base<Component>();
  TypeBuilder<Joystick>("Joystick").Base<Component>();
  TypeBuilder<DemoScreen>("DemoScreen")
      .Base<Component>()
      .Expose("OnPlayClicked", &DemoScreen::OnPlayClicked)
      .Expose("OnVolumeChanged", &DemoScreen::OnVolumeChanged)
      .Expose("OnSoundToggled", &DemoScreen::OnSoundToggled)
      .Expose("OnNameEdited", &DemoScreen::OnNameEdited);
}

}  // namespace engine
