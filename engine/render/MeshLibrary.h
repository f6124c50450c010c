// Meshes by name for data: the primitives ("Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane",
// "Quad") exist from the start, and code may register more (imported or generated meshes).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

class MeshLibrary {
 public:
  static MeshLibrary& Instance();
  // Null when no mesh has that name.
  std::shared_ptr<Mesh> Find(std::string_view name);
  void Register(std::string name, std::shared_ptr<Mesh> mesh);
  std::vector<std::string> Names() const;

 private:
  MeshLibrary();
  std::unordered_map<std::string, std::shared_ptr<Mesh>> meshes_;
};

}  // namespace engine
