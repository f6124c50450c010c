/*
 * Keeps the process-wide list of enabled renderers and decides whether a renderer's material slots
 * hold shared materials or its own clones. OnEnable, OnDisable and the destructor use listed_ to
 * keep each renderer on the list at most once. The setters put shared materials in and clear
 * instanced_; the next Materials() call clones the slots and sets it again. Visit loads materials
 * through those same setters.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MaterialLibrary.h"

namespace engine {

namespace {
std::vector<Renderer*>& List() {
  static std::vector<Renderer*> list;
  return list;
}
}  // namespace

const std::vector<Renderer*>& Renderer::All() { return List(); }

// listed_ and visible_ stay false in the copy, which joins the list only through its own OnEnable.
Renderer::Renderer(const Renderer& o)
    : Component(o),
      materials_(o.materials_),
      materialPaths_(o.materialPaths_),
      sortingOrder_(o.sortingOrder_) {
  // A clone of a renderer with its own materials gets copies of them, not the same instances.
  if (o.instanced_) {
    for (auto& m : materials_)
      if (m) m = m->Clone();
    instanced_ = true;
  }
}

// The list holds raw pointers, so a renderer destroyed while still enabled must take itself out.
Renderer::~Renderer() {
  if (listed_) {
    auto& l = List();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
  }
}

void Renderer::OnEnable() {
  if (listed_) return;
  List().push_back(this);
  listed_ = true;
}

void Renderer::OnDisable() {
  if (!listed_) return;
  auto& l = List();
  // The others stay in enabling order but shift down, so a loop over All() must not disable
  // renderers as it goes.
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  listed_ = false;
  visible_ = false;
}

engine::Material* Renderer::SharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }

void Renderer::SetSharedMaterial(std::shared_ptr<engine::Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
  } else {
    materials_[0] = std::move(material);
  }
  instanced_ = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<engine::Material>> materials) {
  materials_ = std::move(materials);
  instanced_ = false;
}

engine::Material* Renderer::Material() {
  const auto& all = Materials();
  return all.empty() ? nullptr : all[0];
}

const std::vector<engine::Material*>& Renderer::Materials() {
  if (!instanced_) {
    for (auto& m : materials_) {
      // An empty slot stays null, so the returned list keeps the indexes of materials_.
      if (!m) continue;
      std::string name = m->Name();
      m = m->Clone();
      m->SetName(name + " (Instance)");
    }
    instanced_ = true;
  }
  // Refilled on every call, in its old room: a flash that walks the materials each time allocates nothing.
  instances_.clear();
  for (auto& m : materials_) instances_.push_back(m.get());
  return instances_;
}

int Renderer::Layer() const { return layerOverride_ >= 0 ? layerOverride_ : Object().Layer(); }

Bounds Renderer::WorldBounds() const { return Bounds(GetTransform().Position(), Vector3::Zero()); }

void Renderer::Visit(FieldVisitor& v) {
  engine::Material inlineMaterial;
  bool hadInline = !materials_.empty() && materials_[0] && materialPaths_.empty();
  if (!v.IsReading() && hadInline) inlineMaterial = *materials_[0];
  // If reading moves this version, the data set something in the inline material; if not, the
  // current materials stay.
  uint64_t before = inlineMaterial.Version();
  v.Field("materials", materialPaths_);
  if (v.IsReading() || hadInline) v.Field("material", inlineMaterial);
  v.Field("sortingOrder", sortingOrder_);
  if (!v.IsReading()) return;
  if (!materialPaths_.empty()) {
    std::vector<std::shared_ptr<engine::Material>> found;
    for (const std::string& path : materialPaths_) {
      auto m = MaterialLibrary::Instance().Find(path);
      if (!m) v.ReportError("materials", "no material '" + path + "'");
      // A default material fills the slot of an unknown path, so the ones after it keep their
      // indexes.
      found.push_back(m ? m : std::make_shared<engine::Material>());
    }
    SetSharedMaterials(std::move(found));
  } else if (inlineMaterial.Version() != before) {
    SetSharedMaterial(std::make_shared<engine::Material>(inlineMaterial));
  }
}

}  // namespace engine
