// Configuration assets: shared, read-only data objects loaded once from assets/ ("type" plus fields)
// and cached by path. Fields refer to them as Ref<T> with {"asset": "config/GameConfig"}.
#pragma once

#include <string>

#include "engine/core/Ref.h"

namespace engine {

class Asset : public RefTarget {
 public:
  // "config/GameConfig": the path under the asset root, without ".json".
  const std::string& AssetPath() const { return assetPath_; }

 private:
  friend class AssetDatabase;
  std::string assetPath_;
};

}  // namespace engine
