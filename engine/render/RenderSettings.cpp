/*
 * Holds the one settings block the process shares and lists its fields for a visitor.
 */
#include "engine/render/RenderSettings.h"

namespace engine {

// Built on the first call; later calls return the same object.
RenderSettings& RenderSettings::Current() {
  static RenderSettings settings;
  return settings;
}

void RenderSettings::Visit(FieldVisitor& v) {
  v.Field("ambientColor", ambientColor);
  v.Field("skyPicture", skyPicture);
  v.Field("fog", fog);
  v.Field("fogMode", fogMode);
  v.Field("fogColor", fogColor);
  v.Field("fogDensity", fogDensity);
  v.Field("fogStartDistance", fogStartDistance);
  v.Field("fogEndDistance", fogEndDistance);
}

}  // namespace engine
