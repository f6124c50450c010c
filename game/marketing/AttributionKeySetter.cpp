/*
 * Passes the developer key from the component's data to the attribution component at creation.
 * Visit exposes the fields to the data, and OnCreate settles which component receives the key.
 */
#include "game/marketing/AttributionKeySetter.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/RefField.h"

void AttributionKeySetter::Visit(engine::FieldVisitor& v) {
  v.Field("attributionComponent", attributionComponent);
  v.Field("AndroidDevKey", AndroidDevKey);
  v.Field("iOSDevKey", iOSDevKey);
}

void AttributionKeySetter::OnCreate() {
  // The SDK's component on the same object, when the data names none.
  if (!attributionComponent) attributionComponent.Reset(Object().GetComponent<engine::services::AttributionComponent>());
  engine::services::AttributionComponent* sdk = attributionComponent.Get();
  if (!sdk) {
    // The warning names the scene object but leaves the key out of the log.
    engine::LogWarning("AttributionKeySetter: no attribution component on '" + Object().Name() +
                       "'; the developer key goes nowhere");
    return;
  }
  sdk->SetDevKey(GetDevKey());
}
