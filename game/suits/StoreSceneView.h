// The store stage: shows the chosen set on the preview body with a puff of particles, and switches
// the stage's virtual camera on while the store is open.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class ParticleSystem;
class TimelinePlayer;
class VirtualCamera;
}  // namespace engine

namespace Skyrail::UI {
class Store;
}

namespace Skyrail::Gameplay {

class PreviewSuitController;
class SuitSet;
class SuitSetting;

class StoreSceneView : public engine::Component {
 public:
  engine::Ref<engine::VirtualCamera> storeCamera;
  engine::Ref<UI::Store> store;
  engine::Ref<PreviewSuitController> suitController;
  engine::Ref<engine::TimelinePlayer> playableDirector;
  std::vector<engine::Ref<engine::ParticleSystem>> suitChangePoof;
  engine::Ref<SuitSet> suitSet;

  void PreviewSet(SuitSet& set);
  void UpdateSet();
  void AddElement(SuitSetting& suitSetting);
  void StoreStateHandler(bool state);
  void DirectorDone();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;

 private:
  void SetStageAnimating(bool on);
};

}  // namespace Skyrail::Gameplay
