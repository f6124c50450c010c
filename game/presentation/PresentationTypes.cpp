/*
 * Builds an engine type entry for each presentation class by pairing the C++ type with a string
 * name. Component classes also state their base, and a few list methods under string names so that
 * they can be found by text. Everything sits in one function whose body runs once, so it may be
 * called from several places.
 */
#include "game/presentation/PresentationTypes.h"

#include "engine/core/TypeBuilder.h"
#include "game/presentation/BoneAttachment.h"
#include "game/presentation/CameraShake.h"
#include "game/presentation/DebugPlayerState.h"
#include "game/presentation/EffectAutoDestroy.h"
#include "game/presentation/FeedbackCues.h"
#include "game/presentation/FeedbackDirector.h"
#include "game/presentation/HeroFeedback.h"
#include "game/presentation/PlayerAnimation.h"
#include "game/presentation/PlayerAnimationController.h"
#include "game/presentation/PlayerAnimationSetting.h"
#include "game/presentation/PlayerParticleController.h"
#include "game/presentation/PlayerRagdollController.h"
#include "game/presentation/PlayerVfx.h"

void RegisterPresentationTypes() {
  // The flag is set before the first entry is built, so a repeated or nested call returns at once
  // and no type is registered twice. It is a plain bool without a lock, so calls belong on one
  // thread.
  static bool done = false;
  if (done) return;
  done = true;
  using engine::Component;
  using engine::TypeBuilder;
  namespace g = Skyrail::Gameplay;
  // This has no Component base, and neither does FeedbackCues below, so neither is registered as
  // something to attach to an object.
  TypeBuilder<g::PlayerAnimationSetting>("PlayerAnimationSetting");
  // The exposed strings are separate from the C++ names. Renaming a method here leaves its string
  // alone, and changing the string breaks whatever looks the method up by it.
  TypeBuilder<g::PlayerAnimation>("PlayerAnimation")
      .Base<Component>()
      .Expose("Land", &g::PlayerAnimation::Land)
      .Expose("TakeOff", &g::PlayerAnimation::TakeOff)
      .Expose("Rebind", &g::PlayerAnimation::Rebind);
  TypeBuilder<PlayerAnimationController>("PlayerAnimationController")
      .Base<Component>()
      .Expose("UpdateFlyingTargetBlendValues", &PlayerAnimationController::UpdateFlyingTargetBlendValues);
  TypeBuilder<PlayerRagdollController>("PlayerRagdollController").Base<Component>();
  using Skyrail::UI::Debug::DebugPlayerState;
  TypeBuilder<DebugPlayerState>("DebugPlayerState")
      .Base<Component>()
      .Expose("HdrSliderHandler", &DebugPlayerState::HdrSliderHandler)
      .Expose("PauseHandler", &DebugPlayerState::PauseHandler);
  TypeBuilder<PlayerParticleController>("PlayerParticleController").Base<Component>();
  TypeBuilder<g::PlayerVfx>("PlayerVfx").Base<Component>();
  TypeBuilder<BoneAttachment>("BoneAttachment").Base<Component>();
  TypeBuilder<EffectAutoDestroy>("EffectAutoDestroy").Base<Component>();
  TypeBuilder<FeedbackCues>("FeedbackCues");
  TypeBuilder<FeedbackDirector>("FeedbackDirector").Base<Component>();
  TypeBuilder<CameraShake>("CameraShake").Base<Component>();
  TypeBuilder<HeroFeedback>("HeroFeedback").Base<Component>();
}
