// Object templates: a tree of objects (name, tag, layer, active, transform, components, children)
// loaded from a JSON file under assets/ and instanced by scenes, by other templates and by
// Instantiate. The database owns them; fields hold them as TemplateRef ({"template": "templates/X"}).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/data/Asset.h"
#include "engine/data/DataError.h"
#include "engine/data/JsonText.h"
#include "engine/data/Prototype.h"

namespace engine {

class AssetDatabase;

// How many templates one chain of instances may hold, counted across files from the one it starts
// at: the loader and the builder follow a chain by recursion, and no sound data comes near it.
inline constexpr int kMaxTemplateNesting = 32;

class Template final : public Asset {
 public:
  // The parsed file: the root object.
  const Json& Root() const { return json_; }
  // "templates/Bullet.json", for messages.
  const std::string& File() const { return file_; }
  AssetDatabase& Database() const { return *database_; }
  // False when the file or a template it instances could not be loaded; Errors() says why.
  bool Ok() const { return ok_; }
  const std::vector<DataError>& Errors() const { return errors_; }
  // The compiled form its instances are made from once it has been built twice (null before).
  const Prototype* Compiled() const { return prototype_.get(); }

 private:
  friend class AssetDatabase;
  friend class ObjectBuilder;
  Json json_;
  std::string file_;
  AssetDatabase* database_ = nullptr;
  bool ok_ = false;
  bool loading_ = false;
  std::vector<DataError> errors_;
  // Built on demand by whichever builder instances it: the template's data never changes.
  mutable std::unique_ptr<Prototype> prototype_;
  mutable int builds_ = 0;
};

}  // namespace engine
