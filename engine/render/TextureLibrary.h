// Textures by asset path: PNG files under the data root are read on first use and kept; generated
// textures (procedural assets) are registered under their asset path by whoever loads them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/Texture.h"

namespace engine {

class TextureLibrary {
 public:
  static TextureLibrary& Instance();
  // Folder that relative image paths are read from.
  void SetRoot(std::string root) { root_ = std::move(root); }
  const std::string& Root() const { return root_; }
  // A registered texture, else the image file at root/path; null (logged once per path) when
  // neither exists.
  std::shared_ptr<Texture> Find(std::string_view path);
  void Register(std::string path, std::shared_ptr<Texture> texture);
  void Clear();

 private:
  std::string root_;
  std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
};

}  // namespace engine
