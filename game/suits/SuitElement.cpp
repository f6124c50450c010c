/*
 * Fits a cloned suit element to a body and reveals it arm by arm. SetSkeleton lends the body's
 * bones to the skinned meshes and hangs the rigid ones on single bones. After Hide, each Show
 * lights the part belonging to that arm, and the element's own renderers follow once its parts are
 * all Active. SuitElementPart, also implemented here, holds that flag and its own renderers.
 */
#include "game/suits/SuitElement.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/RefField.h"
#include "engine/physics/Layers.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/suits/SuitArm.h"
#include "game/suits/SuitElementPart.h"
#include "game/suits/SuitSetting.h"

namespace Skyrail::Gameplay {

void SuitElement::MeshPart::Visit(engine::FieldVisitor& v) {
  v.Field("bone", bone);
  v.Field("meshRenderer", meshRenderer);
}

void SuitElement::Visit(engine::FieldVisitor& v) {
  v.Field("setting", setting);
  v.Field("renderers", renderers);
  v.Field("meshRenderers", meshRenderers);
  v.Field("parts", parts);
}

void SuitElement::OnCreate() {
  // Indexed by arm, one part for each, so that Show can find the part from the arm that placed it.
  for (auto& part : parts)
    if (part) cachedParts[part->SuitArm()] = part;
}

// The rigid meshes were moved under the body's bones, so they are no longer our children.
void SuitElement::OnDestroy() {
  // Destroying the element alone would leave these meshes hanging on the body.
  for (auto& part : meshRenderers)
    if (part.meshRenderer) engine::Destroy(part.meshRenderer->Object());
}

// A body that already has bones is left alone. Otherwise the list follows HumanBone order without
// the bones the animator lacks, so an index is not a HumanBone value: with bone 0 present and bone
// 1 missing, bone 2 lands at index 1.
void SuitElement::BindBody(engine::SkinnedMeshRenderer& body, engine::Animator& animator) {
  if (!body.Bones().empty()) return;
  std::vector<engine::Transform*> bones;
  for (int i = 0; i < engine::kHumanBoneCount; ++i)
    if (engine::Transform* bone = animator.GetBoneTransform(static_cast<engine::HumanBone>(i))) bones.push_back(bone);
  body.SetBones(bones);
  body.SetRootBone(animator.GetBoneTransform(engine::HumanBone::Hips));
}

void SuitElement::SetSkeleton(engine::SkinnedMeshRenderer& origin, engine::Animator& animator) {
  // Has to come first, since the loop below copies the bones and root that this may fill in.
  BindBody(origin, animator);
  for (auto& r : renderers) {
    if (!r) continue;
    r->SetBones(origin.Bones());
    r->SetRootBone(origin.RootBone());
  }
  for (auto& part : meshRenderers) {
    if (!part.meshRenderer) continue;
    engine::Transform* bone = animator.GetBoneTransform(part.bone);
    // Without a matching bone the mesh keeps its present parent.
    if (!bone) continue;
    engine::Transform& t = part.meshRenderer->GetTransform();
    // Read before the move and written back after it, so the offset inside the element becomes the
    // offset from the bone. A mesh at local (0, 0.1, 0) ends up 0.1 along the bone's own y axis.
    engine::Vector3 position = t.LocalPosition();
    engine::Quaternion rotation = t.LocalRotation();
    t.SetParent(bone, false);
    t.SetLocalPositionAndRotation(position, rotation);
  }
}

void SuitElement::Hide() {
  // A negative result for an unknown name is raised to layer 0.
  int layer = std::max(0, engine::Layers::NameToLayer("Default"));
  for (auto& r : renderers) {
    if (!r) continue;
    r->SetEnabled(false);
    r->Object().SetLayer(layer);
  }
  for (auto& part : meshRenderers) {
    if (!part.meshRenderer) continue;
    part.meshRenderer->SetEnabled(false);
    part.meshRenderer->Object().SetLayer(layer);
  }
}

void SuitElement::Show(SuitArm& arm) { Show(arm.SuitArmType()); }

void SuitElement::Show(SuitArmSide arm) {
  auto it = cachedParts.find(arm);
  if (it != cachedParts.end() && it->second) it->second->Show(arm);
  // With parts for Left and Right, the Left call stops here because Right is not Active yet; the
  // Right call then gets through and lights the rest. An element without parts is shown by the
  // first call.
  for (auto& part : parts)
    if (part && !part->Active) return;
  for (auto& r : renderers)
    if (r) r->SetEnabled(true);
  for (auto& part : meshRenderers)
    if (part.meshRenderer) part.meshRenderer->SetEnabled(true);
}

// Missing renderers are skipped, so an element that has none counts as shown.
bool SuitElement::FullyShown() const {
  for (auto& r : renderers)
    if (r && !r->Enabled()) return false;
  for (auto& part : meshRenderers)
    if (part.meshRenderer && !part.meshRenderer->Enabled()) return false;
  return true;
}

void SuitElementPart::Visit(engine::FieldVisitor& v) {
  v.Field("renderers", renderers);
  v.Field("meshRenderers", meshRenderers);
  v.Field("arm", arm);
}

void SuitElementPart::Show(SuitArmSide suitArm) {
  if (suitArm != arm) return;
  for (auto& r : renderers)
    if (r) r->SetEnabled(true);
  for (auto& r : meshRenderers)
    if (r) r->SetEnabled(true);
  // This is the flag SuitElement::Show waits for; a call for another arm returns before reaching
  // it.
  Active = true;
}

}  // namespace Skyrail::Gameplay
