// Materials by asset path, shared by every renderer that names them. The data module installs a
// loader for paths not registered yet; without one, unknown paths give null (logged once).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/Material.h"

namespace engine {

class MaterialLibrary {
 public:
  using Loader = std::function<std::shared_ptr<engine::Material>(std::string_view path)>;
  static MaterialLibrary& Instance();
  std::shared_ptr<engine::Material> Find(std::string_view path);
  void Register(std::string path, std::shared_ptr<engine::Material> material);
  void SetLoader(Loader loader) { loader_ = std::move(loader); }
  void Clear() { materials_.clear(); }

 private:
  std::unordered_map<std::string, std::shared_ptr<engine::Material>> materials_;
  Loader loader_;
};

}  // namespace engine
