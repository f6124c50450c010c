// Hands the attribution SDK's component its developer key before the SDK starts. The keys are
// designer data of the attribution template (templates/sdk/Attribution.json); the Android one is
// used on every platform. Keys are secrets: this component never logs or traces them.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/services/Attribution.h"

class AttributionKeySetter : public engine::Component {
 public:
  // Before the SDK's component, which starts on its first frame.
  engine::Ref<engine::services::AttributionComponent> attributionComponent;
  std::string AndroidDevKey;
  std::string iOSDevKey;

  const std::string& GetDevKey() const { return AndroidDevKey; }

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
};
