/*
 * Finds textures by path, trying registered ones first, then those still alive, then the loader or
 * an image file. Loaded textures are held weakly, so one whose last holder has gone is read again.
 * Paths that gave nothing are remembered and not tried again until Register or Clear.
 */
#include "engine/render/TextureLibrary.h"

#include "engine/core/Log.h"

namespace engine {

TextureLibrary& TextureLibrary::Instance() {
  static TextureLibrary library;
  return library;
}

std::shared_ptr<Texture> TextureLibrary::Find(std::string_view path, std::string* reason) {
  std::string key(path);
  if (auto it = registered_.find(key); it != registered_.end()) return it->second;
  // Returns without filling `reason`; for an image, Failure still has it.
  if (missing_.contains(key)) return nullptr;
  if (auto it = loaded_.find(key); it != loaded_.end())
    if (std::shared_ptr<Texture> live = it->second.lock()) return live;
  std::shared_ptr<Texture> tex;
  // Data names files inside the data folder only.
  if (key.empty() || key[0] == '/' || key.find("..") != std::string::npos) {
    LogError("texture '" + key + "': path must be relative to the data folder");
  } else if (loader_ && !key.ends_with(".png")) {
    tex = loader_(key);
  } else {
    const std::string file = root_.empty() ? key : root_ + "/" + key;
    std::string why;
    tex = Texture2D::LoadPng(file, &why);
    if (!tex) {
      if (reason) *reason = why;
      else LogError("texture " + file + ": " + why);
      failures_[key] = std::move(why);
    }
  }
  if (tex)
    loaded_[key] = tex;
  else
    missing_.insert(key);  // a missing or broken file is reported once
  return tex;
}

std::string TextureLibrary::Failure(std::string_view path) const {
  auto it = failures_.find(std::string(path));
  return it == failures_.end() ? std::string() : it->second;
}

void TextureLibrary::Register(std::string path, std::shared_ptr<Texture> texture) {
  missing_.erase(path);
  loaded_.erase(path);
  registered_[std::move(path)] = std::move(texture);
}

// The root and the loader stay, so paths can be looked up again at once.
void TextureLibrary::Clear() {
  registered_.clear();
  loaded_.clear();
  missing_.clear();
  failures_.clear();
}

}  // namespace engine
