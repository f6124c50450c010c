#include "game/suits/SuitsTypes.h"

#include "engine/core/TypeBuilder.h"
#include "game/suits/Store.h"
#include "game/suits/SuitLibrary.h"
#include "game/suits/SuitManager.h"
#include "game/suits/SuitSet.h"
#include "game/suits/SuitSetting.h"
#include "game/suits/TutorialCanvas.h"
#include "game/ui/UiScreenTypes.h"

void RegisterSuitsTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterUiScreenTypes();
  namespace g = Skyrail::Gameplay;
  using Skyrail::UI::Store;
  engine::TypeBuilder<g::SuitSetting>("SuitSetting");
  engine::TypeBuilder<g::SuitSet>("SuitSet");
  engine::TypeBuilder<g::SuitLibrary>("SuitLibrary");
  engine::TypeBuilder<g::SuitManager>("SuitManager").Base<engine::Component>();
  engine::TypeBuilder<Store>("Store")
      .Base<engine::Component>()
      .Expose("OpenStore", &Store::OpenStore)
      .Expose("CloseStore", &Store::CloseStore);
  engine::TypeBuilder<Skyrail::UI::TutorialCanvas>("TutorialCanvas").Base<engine::Component>();
}
