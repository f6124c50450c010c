/*
 * Registers the suit, hero-suit and store classes with the engine under string names, once per
 * process. Each TypeBuilder statement ties one class to its name; Base declares the classes that
 * are components, and Expose makes a method reachable by its name. The interface screen types are
 * registered first, then the suit data, the parts worn by the hero and the store's own screens.
 */
#include "game/suits/SuitsTypes.h"

#include "engine/core/TypeBuilder.h"
#include "game/suits/PreviewSuitController.h"
#include "game/suits/Store.h"
#include "game/suits/StoreBalance.h"
#include "game/suits/StoreSceneView.h"
#include "game/suits/StoreView.h"
#include "game/suits/SuitArm.h"
#include "game/suits/SuitController.h"
#include "game/suits/SuitElement.h"
#include "game/suits/SuitElementButton.h"
#include "game/suits/SuitElementPart.h"
#include "game/suits/SuitLibrary.h"
#include "game/suits/SuitManager.h"
#include "game/suits/SuitPart.h"
#include "game/suits/SuitProgressView.h"
#include "game/suits/SuitSet.h"
#include "game/suits/SuitSetButton.h"
#include "game/suits/SuitSetView.h"
#include "game/suits/SuitSetting.h"
#include "game/suits/TutorialCanvas.h"
#include "game/ui/UiScreenTypes.h"

void RegisterSuitsTypes() {
  static bool done = false;
  // The flag is set before the first registration, so a repeated call, even one made from inside
  // RegisterUiScreenTypes, returns at once and no name is registered twice.
  if (done) return;
  done = true;
  RegisterUiScreenTypes();
  namespace g = Skyrail::Gameplay;
  namespace ui = Skyrail::UI;
  using engine::Component;
  using engine::TypeBuilder;
  // A suit setting is an engine::Asset, so no Component base is declared for it, unlike the scene
  // classes below.
  TypeBuilder<g::SuitSetting>("SuitSetting");
  TypeBuilder<g::SuitSet>("SuitSet");
  TypeBuilder<g::SuitLibrary>("SuitLibrary");
  TypeBuilder<g::SuitManager>("SuitManager").Base<Component>();
  TypeBuilder<g::SuitPart>("SuitPart").Base<Component>();
  TypeBuilder<g::SuitElementPart>("SuitElementPart").Base<Component>();
  TypeBuilder<g::SuitElement>("SuitElement").Base<Component>();
  TypeBuilder<g::SuitController>("SuitController").Base<Component>();
  // Place and Done are called by the events of the arm's placing clips.
  TypeBuilder<g::SuitArm>("SuitArm").Base<Component>().Expose("Place", &g::SuitArm::Place).Expose("Done", &g::SuitArm::Done);
  TypeBuilder<g::PreviewSuitController>("PreviewSuitController").Base<Component>();
  // The string is what a caller by name looks up. Renaming the C++ method is harmless as long as
  // this string stays the same.
  TypeBuilder<g::StoreSceneView>("StoreSceneView").Base<Component>().Expose("DirectorDone", &g::StoreSceneView::DirectorDone);
  TypeBuilder<ui::Store>("Store")
      .Base<Component>()
      .Expose("OpenStore", &ui::Store::OpenStore)
      .Expose("CloseStore", &ui::Store::CloseStore);
  TypeBuilder<ui::StoreView>("StoreView").Base<Component>();
  TypeBuilder<ui::StoreBalance>("StoreBalance").Base<Component>();
  TypeBuilder<ui::SuitSetButton>("SuitSetButton").Base<Component>();
  TypeBuilder<ui::SuitSetView>("SuitSetView").Base<Component>();
  TypeBuilder<ui::SuitElementButton>("SuitElementButton").Base<Component>();
  // This class lives in another namespace than the rest of the store, but its registered name is
  // as plain as theirs.
  TypeBuilder<Assets::Project::Scripts::UI::SuitProgressView>("SuitProgressView")
      .Base<Component>()
      .Expose("Switch", &Assets::Project::Scripts::UI::SuitProgressView::Switch);
  TypeBuilder<ui::TutorialCanvas>("TutorialCanvas").Base<Component>();
}
