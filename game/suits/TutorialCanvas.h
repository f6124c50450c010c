// The start screen: the hero idles until the first tap here, or until the store is closed; either
// starts the run. While the store is open this screen is hidden and ignores taps.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class Canvas;
class CanvasGroup;
class Graphic;
class Transform;
}  // namespace engine

class PlayerController;

namespace Skyrail::UI {

class Store;

class TutorialCanvas : public engine::Component, public engine::IPointerDownHandler {
 public:
  engine::Ref<engine::Graphic> tapImage;
  engine::Ref<::PlayerController> playerController;
  engine::Ref<Store> store;
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  int frameDelay = 1;
  // Run-time: cleared once the store has been opened.
  bool interactable = true;
  // The "tap to play" prompt that pulses while the screen waits (optional).
  engine::Ref<engine::Transform> prompt;

  void OnPointerDown(engine::PointerEventData& e) override;
  void StoreStateHandler(bool state);
  bool RunStarted() const { return started_; }

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  engine::Routine Begin();
  void StartRun();

  engine::Tween pulse_;
  bool started_ = false;
};

}  // namespace Skyrail::UI
