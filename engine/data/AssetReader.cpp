/*
 * Reads the fields of one JSON object into an engine object, adding to JsonReader the shorthand
 * forms for vectors, rotations and colors and the reference fields. VisitCustom sorts special
 * fields by slot type. Asset and template references are loaded at once through the database,
 * which may start another reader, while references to scene objects are only handed to the sink.
 * When copy targets are given, {"$target": n} picks an already existing object from their tables
 * instead of a path.
 */
#include "engine/data/AssetReader.h"

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/LayerMask.h"
#include "engine/data/OwnedObject.h"
#include "engine/data/Template.h"

namespace engine {
namespace {
// Shared by the vector and quaternion readers, which take the first two, three or four names.
const char* const kXyzw[] = {"x", "y", "z", "w"};

// Adapts a callback to the Visit method that ReadObject works with. The visitor passed in must be
// an AssetReader, as the static_cast does not check. "type" is looked up first and the result
// dropped, because the asset loader has already used that key to choose the type.
struct FieldsOf {
  const std::function<void(FieldVisitor&)>* visit;
  bool skipType;
  void Visit(FieldVisitor& v) {
    if (skipType) static_cast<AssetReader&>(v).Find("type");
    (*visit)(v);
  }
};

std::string TypeNameOf(const Asset& asset) {
  // typeid on a reference to a polymorphic object gives its dynamic type, so the name is that of
  // the concrete asset, not of Asset.
  const TypeInfo* t = TypeRegistry::Instance().Find(typeid(asset));
  return t ? t->name : std::string("asset");
}
}  // namespace

// The base class is built first and takes a copy of basePath, so moving it into the member
// afterwards is fine. Giving copy targets switches off the third read option.
AssetReader::AssetReader(const Json& root, std::string basePath, AssetDatabase* database, ReferenceSink* sink,
                         std::vector<DataError>* otherErrors, const CopyTargets* copyTargets)
    : JsonReader(root, JsonReadOptions{true, basePath, copyTargets == nullptr}),
      basePath_(std::move(basePath)),
      database_(database),
      sink_(sink),
      otherErrors_(otherErrors),
      copyTargets_(copyTargets) {}

bool AssetReader::ReadFields(const std::function<void(FieldVisitor&)>& visit, bool skipType) {
  FieldsOf fields{&visit, skipType};
  return ReadObject(fields);
}

// An empty path means the root object and is written "/". Errors from nested loads are not
// included: those went to otherErrors_ directly.
void AssetReader::AppendErrors(const std::string& file, std::vector<DataError>& out) const {
  for (const FieldError& e : Errors()) out.push_back({file, e.path.empty() ? "/" : e.path, e.reason});
}

// Strips the base path, leaving the field's path within the object being read. With base
// "/children/0", "/children/0/speed" becomes "/speed". The sink gets this form, while error
// messages use the full one.
std::string AssetReader::FieldPath(std::string_view name) const { return PathOf(name).substr(basePath_.size()); }

// False means the field is absent or no object, and the caller falls back to the array form. A
// failed BeginObject still returns true, so the same field isn't read a second time in the other
// form.
bool AssetReader::ReadNamedFloats(std::string_view name, float* values, const char* const* names, size_t count) {
  const Json* j = Find(name);
  if (!j || !j->is_object()) return false;
  if (!BeginObject(name)) return true;
  for (size_t i = 0; i < count; ++i) VisitFloat(names[i], values[i]);
  EndObject();
  return true;
}

void AssetReader::VisitVector2(std::string_view name, Vector2& value) {
  // Starts from the current value, so a component that the JSON doesn't set keeps what the field
  // had.
  float f[2] = {value.x, value.y};
  if (!ReadNamedFloats(name, f, kXyzw, 2)) return FieldVisitor::VisitVector2(name, value);
  value = {f[0], f[1]};
}

void AssetReader::VisitVector3(std::string_view name, Vector3& value) {
  float f[3] = {value.x, value.y, value.z};
  if (!ReadNamedFloats(name, f, kXyzw, 3)) return FieldVisitor::VisitVector3(name, value);
  value = {f[0], f[1], f[2]};
}

void AssetReader::VisitVector4(std::string_view name, Vector4& value) {
  float f[4] = {value.x, value.y, value.z, value.w};
  if (!ReadNamedFloats(name, f, kXyzw, 4)) return FieldVisitor::VisitVector4(name, value);
  value = {f[0], f[1], f[2], f[3]};
}

// The shape of the JSON picks the meaning: three numbers are Euler degrees, four are a quaternion,
// and an object must have "w". An object with only x, y and z is refused, as it could be meant
// either way.
void AssetReader::VisitQuaternion(std::string_view name, Quaternion& value) {
  const Json* j = Find(name);
  if (!j) return;
  if (j->is_array() && j->size() == 3) {
    Vector3 euler;
    // Comparing error counts tells whether this one read failed, even when earlier fields already
    // reported errors. On failure the old rotation stays.
    size_t before = Errors().size();
    FieldVisitor::VisitVector3(name, euler);
    if (Errors().size() == before) value = Quaternion::Euler(euler);
    return;
  }
  if (j->is_array() && j->size() == 4) return FieldVisitor::VisitQuaternion(name, value);
  if (j->is_object() && j->contains("w")) {
    float f[4] = {value.x, value.y, value.z, value.w};
    ReadNamedFloats(name, f, kXyzw, 4);
    value = Quaternion(f[0], f[1], f[2], f[3]);
    return;
  }
  ReportError(name, "expected a rotation: Euler degrees [x, y, z] or a quaternion {\"x\", \"y\", \"z\", \"w\"}");
}

void AssetReader::VisitColor(std::string_view name, Color& value) {
  const Json* j = Find(name);
  // Three numbers mean an opaque color: alpha becomes 1 whatever the field held before. Other
  // forms go to the base reader.
  if (j && j->is_array() && j->size() == 3) {
    float f[3] = {value.r, value.g, value.b};
    VisitFloats(name, f, 3);
    value = Color(f[0], f[1], f[2], 1.0f);
    return;
  }
  JsonReader::VisitColor(name, value);
}

void AssetReader::VisitList(std::string_view name, ListAccess& list) {
  // The reset must come before the elements are read, because reading them can add new object
  // references to the sink. A list missing from the JSON leaves the sink alone.
  if (sink_ && Find(name)) sink_->ResetField(FieldPath(name));
  JsonReader::VisitList(name, list);
}

void AssetReader::VisitMap(std::string_view name, MapAccess& map) {
  if (sink_ && Find(name)) sink_->ResetField(FieldPath(name));
  JsonReader::VisitMap(name, map);
}

// The first matching slot type wins, and fields of no special kind are read by their own
// structure. For an owned object, null deletes nothing here directly but resets the slot to no
// object.
void AssetReader::VisitCustom(std::string_view name, const CustomField& field) {
  if (auto* slot = field.As<ObjectRefSlot>()) return ReadObjectRef(name, *slot);
  if (auto* slot = field.As<AssetRefSlot>()) return ReadAssetRef(name, *slot);
  if (auto* slot = field.As<TemplateRefSlot>()) return ReadTemplateRef(name, *slot);
  if (auto* mask = field.As<LayerMask>()) return ReadLayerMask(name, *mask);
  if (auto* slot = field.As<OwnedObjectSlot>()) {
    const Json* j = Find(name);
    if (!j) return;
    if (sink_) sink_->ResetField(FieldPath(name));
    if (j->is_null()) return slot->reset(slot->field, nullptr);
    return OwnedObjectSlot::Structure(*this, name, *slot);
  }
  field.VisitStructure(*this, name);
}

// Answers only when copy targets were given, so in ordinary data "$target" gets no special
// treatment and falls through to the usual format errors.
const Json* AssetReader::FindCopyIndex(const Json& j, size_t& index) {
  if (!copyTargets_ || !j.is_object()) return nullptr;
  auto it = j.find("$target");
  if (it == j.end() || !it->is_number_unsigned()) return nullptr;
  index = it->get<size_t>();
  return &*it;
}

void AssetReader::ReadObjectRef(std::string_view name, const ObjectRefSlot& slot) {
  const Json* j = Find(name);
  if (!j) return;
  if (j->is_null()) return slot.clear(slot.field);
  size_t index = 0;
  if (FindCopyIndex(*j, index)) {
    // An index out of range or an empty table entry leaves the field as it was.
    if (index < copyTargets_->objects.size() && copyTargets_->objects[index].first)
      slot.assign(slot.field, *copyTargets_->objects[index].first, copyTargets_->objects[index].second);
    return;
  }
  auto ref = j->is_object() ? j->find("ref") : j->end();
  if (!j->is_object() || ref == j->end() || !ref->is_string()) {
    ReportError(name, "expected a reference {\"ref\": \"Path/To/Object\"} or null");
    return;
  }
  std::string component;
  bool ok = true;
  // Goes through the whole object instead of stopping at the first bad key, so each one gets its
  // own error. "component" is accepted only as a string and only where the slot wants a component.
  for (auto it = j->begin(); it != j->end(); ++it) {
    if (it.key() == "ref") continue;
    if (it.key() == "component" && it->is_string() && slot.wantsComponent) {
      component = it->get<std::string>();
    } else {
      AddError(PathOf(name) + "/" + it.key(), it.key() == "component"
                                                  ? (slot.wantsComponent ? "expected a component type name"
                                                                         : "a reference to an object takes no component")
                                                  : "unknown field");
      ok = false;
    }
  }
  if (!ok) return;
  if (!sink_) {
    ReportError(name, "references to scene objects belong in templates and scenes");
    return;
  }
  // Nothing is resolved here: the sink receives the text of the path with the slot, plus the full
  // path for messages and the path within the object.
  sink_->AddObjectRef(slot, ref->get<std::string>(), std::move(component), PathOf(name), FieldPath(name));
}

void AssetReader::ReadAssetRef(std::string_view name, const AssetRefSlot& slot) {
  const Json* j = Find(name);
  if (!j) return;
  if (j->is_null()) return slot.clear(slot.field);
  size_t index = 0;
  if (FindCopyIndex(*j, index)) {
    if (index < copyTargets_->assets.size()) slot.assign(slot.field, copyTargets_->assets[index]);
    return;
  }
  auto path = j->is_object() ? j->find("asset") : j->end();
  // The size check refuses extra keys beside "asset".
  if (!j->is_object() || path == j->end() || !path->is_string() || j->size() != 1) {
    ReportError(name, "expected an asset reference {\"asset\": \"config/Name\"} or null");
    return;
  }
  if (!database_) {
    ReportError(name, "no asset database to load assets from");
    return;
  }
  const std::string& text = path->get_ref<const std::string&>();
  std::string reason;
  if (!AssetDatabase::CheckPath(text, &reason)) {
    AddError(PathOf(name) + "/asset", reason);
    return;
  }
  // Without a list for nested errors they are collected here and dropped, but this field still
  // reports that the asset failed.
  std::vector<DataError> scratch;
  Asset* asset = database_->LoadAsset(text, otherErrors_ ? *otherErrors_ : scratch);
  if (!asset) {
    // LoadAsset returns null both for a missing file and for a broken one, so Exists decides which
    // message fits.
    AddError(PathOf(name) + "/asset", database_->Exists(text + ".json") ? "asset '" + text + "' has errors"
                                                                         : "no asset '" + text + "'");
    return;
  }
  // assign refuses an asset of the wrong type, and the message then names both the actual type and
  // the wanted one.
  if (!slot.assign(slot.field, asset)) {
    std::string wanted = slot.assetType ? slot.assetType->name : std::string("asset of this field's type");
    AddError(PathOf(name) + "/asset", "'" + text + "' is a " + TypeNameOf(*asset) + ", not a " + wanted);
  }
}

void AssetReader::ReadTemplateRef(std::string_view name, const TemplateRefSlot& slot) {
  const Json* j = Find(name);
  if (!j) return;
  if (j->is_null()) return slot.field->Reset();
  size_t index = 0;
  if (FindCopyIndex(*j, index)) {
    // Templates share the assets table with configuration assets, so the cast checks the kind. An
    // entry that is no template empties the field.
    if (index < copyTargets_->assets.size()) slot.field->Reset(dynamic_cast<Template*>(copyTargets_->assets[index]));
    return;
  }
  auto path = j->is_object() ? j->find("template") : j->end();
  if (!j->is_object() || path == j->end() || !path->is_string() || j->size() != 1) {
    ReportError(name, "expected a template reference {\"template\": \"templates/Name\"} or null");
    return;
  }
  if (!database_) {
    ReportError(name, "no asset database to load templates from");
    return;
  }
  const std::string& text = path->get_ref<const std::string&>();
  std::string reason;
  if (!AssetDatabase::CheckPath(text, &reason)) {
    AddError(PathOf(name) + "/template", reason);
    return;
  }
  std::vector<DataError> scratch;
  Template* t = database_->LoadTemplate(text, otherErrors_ ? *otherErrors_ : scratch);
  // The path has passed CheckPath, so null means that the file is missing. A template with errors
  // comes back non-null and must be told apart by Ok, so a broken one never reaches the field.
  if (!t) {
    AddError(PathOf(name) + "/template", "no template '" + text + "'");
  } else if (!t->Ok()) {
    AddError(PathOf(name) + "/template", "template '" + text + "' has errors");
  } else {
    slot.field->Reset(t);
  }
}

void AssetReader::ReadLayerMask(std::string_view name, LayerMask& mask) {
  const Json* j = Find(name);
  if (!j) return;
  if (j->is_number_integer()) {
    // Large unsigned values are capped at 2^40 before the cast. Otherwise 18446744073709551615
    // would turn into -1 and pass as "every layer"; capped, it still exceeds 32 bits and is
    // refused.
    int64_t n = j->is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(j->get<uint64_t>(), 1ull << 40))
                                        : j->get<int64_t>();
    if (n < -1 || n > 0xFFFFFFFFll) {
      ReportError(name, "a layer mask is 32 bits (or -1 for every layer)");
      return;
    }
    // -1 converts to 0xFFFFFFFF, which sets all 32 bits.
    mask.value = static_cast<uint32_t>(n);
    return;
  }
  if (!j->is_array()) {
    ReportError(name, "expected a list of layer names or an integer");
    return;
  }
  // Names gather in a local mask that replaces the field only if each one resolved, so a bad name
  // leaves the old mask whole. Layers 0 and 3 give 1 | 8 = 9.
  LayerMask read;
  bool ok = true;
  for (size_t i = 0; i < j->size(); ++i) {
    const Json& item = (*j)[i];
    // Names resolve against the project settings, so LoadProject has to run before assets that
    // name layers. Without a database each name counts as unknown.
    int layer = item.is_string() && database_ ? database_->Project().LayerIndex(item.get_ref<const std::string&>()) : -1;
    if (layer < 0) {
      AddError(PathOf(name) + "/" + std::to_string(i),
               item.is_string() ? "unknown layer '" + item.get<std::string>() + "'" : "expected a layer name");
      ok = false;
      continue;
    }
    read.value |= 1u << layer;
  }
  if (ok) mask = read;
}

}  // namespace engine
