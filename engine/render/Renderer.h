// The base of everything drawn: materials (shared, or the renderer's own copy made on first use of
// Material()), world bounds for culling, the layer of its object and a sorting order. Subclasses
// hand their geometry to the pipeline in Submit; a subclass that overrides OnEnable or OnDisable
// calls the base, which keeps the renderer on the pipeline's list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"

namespace engine {

class Camera;
class World;

class Renderer : public Component {
 public:
  Renderer() = default;
  Renderer(const Renderer& other);
  ~Renderer() override;

  // Every enabled renderer on an active object, in enabling order.
  static const std::vector<Renderer*>& All();

  // The first shared material (null when there is none). Changing it changes every renderer that
  // shares it.
  engine::Material* SharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<engine::Material> material);
  const std::vector<std::shared_ptr<engine::Material>>& SharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<engine::Material>> materials);
  // This renderer's own first material: the shared one is copied on first use, after which
  // changes touch this renderer alone. Null when there is no material.
  engine::Material* Material();
  // Every own material the same way; the list is valid until the next call.
  const std::vector<engine::Material*>& Materials();
  bool HasInstancedMaterials() const { return instanced_; }

  // The layer the pipeline sees (cameras' culling masks, features' layer masks): the object's,
  // unless set here. Physics keeps the object's, so a highlight can move what is drawn alone.
  int Layer() const;
  void SetLayerOverride(int layer) { layerOverride_ = layer >= 0 && layer < 32 ? layer : -1; }
  void ClearLayerOverride() { layerOverride_ = -1; }
  bool HasLayerOverride() const { return layerOverride_ >= 0; }
  int SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  // Seen by a camera in the last rendered frame.
  bool IsVisible() const { return visible_; }

  // World-space bounds for culling and sorting.
  virtual Bounds WorldBounds() const;
  // Adds this renderer's draws for a camera that sees it.
  virtual void Submit(DrawList& list, const Camera& camera) = 0;

  void OnEnable() override;
  void OnDisable() override;
  // Designer fields: "materials" (asset paths) and "material" (fields of an inline material,
  // used when no path is given), "sortingOrder".
  void Visit(FieldVisitor& v) override;

  // Pipeline side.
  void SetVisible(bool v) { visible_ = v; }

 protected:
  std::vector<std::shared_ptr<engine::Material>> materials_;

 private:
  std::vector<std::string> materialPaths_;
  std::vector<engine::Material*> instances_;  // what Materials() answers
  int sortingOrder_ = 0;
  int layerOverride_ = -1;
  bool instanced_ = false;
  bool visible_ = false;
  bool listed_ = false;
};

}  // namespace engine
