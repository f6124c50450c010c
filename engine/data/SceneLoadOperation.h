// The progress of an asynchronous scene load. The scene file and its templates are read on the
// first frame after the call; the scene replaces the active one at phase 3 of that frame or, while
// AllowSceneActivation() is false, of the first frame after it is set again.
#pragma once

#include <string>
#include <vector>

#include "engine/data/DataError.h"
#include "engine/data/JsonText.h"

namespace engine {

class SceneLoadOperation {
 public:
  bool IsDone() const { return done_; }
  // 0 until the files are read, 0.9 while waiting for activation, 1 when done.
  float Progress() const { return progress_; }
  bool AllowSceneActivation() const { return allowActivation_; }
  void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
  const std::string& SceneName() const { return name_; }
  // Done without a new scene: the errors say why.
  bool Failed() const { return !errors_.empty(); }
  const std::vector<DataError>& Errors() const { return errors_; }

 private:
  friend class SceneManager;
  std::string name_;
  std::string file_;
  Json json_;
  bool prepared_ = false;
  bool done_ = false;
  bool allowActivation_ = true;
  float progress_ = 0;
  std::vector<DataError> errors_;
};

}  // namespace engine
