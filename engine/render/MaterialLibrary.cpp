/*
 * Caches shared materials by path and asks the installed loader on a miss.
 */
#include "engine/render/MaterialLibrary.h"

#include "engine/core/Log.h"

namespace engine {

MaterialLibrary& MaterialLibrary::Instance() {
  static MaterialLibrary library;
  return library;
}

std::shared_ptr<Material> MaterialLibrary::Find(std::string_view path) {
  std::string key(path);
  auto it = materials_.find(key);
  if (it != materials_.end()) return it->second;
  std::shared_ptr<Material> m = loader_ ? loader_(path) : nullptr;
  // A loader reports why it found nothing; saying it again would only echo.
  if (!m && !loader_) LogError("material '" + key + "' not found");
  // Null is stored too, so a failed path is not tried again until Register() replaces it or
  // Clear() empties the table. Install the loader before the first lookups.
  materials_[key] = m;
  return m;
}

void MaterialLibrary::Register(std::string path, std::shared_ptr<Material> material) {
  if (material && material->Name().empty()) material->SetName(path);
  materials_[std::move(path)] = std::move(material);
}

}  // namespace engine
