/*
 * Opens and closes the store overlay and announces each change through onState. The canvas's
 * enabled flag is the only record of being open that IsOpen consults.
 */
#include "game/suits/Store.h"

#include "engine/data/RefField.h"
#include "engine/ui/Canvas.h"
#include "game/marketing/AdsManager.h"
#include "game/suits/StoreSceneView.h"

namespace Skyrail::UI {

void Store::Visit(engine::FieldVisitor& v) {
  v.Field("canvas", canvas);
  v.Field("storeSceneView", storeSceneView);
}

void Store::OnCreate() {
  if (canvas) canvas->SetEnabled(false);
}

bool Store::IsOpen() const { return canvas && canvas->Enabled(); }

// The ads manager decides whether an interstitial is due.
void Store::OpenStore() {
  using Module::MarketingSDK::AdsManager;
  AdsManager::AttemptShowAd(Module::MarketingSDK::AdType::Interstitial, engine::Ref<engine::RefTarget>(this));
  // Switched before the event, so a listener that asks IsOpen already gets the new answer.
  if (canvas) canvas->SetEnabled(true);
  onState.Invoke(true);
}

void Store::CloseStore() {
  if (canvas) canvas->SetEnabled(false);
  onState.Invoke(false);
}

}  // namespace Skyrail::UI
