// Textures by asset path: "….png" paths are image files under the data root, read on first use;
// other paths are procedural texture assets, made by the loader the data side installs. A loaded
// texture is shared while anything holds it and goes with its last holder (a level's background
// with the level), so a long run keeps only what is in use; a registered one stays.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/render/Texture.h"

namespace engine {

class TextureLibrary {
 public:
  static TextureLibrary& Instance();
  // Folder that relative image paths are read from.
  void SetRoot(std::string root) { root_ = std::move(root); }
  const std::string& Root() const { return root_; }
  // A registered texture, else the image file at root/path; null (logged once per path) when
  // neither exists or the image cannot be decoded. With `reason` the first failure is handed to
  // the caller instead of the log (the validator reports it with the file).
  std::shared_ptr<Texture> Find(std::string_view path, std::string* reason = nullptr);
  // Why an image path gave no texture ("cannot read image (…)"); empty when it did, or was not read.
  std::string Failure(std::string_view path) const;
  void Register(std::string path, std::shared_ptr<Texture> texture);
  // Makes the texture of a path that is not an image file; null when it cannot (it logs why).
  using Loader = std::function<std::shared_ptr<Texture>(std::string_view path)>;
  void SetLoader(Loader loader) { loader_ = std::move(loader); }
  void Clear();

 private:
  std::string root_;
  Loader loader_;
  std::unordered_map<std::string, std::shared_ptr<Texture>> registered_;
  std::unordered_map<std::string, std::weak_ptr<Texture>> loaded_;
  std::unordered_set<std::string> missing_;  // gave no texture: reported once
  std::unordered_map<std::string, std::string> failures_;
};

}  // namespace engine
