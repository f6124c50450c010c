// Reads asset, template and scene fields: the record reader plus what people write by hand —
// vectors as [x, y, z] or {"x": ...}, rotations as Euler degrees [x, y, z] or a quaternion
// {"x", "y", "z", "w"}, colours as [r, g, b(, a)] or "#RRGGBB[AA]", layer masks as lists of layer
// names, references to objects, assets and templates, and owned polymorphic objects. Unknown
// fields are errors.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/data/DataError.h"
#include "engine/data/JsonReader.h"
#include "engine/data/RefField.h"

namespace engine {

class AssetDatabase;
struct LayerMask;

// Where object references go while a tree is built: they are resolved once it is whole.
class ReferenceSink {
 public:
  // `fieldPath` is relative to the object being read (for ResetField); `errorPath` is in the file.
  virtual void AddObjectRef(const ObjectRefSlot& slot, std::string path, std::string component,
                            std::string errorPath, std::string fieldPath) = 0;
  // A list, map or owned object at `fieldPath` is being read again: references recorded inside it
  // point at memory that is about to go.
  virtual void ResetField(std::string_view fieldPath) = 0;

 protected:
  ~ReferenceSink() = default;
};

// Targets of references in a copy of a live object ({"$target": index}), already mapped to the copy.
struct CopyTargets {
  std::vector<std::pair<SceneObject*, Component*>> objects;
  std::vector<Asset*> assets;
};

class AssetReader : public JsonReader {
 public:
  // `database` loads referenced assets and templates and knows the layer names; `sink` takes object
  // references (null: they are an error here); errors of other files loaded on the way go to `otherErrors`.
  AssetReader(const Json& root, std::string basePath, AssetDatabase* database, ReferenceSink* sink,
              std::vector<DataError>* otherErrors, const CopyTargets* copyTargets = nullptr);

  // Reads the fields of a registered type; `skipType` accepts the "type" key that chose it.
  bool ReadFields(const std::function<void(FieldVisitor&)>& visit, bool skipType);

  void AppendErrors(const std::string& file, std::vector<DataError>& out) const;

  void VisitVector2(std::string_view name, Vector2& value) override;
  void VisitVector3(std::string_view name, Vector3& value) override;
  void VisitVector4(std::string_view name, Vector4& value) override;
  void VisitQuaternion(std::string_view name, Quaternion& value) override;
  void VisitColor(std::string_view name, Color& value) override;
  void VisitList(std::string_view name, ListAccess& list) override;
  void VisitMap(std::string_view name, MapAccess& map) override;
  void VisitCustom(std::string_view name, const CustomField& field) override;

 protected:
  // The field's path below the object being read (what ReferenceSink::ResetField takes).
  std::string FieldPath(std::string_view name) const;

 private:
  // Reads {"x": .., "y": ..} into count floats named by `names`; false when the value is not an object.
  bool ReadNamedFloats(std::string_view name, float* values, const char* const* names, size_t count);
  void ReadObjectRef(std::string_view name, const ObjectRefSlot& slot);
  void ReadAssetRef(std::string_view name, const AssetRefSlot& slot);
  void ReadTemplateRef(std::string_view name, const TemplateRefSlot& slot);
  void ReadLayerMask(std::string_view name, LayerMask& mask);
  const Json* FindCopyIndex(const Json& j, size_t& index);

  std::string basePath_;
  AssetDatabase* database_;
  ReferenceSink* sink_;
  std::vector<DataError>* otherErrors_;
  const CopyTargets* copyTargets_;
};

}  // namespace engine
