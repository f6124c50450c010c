/*
 * Keeps the list of enabled lights across worlds and picks the brightest for one world.
 */
#include "engine/render/Light.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
std::vector<Light*>& List() {
  static std::vector<Light*> list;
  return list;
}
}  // namespace

const std::vector<Light*>& Light::All() { return List(); }

Light* Light::MainOf(const World& world) {
  Light* best = nullptr;
  for (Light* l : List()) {
    if (&l->Object().GetWorld() != &world || !l->IsActiveAndEnabled()) continue;
    // Brightness is intensity times the colour's grey value: 2 x 0.3 loses to 1 x 0.9. The strict
    // comparison keeps the earlier light on a tie.
    if (!best || l->intensity_ * l->color_.Grayscale() > best->intensity_ * best->color_.Grayscale()) best = l;
  }
  return best;
}

Vector3 Light::Direction() const { return GetTransform().Forward(); }

Light::~Light() {
  // A light destroyed while listed must leave, or MainOf would follow a dead pointer.
  if (listed_) std::erase(List(), this);
}
void Light::OnEnable() {
  if (!listed_) List().push_back(this);
  listed_ = true;
}
void Light::OnDisable() {
  if (listed_) std::erase(List(), this);
  listed_ = false;
}

void Light::Visit(FieldVisitor& v) {
  v.Field("color", color_);
  v.Field("intensity", intensity_);
}

}  // namespace engine
