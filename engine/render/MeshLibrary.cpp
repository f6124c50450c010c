/*
 * Hands out shared meshes from a table by name, which the constructor fills with the built-in
 * shapes on the first Instance() call.
 */
#include "engine/render/MeshLibrary.h"

#include <algorithm>

#include "engine/render/MeshPrimitives.h"

namespace engine {

MeshLibrary& MeshLibrary::Instance() {
  static MeshLibrary library;
  return library;
}

MeshLibrary::MeshLibrary() {
  meshes_["Box"] = MeshPrimitives::Box();
  // Both names share one Mesh, so a change made through "Cube" also shows in "Box".
  meshes_["Cube"] = meshes_["Box"];
  meshes_["Sphere"] = MeshPrimitives::Sphere();
  meshes_["Capsule"] = MeshPrimitives::Capsule();
  meshes_["Cylinder"] = MeshPrimitives::Cylinder();
  meshes_["Cone"] = MeshPrimitives::Cone();
  meshes_["Plane"] = MeshPrimitives::Plane();
  meshes_["Quad"] = MeshPrimitives::Quad();
}

std::shared_ptr<Mesh> MeshLibrary::Find(std::string_view name) {
  auto it = meshes_.find(std::string(name));
  return it == meshes_.end() ? nullptr : it->second;
}

// Replaces an entry of the same name; holders of the old mesh keep it alive.
void MeshLibrary::Register(std::string name, std::shared_ptr<Mesh> mesh) { meshes_[std::move(name)] = std::move(mesh); }

std::vector<std::string> MeshLibrary::Names() const {
  std::vector<std::string> out;
  for (auto& [name, mesh] : meshes_) out.push_back(name);
  // The hash map has no fixed order, so sorting makes the list repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace engine
