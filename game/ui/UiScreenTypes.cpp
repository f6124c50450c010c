#include "game/ui/UiScreenTypes.h"

#include "engine/core/TypeBuilder.h"
#include "game/core/GameHooks.h"
#include "game/ui/LoadingCanvas.h"
#include "game/ui/StandInResults.h"

void RegisterUiScreenTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  using Skyrail::UI::LoadingCanvas;
  engine::TypeBuilder<LoadingCanvas>("LoadingCanvas")
      .Base<engine::Component>()
      .Expose("Show", &LoadingCanvas::Show)
      .Expose("Hide", &LoadingCanvas::Hide);
  engine::TypeBuilder<StandInResults>("StandInResults").Base<engine::Component>();
  GameHooks::showLoadingScreen = [] {
    if (LoadingCanvas* loading = LoadingCanvas::Instance()) loading->Show();
  };
}
