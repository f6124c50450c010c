// Lives with the long-lived game manager and loads the suit catalogue once per run, on its first frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Skyrail::Gameplay {

class SuitLibrary;

class SuitManager : public engine::Component {
 public:
  engine::Ref<Gameplay::SuitLibrary> suitLibrary;

  Gameplay::SuitLibrary* SuitLibrary() const { return suitLibrary.Get(); }
  // GameManager.Instance.SuitManager.SuitLibrary, or null when there is none.
  static Gameplay::SuitLibrary* Library();

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
};

}  // namespace Skyrail::Gameplay
