/*
 * Registers the interface's component types by name, each with its base class and the methods that
 * can be reached by name. The engine's own interface types go in first, and a base such as UResult
 * comes before the screens built on it. The order matters when a type is added: put it after its
 * base. A second call returns at once.
 */
#include "game/ui/UiScreenTypes.h"

#include "engine/core/TypeBuilder.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTypes.h"
#include "game/ui/LoadingCanvas.h"
#include "game/ui/NonDrawingGraphic.h"
#include "game/ui/UBoss.h"
#include "game/ui/UButtonAnimation.h"
#include "game/ui/UCheckpoints.h"
#include "game/ui/UHandHint.h"
#include "game/ui/UHideWhileShown.h"
#include "game/ui/UInGame.h"
#include "game/ui/UKillConfirm.h"
#include "game/ui/ULevelNumber.h"
#include "game/ui/ULose.h"
#include "game/ui/UMoneyBar.h"
#include "game/ui/UProgressBar.h"
#include "game/ui/URVPointer.h"
#include "game/ui/URVTimer.h"
#include "game/ui/URewardButton.h"
#include "game/ui/URotatedLayout.h"
#include "game/ui/USoundToggle.h"
#include "game/ui/UTutorial.h"
#include "game/ui/UWin.h"

void RegisterUiScreenTypes() {
  // Shared by all calls in the process, so the types are registered once however many callers ask.
  static bool done = false;
  if (done) return;
  done = true;
  // The interface's own types first: the invisible graphic derives from one of them.
  engine::RegisterUiTypes();
  using engine::TypeBuilder;
  using Skyrail::UI::LoadingCanvas;
  // The class lives in a namespace, but it is registered under its short name, as is
  // NonDrawingGraphic below.
  TypeBuilder<LoadingCanvas>("LoadingCanvas")
      .Base<engine::Component>()
      .Expose("Show", &LoadingCanvas::Show)
      .Expose("Hide", &LoadingCanvas::Hide);
  TypeBuilder<Orvik::Runtime::InterfaceSystem::NonDrawingGraphic>("NonDrawingGraphic").Base<engine::Graphic>();

  // The in-level interface.
  TypeBuilder<UInGame>("UInGame").Base<engine::Component>();
  TypeBuilder<ULevelNumber>("ULevelNumber").Base<engine::Component>();
  TypeBuilder<UCheckpoints>("UCheckpoints")
      .Base<engine::Component>()
      .Expose("FillCheckpoint", &UCheckpoints::FillCheckpoint)
      .Expose("SpawnCheckpointPoints", &UCheckpoints::SpawnCheckpointPoints);
  // UpdateText is overloaded, and the cast picks the form that takes no arguments; without it the
  // compiler could not tell which one is meant.
  TypeBuilder<UMoneyBar>("UMoneyBar")
      .Base<engine::Component>()
      .Expose("PlayMoneyEffect", &UMoneyBar::PlayMoneyEffect)
      .Expose("UpdateText", static_cast<void (UMoneyBar::*)()>(&UMoneyBar::UpdateText));
  // The two delayed calls are started with the strings "ActivateJumpTutorial" and
  // "DisableRootObjDelayed", so these names must stay equal to the ones in UTutorial.
  // OnJumpStarted and OnFlightTap are attached to their events by member pointer and need no name
  // here.
  TypeBuilder<UTutorial>("UTutorial")
      .Base<engine::Component>()
      .Expose("OnEnterJumpZone", &UTutorial::OnEnterJumpZone)
      .Expose("OnTapDown", &UTutorial::OnTapDown)
      .Expose("ActivateJumpTutorial", &UTutorial::ActivateJumpTutorial)
      .Expose("OnEnterReactZone", &UTutorial::OnEnterReactZone)
      .Expose("DisableRootObjDelayed", &UTutorial::DisableRootObjDelayed);
  TypeBuilder<UButtonAnimation>("UButtonAnimation")
      .Base<engine::Component>()
      .Expose("OnButtonClick", &UButtonAnimation::OnButtonClick);
  TypeBuilder<UHandHint>("UHandHint").Base<engine::Component>();
  TypeBuilder<UProgressBar>("UProgressBar").Base<engine::Component>();
  TypeBuilder<UKillConfirm>("UKillConfirm").Base<engine::Component>();
  TypeBuilder<USoundToggle>("USoundToggle").Base<engine::Component>().Expose("Toggle", &USoundToggle::Toggle);
  TypeBuilder<UHideWhileShown>("UHideWhileShown").Base<engine::Component>();
  TypeBuilder<URotatedLayout>("URotatedLayout").Base<engine::Component>();
  TypeBuilder<UBoss>("UBoss")
      .Base<engine::Component>()
      .Expose("ActivateBossUI", &UBoss::ActivateBossUI)
      .Expose("DeactivateBossUI", &UBoss::DeactivateBossUI)
      .Expose("PlayAnnouncer", &UBoss::PlayAnnouncer);

  // The result screens.
  TypeBuilder<UResult>("UResult").Base<engine::Component>();
  // The base is UResult, not Component, so UResult is registered just above. The delayed name is
  // the string that OnWinButtonClick passes to Invoke.
  TypeBuilder<UWin>("UWin")
      .Base<UResult>()
      .Expose("OnWinButtonClick", &UWin::OnWinButtonClick)
      .Expose("OnWinButtonClickDelayed", &UWin::OnWinButtonClickDelayed);
  TypeBuilder<ULose>("ULose")
      .Base<UResult>()
      .Expose("OnLoseButtonClick", &ULose::OnLoseButtonClick)
      .Expose("OnLoseButtonClickDelayed", &ULose::OnLoseButtonClickDelayed);
  // TryShowRewardAd is exposed because it is the target of a delayed call; the polling routine and
  // the crediting stay private to the class.
  TypeBuilder<URewardButton>("URewardButton")
      .Base<engine::Component>()
      .Expose("OnRewardButtonClick", &URewardButton::OnRewardButtonClick)
      .Expose("TryShowRewardAd", &URewardButton::TryShowRewardAd)
      .Expose("ActivateRVImg", &URewardButton::ActivateRVImg);
  TypeBuilder<URVPointer>("URVPointer").Base<engine::Component>().Expose("StopPointer", &URVPointer::StopPointer);
  TypeBuilder<URVTimer>("URVTimer").Base<engine::Component>();
}
