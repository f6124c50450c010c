// The worn meshes of one suit element: skinned renderers that deform with the body's skeleton, and
// rigid meshes that ride one humanoid bone each. In the store its pieces appear as the arms place them.
#pragma once

#include <map>
#include <vector>

#include "engine/anim/HumanBone.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/suits/SuitArmSide.h"

namespace engine {
class Animator;
class MeshRenderer;
class SkinnedMeshRenderer;
}  // namespace engine

namespace Skyrail::Gameplay {

class SuitArm;
class SuitElementPart;
class SuitSetting;

class SuitElement : public engine::Component {
 public:
  struct MeshPart {
    engine::HumanBone bone = engine::HumanBone::Hips;
    engine::Ref<engine::MeshRenderer> meshRenderer;
    void Visit(engine::FieldVisitor& v);
  };

  engine::Ref<SuitSetting> setting;
  std::vector<engine::Ref<engine::SkinnedMeshRenderer>> renderers;
  std::vector<MeshPart> meshRenderers;
  std::vector<engine::Ref<SuitElementPart>> parts;
  std::map<SuitArmSide, engine::Ref<SuitElementPart>> cachedParts;

  SuitSetting* Setting() const { return setting.Get(); }
  const std::vector<engine::Ref<engine::SkinnedMeshRenderer>>& Renderers() const { return renderers; }
  const std::vector<MeshPart>& MeshRenderers() const { return meshRenderers; }

  void SetSkeleton(engine::SkinnedMeshRenderer& origin, engine::Animator& animator);
  // A bare body given no bones in its data takes the animator's humanoid skeleton (Hips first), so
  // its template does not depend on where it is instanced.
  static void BindBody(engine::SkinnedMeshRenderer& body, engine::Animator& animator);
  void Hide();
  void Show(SuitArm& arm);
  // Shown by arm type (what Show(arm) does with the arm's type).
  void Show(SuitArmSide arm);
  // Every renderer of the element is on.
  bool FullyShown() const;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace Skyrail::Gameplay
