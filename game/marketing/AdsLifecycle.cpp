/*
 * Turns idle time and time spent in the background into interstitial requests. The frame callback
 * adds up idle seconds and the focus callback measures each absence from a stored UTC time. Both
 * pass this component to the ads manager as the requester, and neither asks while the menu counts
 * as hidden.
 */
#include "game/marketing/AdsLifecycle.h"

#include "engine/core/Clock.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/data/RefField.h"
#include "engine/platform/Input.h"
#include "game/marketing/AdsManager.h"

using Module::MarketingSDK::AdsManager;
using Module::MarketingSDK::AdType;

void AdsLifecycle::Visit(engine::FieldVisitor& v) { v.Field("shownBy", shownBy); }

bool AdsLifecycle::MenuShown() const { return !shownBy || shownBy->Enabled(); }

// Gives the first absence a real start; left at 0, it would be measured from the minimum date and
// exceed the threshold.
void AdsLifecycle::OnCreate() { enterBackgroundDate = engine::Clock::UtcNow(); }

void AdsLifecycle::OnFrame() {
  // A level is played under a hidden menu: nothing counts there.
  if (!MenuShown()) {
    inactiviteTimer = 0;
    return;
  }
  if (inactiviteTimer >= inactiviteCooldownForInterstitial) {
    engine::trace::Write("ads", "AdsLifecycle.Inactive", engine::trace::Args().Add(inactiviteTimer));
    AdsManager::AttemptShowAd(AdType::Interstitial, this);
    // Restarts whatever the outcome, so a refused request is repeated after another idle spell,
    // not on the next frame.
    inactiviteTimer = 0;
  }
  if (engine::Input::PointerDown() || engine::Input::PointerUp()) inactiviteTimer = 0;
  inactiviteTimer += engine::Time::UnscaledDeltaTime();
}

void AdsLifecycle::OnApplicationFocus(bool focused) {
  if (!focused) {
    enterBackgroundDate = engine::Clock::UtcNow();
    return;
  }
  if (!MenuShown()) return;
  double away = engine::Clock::SecondsBetween(enterBackgroundDate, engine::Clock::UtcNow());
  engine::trace::Write("ads", "AdsLifecycle.Returned", engine::trace::Args().Add(away));
  if (away >= inBackgroundDurationForInterstitial) AdsManager::AttemptShowAd(AdType::Interstitial, this);
}
