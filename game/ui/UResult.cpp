/*
 * Gives the win and lose screens their shared start: the content object is found at creation, and
 * the level-end listener is added on the first frame. The derived screen's OnLevelEnd decides
 * whether to open.
 */
#include "game/ui/UResult.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/SceneManager.h"
#include "game/core/GameManager.h"
#include "game/core/StageManager.h"
#include "game/ui/LoadingCanvas.h"
#include "game/marketing/AdsManager.h"

void UResult::OnCreate() {
  const auto& children = GetTransform().Children();
  if (!children.empty()) resultRootObj.Reset(&children.front()->Object());
}

void UResult::OnFirstFrame() {
  stageManager.Reset(GameManager::StageManager());
  if (stageManager) stageManager->OnLevelEndUIEvent.AddListener(this, &UResult::OnLevelEnd);
}

void UResult::AttemptInterstitial() {
  using namespace Module::MarketingSDK;
  AdsManager::AttemptShowAd(AdType::Interstitial, AdHandler(this));
}

void UResult::ReloadMainScene() {
  // Shown before the load is started, so it covers the asynchronous load.
  if (Skyrail::UI::LoadingCanvas* loading = Skyrail::UI::LoadingCanvas::Instance()) loading->Show();
  if (engine::SceneManager* scenes = engine::SceneManager::Current()) scenes->LoadSceneAsync("MainScene");
}
