#include "game/suits/SuitsTypes.h"

#include "engine/core/TypeBuilder.h"
#include "game/suits/Store.h"
#include "game/suits/TutorialCanvas.h"
#include "game/ui/UiScreenTypes.h"

void RegisterSuitsTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterUiScreenTypes();
  using Skyrail::UI::Store;
  engine::TypeBuilder<Store>("Store")
      .Base<engine::Component>()
      .Expose("OpenStore", &Store::OpenStore)
      .Expose("CloseStore", &Store::CloseStore);
  engine::TypeBuilder<Skyrail::UI::TutorialCanvas>("TutorialCanvas").Base<engine::Component>();
}
