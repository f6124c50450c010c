/*
 * Turns parsed scene and template JSON into live objects and components, gathering every problem
 * with its file and path instead of stopping at the first. A build goes down the tree through
 * BuildObject and BuildInstance, applies fields and components, then resolves references inside
 * the same scene or template; references starting with '/' wait in global_ for Finish, which must
 * come last. A template built repeatedly is recorded as a Prototype, a list of ops with a tape for
 * each component read, and Replay then stands in for its JSON. Both ways append to made_ and
 * madeComponents_ in the same order, so recorded indices can name objects.
 */
#include "engine/data/ObjectBuilder.h"

#include <algorithm>
#include <map>
#include <set>

#include <cstring>
#include <unordered_map>

#include "engine/core/Check.h"
#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/data/LayerMask.h"
#include "engine/data/OwnedObject.h"

namespace engine {
namespace {
// Deeper object trees are surely broken data, and the builder recurses once per level.
constexpr int kMaxObjectDepth = 256;

// ApplyFields seeds these members from the live transform before reading, so a field missing in
// the JSON keeps the value the object or its template had.
struct TransformFields {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale;
  void Visit(FieldVisitor& v) {
    v.Field("position", position);
    v.Field("rotation", rotation);
    v.Field("scale", scale);
  }
};

bool Alive(const SceneObject& o) { return !o.Destroyed(); }

// The objects among `candidates` named `name`.
SceneObject* PickNamed(const std::vector<SceneObject*>& candidates, std::string_view name, std::string_view shown,
                       std::string_view where, std::string_view under, std::string* reason) {
  // The whole list is scanned even after a match, since a second living object with the same name
  // makes the path ambiguous and the result null.
  SceneObject* found = nullptr;
  int count = 0;
  for (SceneObject* o : candidates) {
    if (!Alive(*o) || o->Name() != name) continue;
    if (!found) found = o;
    ++count;
  }
  if (count == 1) return found;
  if (reason) {
    if (count == 0)
      *reason = "no object '" + std::string(shown) + "' in this " + std::string(where);
    else
      *reason = "ambiguous path: " + std::to_string(count) + " objects named '" + std::string(name) + "' " +
                std::string(under);
  }
  return nullptr;
}

std::vector<SceneObject*> ChildrenOf(const SceneObject& o) {
  std::vector<SceneObject*> out;
  for (Transform* t : o.GetTransform().Children()) out.push_back(&t->Object());
  return out;
}

// Follows `rest` ("A/B") down from `from`; `shownPrefix` is what came before, for messages.
SceneObject* Walk(SceneObject* from, std::string_view rest, std::string shown, std::string_view where,
                  std::string* reason) {
  // Each turn takes one segment. For "Arm/Hand" the first looks for 'Arm', the second for 'Hand'
  // under it with shown "Arm/Hand", so a message names the path as far as it was followed. A
  // segment without exactly one match ends the loop with null.
  while (from && !rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    shown += (shown.empty() ? "" : "/") + std::string(segment);
    from = PickNamed(ChildrenOf(*from), segment, shown, where, "under '" + from->Name() + "'", reason);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  return from;
}

SceneObject* FindAmong(const std::vector<SceneObject*>& roots, std::string_view path, std::string_view where,
                       std::string* reason) {
  // The roots have no common parent, so the first segment is matched against the list itself and
  // Walk goes on from that root.
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  SceneObject* root = PickNamed(roots, first, first, where, "at the root", reason);
  if (!root || slash == std::string_view::npos) return root;
  return Walk(root, path.substr(slash + 1), std::string(first), where, reason);
}
}  // namespace

// The starting object is not a segment of the path: an empty path or "." is that object itself,
// and "A/B" begins at its child A.
SceneObject* FindByPath(SceneObject& from, std::string_view path, std::string_view where, std::string* reason) {
  if (path.empty() || path == ".") return &from;
  return Walk(&from, path, {}, where, reason);
}

// State of one scene or template while it is built. References wait in pending until the whole
// tree stands, since one may name an object that comes later in the file. Each nested template has
// its own Context, so its local paths start at its own root.
struct ObjectBuilder::Context {
  std::string file;
  bool isScene = false;
  SceneObject* root = nullptr;
  std::vector<SceneObject*> sceneRoots;
  std::vector<Pending> pending;
};

// A template being recorded: the prototype it becomes and where its build began.
struct ObjectBuilder::Recorder {
  Prototype proto;
  Recorder* outer = nullptr;
  Transform* given = nullptr;  // the parent the build was given
  // The bases make positions and depths relative to this template. With objectBase 10, made_[12]
  // is recorded as object 2, and a replay that starts at 40 finds it at made_[42].
  size_t objectBase = 0;
  size_t componentBase = 0;
  size_t errorsBefore = 0;
  int objectDepthBase = 0;
  int templateDepthBase = 0;
  bool failed = false;
  std::unordered_map<const SceneObject*, int32_t> objectIndex;
  std::unordered_map<const Component*, int32_t> componentIndex;
  size_t objectsIndexed = 0;
  size_t componentsIndexed = 0;
};

// Gives null when nothing is being recorded. A later append may move the ops, so the returned one
// must be filled at once.
Prototype::Op* ObjectBuilder::Record(Prototype::OpKind kind) {
  if (!recorder_) return nullptr;
  Prototype::Op& op = recorder_->proto.ops.emplace_back();
  op.kind = kind;
  return &op;
}

// Gives the object's place among those made since the recording began, or -1 for null. The map
// first catches up with made_: with objectBase 10, two objects indexed and 14 in made_, it adds
// made_[12] and made_[13] as 2 and 3. This needs every object of the build, nested templates'
// included, to go through MakeObject.
int32_t ObjectBuilder::ObjectIndex(const SceneObject* object) {
  Recorder& r = *recorder_;
  if (!object) return -1;
  for (; r.objectBase + r.objectsIndexed < made_.size(); ++r.objectsIndexed)
    r.objectIndex.emplace(made_[r.objectBase + r.objectsIndexed], static_cast<int32_t>(r.objectsIndexed));
  auto it = r.objectIndex.find(object);
  if (it == r.objectIndex.end()) {
    r.failed = true;  // outside the template: cannot be replayed
    return -1;
  }
  return it->second;
}

// Works as ObjectIndex does, over madeComponents_. A component added without MakeComponent has no
// index, so using it here gives up the recording.
int32_t ObjectBuilder::ComponentIndex(const Component* component) {
  Recorder& r = *recorder_;
  if (!component) return -1;
  for (; r.componentBase + r.componentsIndexed < madeComponents_.size(); ++r.componentsIndexed)
    r.componentIndex.emplace(madeComponents_[r.componentBase + r.componentsIndexed],
                             static_cast<int32_t>(r.componentsIndexed));
  auto it = r.componentIndex.find(component);
  if (it == r.componentIndex.end()) {
    r.failed = true;
    return -1;
  }
  return it->second;
}

int32_t ObjectBuilder::RecordText(std::string text) {
  recorder_->proto.texts.push_back(std::move(text));
  return static_cast<int32_t>(recorder_->proto.texts.size() - 1);
}

// The asset reader, writing down what every field read produced.
class ObjectBuilder::RecordingReader final : public AssetReader {
 public:
  RecordingReader(const Json& root, std::string basePath, AssetDatabase* database, ObjectBuilder& builder,
                  std::vector<DataError>* otherErrors, FieldTape& tape)
      : AssetReader(root, std::move(basePath), database, &builder, otherErrors), builder_(builder), tape_(tape) {}

  // The primitive visits read first and record the resulting value. A field missing from the JSON
  // is recorded too, with the value the component already held, so the tape stays aligned with the
  // visits at replay. While quiet_ is set, the enclosing read records the value instead.
  void VisitBool(std::string_view name, bool& value) override {
    AssetReader::VisitBool(name, value);
    if (!quiet_) Put(Kind::Bool).integer = value;
  }
  void VisitInt(std::string_view name, int& value) override {
    AssetReader::VisitInt(name, value);
    if (!quiet_) Put(Kind::Int).integer = value;
  }
  void VisitInt64(std::string_view name, int64_t& value) override {
    AssetReader::VisitInt64(name, value);
    if (!quiet_) Put(Kind::Int64).integer = value;
  }
  void VisitFloat(std::string_view name, float& value) override {
    AssetReader::VisitFloat(name, value);
    if (quiet_) return;
    // The bit pattern is kept, so the float comes back exactly, NaN included.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Put(Kind::Float).integer = bits;
  }
  void VisitDouble(std::string_view name, double& value) override {
    AssetReader::VisitDouble(name, value);
    if (!quiet_) Put(Kind::Double).real = value;
  }
  void VisitString(std::string_view name, std::string& value) override {
    AssetReader::VisitString(name, value);
    if (quiet_) return;
    Put(Kind::String).integer = static_cast<int64_t>(tape_.strings.size());
    tape_.strings.push_back(value);
  }
  void VisitEnum(std::string_view name, const EnumField& value) override {
    AssetReader::VisitEnum(name, value);
    if (!quiet_) Put(Kind::Enum).integer = value.Value();
  }
  void VisitFloats(std::string_view name, float* values, size_t count) override {
    AssetReader::VisitFloats(name, values, count);
    if (!quiet_) PutFloats(Kind::Floats, values, count);
  }
  // The base may read a vector through other visits on this same object; Quietly keeps those from
  // adding steps, and one step carries the result. TapeReader answers this visit with a single
  // step, so an extra one would put it out of step. The vector, quaternion and color reads below
  // work alike.
  void VisitVector2(std::string_view name, Vector2& value) override {
    Quietly([&] { AssetReader::VisitVector2(name, value); });
    float f[] = {value.x, value.y};
    PutFloats(Kind::Vector2, f, 2);
  }
  void VisitVector3(std::string_view name, Vector3& value) override {
    Quietly([&] { AssetReader::VisitVector3(name, value); });
    float f[] = {value.x, value.y, value.z};
    PutFloats(Kind::Vector3, f, 3);
  }
  void VisitVector4(std::string_view name, Vector4& value) override {
    Quietly([&] { AssetReader::VisitVector4(name, value); });
    float f[] = {value.x, value.y, value.z, value.w};
    PutFloats(Kind::Vector4, f, 4);
  }
  void VisitQuaternion(std::string_view name, Quaternion& value) override {
    Quietly([&] { AssetReader::VisitQuaternion(name, value); });
    float f[] = {value.x, value.y, value.z, value.w};
    PutFloats(Kind::Quaternion, f, 4);
  }
  void VisitColor(std::string_view name, Color& value) override {
    Quietly([&] { AssetReader::VisitColor(name, value); });
    float f[] = {value.r, value.g, value.b, value.a};
    PutFloats(Kind::Color, f, 4);
  }
  void VisitList(std::string_view name, ListAccess& list) override {
    if (quiet_) return AssetReader::VisitList(name, list);
    // The JSON is examined before the base reads it, because the list's step must stand ahead of
    // its elements' steps. A value that is absent or not an array becomes ListAbsent, which leaves
    // the list alone at replay.
    const Json* j = Find(name);
    if (!j || !j->is_array()) {
      Put(Kind::ListAbsent);
      return AssetReader::VisitList(name, list);
    }
    // Fill the step before the base call: reading the elements appends steps and may move this
    // one.
    Step& step = Put(Kind::List);
    step.count = static_cast<uint32_t>(j->size());
    step.integer = PathIndex(name);
    AssetReader::VisitList(name, list);
  }
  void VisitMap(std::string_view name, MapAccess& map) override {
    if (quiet_) return AssetReader::VisitMap(name, map);
    const Json* j = Find(name);
    if (!j || !j->is_object()) {
      Put(Kind::MapAbsent);
      return AssetReader::VisitMap(name, map);
    }
    Step& step = Put(Kind::Map);
    step.count = static_cast<uint32_t>(j->size());
    step.integer = PathIndex(name);
    // The wrapper puts a MapKey step ahead of each value, since a replay has no JSON to take keys
    // from. Two entries give Map, MapKey, value steps, MapKey, value steps.
    KeyedMap keyed(map, *this);
    AssetReader::VisitMap(name, keyed);
  }
  bool BeginObject(std::string_view name) override {
    bool open = AssetReader::BeginObject(name);
    // A missing object is a step too: replay must return the same false, so that Visit skips the
    // same fields.
    if (!quiet_) Put(open ? Kind::Object : Kind::NoObject);
    if (open) ++objects_;
    return open;
  }
  void EndObject() override {
    // The root's end (the read's own) is no step of the fields.
    if (objects_ > 0) {
      --objects_;
      if (!quiet_) Put(Kind::End);
    }
    AssetReader::EndObject();
  }
  void VisitCustom(std::string_view name, const CustomField& field) override {
    if (quiet_) return AssetReader::VisitCustom(name, field);
    const bool known = field.As<ObjectRefSlot>() || field.As<AssetRefSlot>() || field.As<TemplateRefSlot>() ||
                       field.As<LayerMask>() || field.As<OwnedObjectSlot>();
    if (!known) return AssetReader::VisitCustom(name, field);  // its structure's steps
    const Json* j = Find(name);
    if (auto* slot = field.As<ObjectRefSlot>()) {
      // An absent field keeps its value while an explicit null clears it, so the two need
      // different steps. Asset and template references below make the same distinction.
      if (!j || j->is_null()) {
        Put(j ? Kind::RefClear : Kind::RefAbsent);
        return AssetReader::VisitCustom(name, field);
      }
      // lastRef_ brings back what AddObjectRef recorded: 0 and up is an index into refs, -1 means
      // nothing, -2 and below an index into globals. Index 3 in globals arrives as -5, and -2 -
      // (-5) gives 3 again. Clearing it first keeps an earlier field's value from being taken for
      // this one's.
      builder_.lastRef_ = -1;
      AssetReader::VisitCustom(name, field);
      (void)slot;
      if (builder_.lastRef_ >= 0) {
        Put(Kind::RefLocal).integer = builder_.lastRef_;
      } else if (builder_.lastRef_ < -1) {
        Put(Kind::RefGlobal).integer = -2 - builder_.lastRef_;
      } else {
        builder_.recorder_->failed = true;  // an error: the build fails anyway
      }
      builder_.lastRef_ = -1;
      return;
    }
    if (auto* slot = field.As<AssetRefSlot>()) {
      AssetReader::VisitCustom(name, field);
      if (!j || j->is_null()) return void(Put(j ? Kind::AssetClear : Kind::AssetAbsent));
      // Taken after the base has read the field, so the tape holds the resulting asset and replay
      // assigns it without a lookup by path.
      Put(Kind::AssetSet).integer = Pointer(slot->target(slot->field));
      return;
    }
    if (auto* slot = field.As<TemplateRefSlot>()) {
      AssetReader::VisitCustom(name, field);
      if (!j || j->is_null()) return void(Put(j ? Kind::TemplateClear : Kind::TemplateAbsent));
      Put(Kind::TemplateSet).integer = Pointer(slot->field->Get());
      return;
    }
    if (auto* mask = field.As<LayerMask>()) {
      AssetReader::VisitCustom(name, field);
      Put(Kind::Mask).integer = mask->value;
      return;
    }
    // An owned object: its type and fields are steps of their own.
    if (!j) {
      Put(Kind::OwnedAbsent);
    } else {
      // Null and a new object both replace what the slot owned, so both carry the path that replay
      // needs to drop references queued inside the old one.
      Put(j->is_null() ? Kind::OwnedNull : Kind::Owned).integer = PathIndex(name);
    }
    AssetReader::VisitCustom(name, field);
  }

 private:
  using Kind = FieldTape::Kind;
  using Step = FieldTape::Step;

  // Names every entry before its value is read.
  class KeyedMap final : public MapAccess {
   public:
    KeyedMap(MapAccess& inner, RecordingReader& reader) : inner_(inner), reader_(reader) {}
    size_t Size() const override { return inner_.Size(); }
    void Clear() override { inner_.Clear(); }
    void VisitEntries(FieldVisitor& v) override { inner_.VisitEntries(v); }
    bool VisitEntry(FieldVisitor& v, std::string_view keyText) override {
      reader_.Put(Kind::MapKey).integer = static_cast<int64_t>(reader_.tape_.strings.size());
      reader_.tape_.strings.emplace_back(keyText);
      return inner_.VisitEntry(v, keyText);
    }
    const EnumTable* KeyTable() const override { return inner_.KeyTable(); }

   private:
    MapAccess& inner_;
    RecordingReader& reader_;
  };

  Step& Put(Kind kind) {
    Step& s = tape_.steps.emplace_back();
    s.kind = kind;
    return s;
  }
  void PutFloats(Kind kind, const float* values, size_t count) {
    Step& s = Put(kind);
    s.count = static_cast<uint32_t>(count);
    s.integer = static_cast<int64_t>(tape_.floats.size());
    tape_.floats.insert(tape_.floats.end(), values, values + count);
  }
  int64_t Pointer(const void* p) {
    tape_.pointers.push_back(const_cast<void*>(p));
    return static_cast<int64_t>(tape_.pointers.size() - 1);
  }
  int64_t PathIndex(std::string_view name) {
    tape_.strings.push_back(FieldPath(name));
    return static_cast<int64_t>(tape_.strings.size() - 1);
  }
  // The value-level reads are built on the primitive ones: only their result is a step.
  template <class F>
  void Quietly(F&& read) {
    ++quiet_;
    read();
    --quiet_;
  }

  ObjectBuilder& builder_;
  FieldTape& tape_;
  int quiet_ = 0;
  int objects_ = 0;
};

// Plays a component's recorded read back onto a fresh component: the same visits, answered from the tape.
class ObjectBuilder::TapeReader final : public FieldVisitor {
 public:
  TapeReader(const FieldTape& tape, ObjectBuilder& builder, const Prototype& proto, Component& owner,
             const std::string& file, const std::string& where)
      : tape_(tape), builder_(builder), proto_(proto), owner_(owner), file_(file), where_(where) {}

  bool IsReading() const override { return true; }
  // Checks that look at more than the data (an object's ancestors) can still fail.
  void ReportError(std::string_view name, std::string_view reason) override {
    builder_.Error(file_, where_ + (name.empty() ? std::string() : JsonPointerSegment(name)), std::string(reason));
  }
  // True when each visit found its step and none are left over; leftovers mean that Visit made
  // fewer visits than when it was recorded.
  bool InStep() const { return ok_ && at_ == tape_.steps.size(); }

  void VisitBool(std::string_view, bool& value) override {
    if (const Step* s = Next(Kind::Bool)) value = s->integer != 0;
  }
  void VisitInt(std::string_view, int& value) override {
    if (const Step* s = Next(Kind::Int)) value = static_cast<int>(s->integer);
  }
  void VisitInt64(std::string_view, int64_t& value) override {
    if (const Step* s = Next(Kind::Int64)) value = s->integer;
  }
  void VisitFloat(std::string_view, float& value) override {
    if (const Step* s = Next(Kind::Float)) {
      uint32_t bits = static_cast<uint32_t>(s->integer);
      std::memcpy(&value, &bits, sizeof bits);
    }
  }
  void VisitDouble(std::string_view, double& value) override {
    if (const Step* s = Next(Kind::Double)) value = s->real;
  }
  void VisitString(std::string_view, std::string& value) override {
    if (const Step* s = Next(Kind::String)) value = tape_.strings[static_cast<size_t>(s->integer)];
  }
  void VisitEnum(std::string_view, const EnumField& value) override {
    if (const Step* s = Next(Kind::Enum)) value.SetValue(s->integer);
  }
  void VisitFloats(std::string_view, float* values, size_t count) override {
    if (const float* f = Floats(Kind::Floats, count)) std::copy(f, f + count, values);
  }
  void VisitVector2(std::string_view, Vector2& value) override {
    if (const float* f = Floats(Kind::Vector2, 2)) value = {f[0], f[1]};
  }
  void VisitVector3(std::string_view, Vector3& value) override {
    if (const float* f = Floats(Kind::Vector3, 3)) value = {f[0], f[1], f[2]};
  }
  void VisitVector4(std::string_view, Vector4& value) override {
    if (const float* f = Floats(Kind::Vector4, 4)) value = {f[0], f[1], f[2], f[3]};
  }
  void VisitQuaternion(std::string_view, Quaternion& value) override {
    if (const float* f = Floats(Kind::Quaternion, 4)) value = Quaternion(f[0], f[1], f[2], f[3]);
  }
  void VisitColor(std::string_view, Color& value) override {
    if (const float* f = Floats(Kind::Color, 4)) value = Color(f[0], f[1], f[2], f[3]);
  }
  void VisitList(std::string_view, ListAccess& list) override {
    const Step* s = Next(Kind::List, Kind::ListAbsent);
    if (!s || s->kind == Kind::ListAbsent) return;
    // References queued for slots inside the old elements go first, because resizing can destroy
    // the elements those slots point into. Shrinking to zero then keeps old elements from lending
    // their values to new ones.
    ResetField(s->integer);
    list.Resize(0);
    list.Resize(s->count);
    for (size_t i = 0; i < s->count && ok_; ++i) list.VisitElement(*this, i);
  }
  void VisitMap(std::string_view, MapAccess& map) override {
    const Step* s = Next(Kind::Map, Kind::MapAbsent);
    if (!s || s->kind == Kind::MapAbsent) return;
    ResetField(s->integer);
    map.Clear();
    for (size_t i = 0; i < s->count && ok_; ++i) {
      const Step* key = Next(Kind::MapKey);
      if (key) map.VisitEntry(*this, tape_.strings[static_cast<size_t>(key->integer)]);
    }
  }
  bool BeginObject(std::string_view) override {
    const Step* s = Next(Kind::Object, Kind::NoObject);
    return s && s->kind == Kind::Object;
  }
  void EndObject() override { Next(Kind::End); }
  void VisitCustom(std::string_view name, const CustomField& field) override {
    if (auto* slot = field.As<ObjectRefSlot>()) {
      const Step* s = Next(Kind::RefAbsent, Kind::RefClear, Kind::RefLocal, Kind::RefGlobal);
      if (!s || s->kind == Kind::RefAbsent) return;
      if (s->kind == Kind::RefClear) return slot->clear(slot->field);
      if (s->kind == Kind::RefLocal) {
        // The target may not exist yet, so the slot is queued for the Resolve op. The queued
        // pointers lead into the prototype, which must stay unchanged until then.
        const Prototype::LocalRef& ref = proto_.refs[static_cast<size_t>(s->integer)];
        builder_.replayRefs_->push_back({*slot, &owner_, &ref, &proto_.fieldPaths[static_cast<size_t>(ref.fieldPath)]});
        return;
      }
      // A path from the world's roots can mean another object on each build, so it is kept as text
      // and queued for Finish.
      const Prototype::GlobalRef& g = proto_.globals[static_cast<size_t>(s->integer)];
      builder_.global_.push_back({*slot, g.path, g.component, g.errorPath, g.fieldPath, &owner_, file_});
      return;
    }
    if (auto* slot = field.As<AssetRefSlot>()) {
      const Step* s = Next(Kind::AssetAbsent, Kind::AssetClear, Kind::AssetSet);
      if (!s || s->kind == Kind::AssetAbsent) return;
      if (s->kind == Kind::AssetClear) return slot->clear(slot->field);
      slot->assign(slot->field, static_cast<Asset*>(tape_.pointers[static_cast<size_t>(s->integer)]));
      return;
    }
    if (auto* slot = field.As<TemplateRefSlot>()) {
      const Step* s = Next(Kind::TemplateAbsent, Kind::TemplateClear, Kind::TemplateSet);
      if (!s || s->kind == Kind::TemplateAbsent) return;
      if (s->kind == Kind::TemplateClear) return slot->field->Reset();
      slot->field->Reset(static_cast<Template*>(tape_.pointers[static_cast<size_t>(s->integer)]));
      return;
    }
    if (auto* mask = field.As<LayerMask>()) {
      if (const Step* s = Next(Kind::Mask)) mask->value = static_cast<uint32_t>(s->integer);
      return;
    }
    if (auto* slot = field.As<OwnedObjectSlot>()) {
      const Step* s = Next(Kind::OwnedAbsent, Kind::OwnedNull, Kind::Owned);
      if (!s || s->kind == Kind::OwnedAbsent) return;
      // References queued for fields of the old owned object are dropped before it is replaced.
      ResetField(s->integer);
      if (s->kind == Kind::OwnedNull) return slot->reset(slot->field, nullptr);
      return OwnedObjectSlot::Structure(*this, name, *slot);
    }
    field.VisitStructure(*this, name);
  }

 private:
  using Kind = FieldTape::Kind;
  using Step = FieldTape::Step;

  template <class... K>
  const Step* Next(K... kinds) {
    if (!ok_) return nullptr;
    // The fold is true when the next step is none of the kinds asked for. From then on ok_ stays
    // false and Next gives null, so no wrong values are read from the tape. A component's Visit
    // must therefore make the same visits for the same data, whatever the time or the state of
    // other objects.
    if (at_ >= tape_.steps.size() || ((tape_.steps[at_].kind != kinds) && ...)) {
      // The visit took another course than when the template was recorded: a programmer error.
      ok_ = false;
      SKYRAIL_CHECK(false, "a compiled template's read went out of step with its recording");
      return nullptr;
    }
    return &tape_.steps[at_++];
  }
  const float* Floats(Kind kind, size_t count) {
    const Step* s = Next(kind);
    if (!s || s->count != count) return nullptr;
    return &tape_.floats[static_cast<size_t>(s->integer)];
  }
  // A list, map or owned object read again: the references recorded inside it are gone with it.
  void ResetField(int64_t pathIndex) {
    const std::string& fieldPath = tape_.strings[static_cast<size_t>(pathIndex)];
    // The builder finds waiting references by owner_, which ReadComponent sets but a replay does
    // not. It is lent for the call and put back.
    Component* outer = builder_.owner_;
    builder_.owner_ = &owner_;
    builder_.ResetField(fieldPath);
    builder_.owner_ = outer;
  }

  const FieldTape& tape_;
  ObjectBuilder& builder_;
  const Prototype& proto_;
  Component& owner_;
  const std::string& file_;
  const std::string& where_;
  size_t at_ = 0;
  bool ok_ = true;
};

namespace {
bool compilingByDefault = true;
}  // namespace

// The constructor copies this setting, so a change reaches builders made later, not those already
// at work.
void ObjectBuilder::SetCompilingByDefault(bool compiling) { compilingByDefault = compiling; }

ObjectBuilder::ObjectBuilder(World& world, AssetDatabase& database)
    : world_(world), database_(database), globalScenes_(world.LoadedScenes()), compiling_(compilingByDefault) {}

void ObjectBuilder::Error(const std::string& file, std::string path, std::string reason) {
  errors_.push_back({file, path.empty() ? "/" : std::move(path), std::move(reason)});
}

void ObjectBuilder::CheckKeys(const Json& node, const std::string& path, const Context& ctx,
                              std::initializer_list<std::string_view> allowed) {
  for (auto it = node.begin(); it != node.end(); ++it)
    if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
      Error(ctx.file, path + JsonPointerSegment(it.key()), "unknown field");
}

SceneObject* ObjectBuilder::MakeObject(std::string name, Transform* parent) {
  SceneObject& o = world_.CreateObject(std::move(name), parent);
  if (!parent && parking_) world_.MoveToScene(o, *parking_);
  // Recorded indices count in the order of this list, so each object must be appended exactly
  // once, as it is made.
  made_.push_back(&o);
  return &o;
}

// Both the JSON path and Replay make components here, which keeps madeComponents_ in the same
// order for both. The type must have createComponent; ApplyFields checks that before it records
// the type.
Component& ObjectBuilder::MakeComponent(SceneObject& object, const TypeInfo& type) {
  Component& c = object.AddComponent(type.createComponent(), ComponentTraits{type.hooks, type.wakeOrder, &type});
  madeComponents_.push_back(&c);
  return c;
}

// Keeps the root in tops_, so that a failing Finish can discard the tree. Nested builds call
// BuildTemplateIn directly, since their objects hang from a root that is already kept there or
// soon will be.
SceneObject* ObjectBuilder::BuildTemplate(const Template& t, Transform* parent) {
  SceneObject* root = BuildTemplateIn(t, parent);
  if (root) tops_.push_back(root);
  return root;
}

void ObjectBuilder::BuildScene(const Json& scene, const std::string& file) {
  Context ctx;
  ctx.file = file;
  ctx.isScene = true;
  chainStart_ = file;
  Context* outer = context_;
  context_ = &ctx;
  if (!scene.is_object()) {
    Error(file, "/", "expected a scene: {\"objects\": [...]}");
  } else {
    CheckKeys(scene, "", ctx, {"objects"});
    auto objects = scene.find("objects");
    if (objects == scene.end() || !objects->is_array()) {
      Error(file, "/objects", "expected the list of root objects");
    } else {
      for (size_t i = 0; i < objects->size(); ++i) {
        SceneObject* o = BuildObject((*objects)[i], "/objects/" + std::to_string(i), nullptr, ctx);
        if (!o) continue;
        tops_.push_back(o);
        ctx.sceneRoots.push_back(o);
      }
    }
  }
  // Runs once all roots are in ctx.sceneRoots, because a reference in the first may name the last.
  Resolve(ctx);
  context_ = outer;
}

SceneObject* ObjectBuilder::BuildTemplateIn(const Template& t, Transform* parent) {
  if (!t.Ok()) {
    errors_.insert(errors_.end(), t.Errors().begin(), t.Errors().end());
    return nullptr;
  }
  // This also stops a template that contains itself, directly or through others: each level adds
  // one to depth_ until the limit is met.
  if (depth_ >= kMaxTemplateNesting) {
    Error(t.File(), "/", "templates nested more than " + std::to_string(kMaxTemplateNesting) +
                             " deep in the chain that starts at " + chainStart_);
    return nullptr;
  }
  if (depth_ == 0 && !context_) chainStart_ = t.AssetPath();
  // Each recording in progress learns how deep templates nest below it: one directly inside the
  // recorded template counts as 1, one inside that as 2.
  for (Recorder* r = recorder_; r; r = r->outer)
    r->proto.templateDepth = std::max(r->proto.templateDepth, depth_ - r->templateDepthBase);
  ++depth_;
  Context ctx;
  ctx.file = t.File();
  Context* outer = context_;
  context_ = &ctx;
  // A prototype may be replayed at any depth, but the limits count from the outermost build. At
  // object depth 253 with 3 levels in the prototype, 253 + 3 reaches 256, so the JSON path is
  // taken and decides, naming the exact place if the tree is too deep.
  const Prototype* p = compiling_ ? t.prototype_.get() : nullptr;
  // One whose replay would pass the builder's limits is built as ever, and reported so.
  if (p && (depth_ + p->templateDepth >= kMaxTemplateNesting || objectDepth_ + p->objectDepth >= kMaxObjectDepth))
    p = nullptr;
  if (p) {
    ctx.root = Replay(t, *p, parent, ctx);
  } else if (compiling_ && (recorder_ || ++t.builds_ >= 2)) {
    // Built a second time (or inside a template being recorded): worth compiling.
    Recorder r;
    r.outer = recorder_;
    r.given = parent;
    r.objectBase = made_.size();
    r.componentBase = madeComponents_.size();
    r.errorsBefore = errors_.size();
    r.objectDepthBase = objectDepth_;
    r.templateDepthBase = depth_ - 1;
    recorder_ = &r;
    ctx.root = BuildFromJson(t, parent, ctx);
    // The op is appended while this recorder is still active, and the real Resolve follows under
    // it too, because it fills in the targets of the recorded refs. Restoring the outer recorder
    // earlier would send those indices to the wrong prototype.
    Record(Prototype::OpKind::Resolve);
    Resolve(ctx);
    recorder_ = r.outer;
    // A recording is kept only if the build added no error and used nothing outside the template;
    // otherwise prototype_ stays as it was.
    if (!r.failed && errors_.size() == r.errorsBefore && ctx.root) {
      r.proto.objects = static_cast<int32_t>(made_.size() - r.objectBase);
      r.proto.components = static_cast<int32_t>(madeComponents_.size() - r.componentBase);
      t.prototype_ = std::make_unique<Prototype>(std::move(r.proto));
    }
  } else {
    ctx.root = BuildFromJson(t, parent, ctx);
    Resolve(ctx);
  }
  context_ = outer;
  --depth_;
  return ctx.root;
}

SceneObject* ObjectBuilder::BuildFromJson(const Template& t, Transform* parent, Context& ctx) {
  return BuildObject(t.Root(), "", parent, ctx);
}

// Runs the recorded ops in order. Their indices count from the sizes of made_ and madeComponents_
// at the start, and -1 as a parent means the one given for this build. The result is the first
// object made, which is the template's root, whether a MakeObject op or a nested instance made it.
SceneObject* ObjectBuilder::Replay(const Template& t, const Prototype& p, Transform* parent, Context& ctx) {
  using Kind = Prototype::OpKind;
  const size_t objectBase = made_.size(), componentBase = madeComponents_.size();
  const int depthBase = objectDepth_;
  std::vector<ReplayRef> refs;
  // Each replay has its own list, as a nested one resolves and clears its references before the
  // outer one goes on.
  std::vector<ReplayRef>* outerRefs = replayRefs_;
  replayRefs_ = &refs;
  auto object = [&](int32_t i) { return made_[objectBase + static_cast<size_t>(i)]; };
  auto component = [&](int32_t i) { return madeComponents_[componentBase + static_cast<size_t>(i)]; };
  auto transformOf = [&](int32_t i) { return i < 0 ? parent : &object(i)->GetTransform(); };
  for (const Prototype::Op& op : p.ops) {
    switch (op.kind) {
      case Kind::MakeObject:
        MakeObject(p.texts[static_cast<size_t>(op.text)], transformOf(op.object));
        break;
      case Kind::SetName:
        object(op.object)->SetName(p.texts[static_cast<size_t>(op.text)]);
        break;
      case Kind::SetTag:
        object(op.object)->SetTag(p.texts[static_cast<size_t>(op.text)]);
        break;
      case Kind::SetLayer:
        object(op.object)->SetLayer(op.value);
        break;
      case Kind::SetActive:
        object(op.object)->SetActive(op.value != 0);
        break;
      case Kind::SetTransform: {
        Transform& tr = object(op.object)->GetTransform();
        tr.SetLocalPosition({op.pose[0], op.pose[1], op.pose[2]});
        tr.SetLocalRotation(Quaternion(op.pose[3], op.pose[4], op.pose[5], op.pose[6]));
        tr.SetLocalScale({op.pose[7], op.pose[8], op.pose[9]});
        break;
      }
      case Kind::AddComponent:
        MakeComponent(*object(op.object), *op.type);
        break;
      // Nothing to do: the ops that follow name the component by index themselves.
      case Kind::UseComponent:
        break;
      case Kind::SetEnabled:
        component(op.component)->SetEnabled(op.value != 0);
        break;
      case Kind::ReadFields: {
        Component& c = *component(op.component);
        const std::string& where = p.texts[static_cast<size_t>(op.text)];
        TapeReader reader(p.tapes[static_cast<size_t>(op.tape)], *this, p, c, t.File(), where);
        c.Visit(reader);
        SKYRAIL_CHECK(reader.InStep(), "a compiled template's read ended out of step with its recording");
        break;
      }
      case Kind::Instance: {
        // Nested templates keep their own compiled form (and their own limits and references).
        const int saved = objectDepth_;
        // MakeObject ops do not raise objectDepth_, so the instance's depth comes from the op.
        // Recorded 3 levels below the start and replayed at 10, the nested template starts at 13
        // and checks its limits from there.
        objectDepth_ = depthBase + op.value;
        SceneObject* root = BuildTemplateIn(*op.nested, transformOf(op.object));
        objectDepth_ = saved;
        if (root && op.object < 0 && !parent) rootInstances_.emplace_back(root, p.texts[static_cast<size_t>(op.text)]);
        break;
      }
      case Kind::Resolve:
        // The lookups by path were done while recording, so each slot gets its target by index. A
        // component of -1 passes null, as ResolveOne does when no component is named.
        for (const ReplayRef& r : refs)
          r.slot.assign(r.slot.field, *object(r.ref->object), r.ref->component >= 0 ? component(r.ref->component) : nullptr);
        refs.clear();
        break;
    }
  }
  replayRefs_ = outerRefs;
  (void)ctx;
  return p.objects > 0 && made_.size() > objectBase ? made_[objectBase] : nullptr;
}

void ObjectBuilder::BuildChildren(const Json& node, const std::string& path, Transform& parent, Context& ctx) {
  auto children = node.find("children");
  if (children == node.end()) return;
  if (!children->is_array()) {
    Error(ctx.file, path + "/children", "expected a list of objects");
    return;
  }
  for (size_t i = 0; i < children->size(); ++i)
    BuildObject((*children)[i], path + "/children/" + std::to_string(i), &parent, ctx);
}

SceneObject* ObjectBuilder::BuildObject(const Json& node, const std::string& path, Transform* parent, Context& ctx) {
  if (!node.is_object()) {
    Error(ctx.file, path, "expected an object");
    return nullptr;
  }
  if (objectDepth_ >= kMaxObjectDepth) {
    Error(ctx.file, path, "objects nested more than " + std::to_string(kMaxObjectDepth) + " deep");
    return nullptr;
  }
  // Lowers the depth again on every way out, the return through BuildInstance included.
  struct Deeper {
    int& depth;
    explicit Deeper(int& d) : depth(++d) {}
    ~Deeper() { --depth; }
  } deeper(objectDepth_);
  for (Recorder* r = recorder_; r; r = r->outer)
    r->proto.objectDepth = std::max(r->proto.objectDepth, objectDepth_ - r->objectDepthBase);
  if (node.contains("template")) return BuildInstance(node, path, parent, ctx);
  CheckKeys(node, path, ctx, {"name", "tag", "layer", "active", "transform", "components", "children"});
  auto name = node.find("name");
  // A name of the wrong type also falls back to "Object" here; ApplyFields then reports it.
  std::string objectName = name != node.end() && name->is_string() ? name->get<std::string>() : "Object";
  if (Prototype::Op* op = Record(Prototype::OpKind::MakeObject)) {
    // The parent given to this template is recorded as -1, since it can differ on each replay; any
    // other parent needs an index within the recording.
    op->object = parent == recorder_->given ? -1 : ObjectIndex(&parent->Object());
    op->text = RecordText(objectName);
  }
  SceneObject* object = MakeObject(std::move(objectName), parent);
  ApplyFields(node, path, *object, ctx, false);
  BuildChildren(node, path, object->GetTransform(), ctx);
  return object;
}

// Builds the template first, with its own local references resolved, then lays this node's fields,
// overrides and children over it. A broken template adds its own errors beside one that names the
// place where it was used.
SceneObject* ObjectBuilder::BuildInstance(const Json& node, const std::string& path, Transform* parent, Context& ctx) {
  CheckKeys(node, path, ctx,
            {"template", "name", "tag", "layer", "active", "transform", "components", "overrides", "children"});
  const Json& ref = node["template"];
  if (!ref.is_string()) {
    Error(ctx.file, path + "/template", "expected a template path");
    return nullptr;
  }
  const std::string& templatePath = ref.get_ref<const std::string&>();
  std::string reason;
  if (!AssetDatabase::CheckPath(templatePath, &reason)) {
    Error(ctx.file, path + "/template", reason);
    return nullptr;
  }
  Template* t = database_.LoadTemplate(templatePath, errors_);
  if (!t) {
    Error(ctx.file, path + "/template", "no template '" + templatePath + "'");
    return nullptr;
  }
  if (!t->Ok()) {
    Error(ctx.file, path + "/template", "template '" + templatePath + "' has errors");
    errors_.insert(errors_.end(), t->Errors().begin(), t->Errors().end());
    return nullptr;
  }
  // One op stands for the whole nested template. Its objects still enter made_, so later ops of
  // the outer recording can name them by index, for example to override a field.
  if (Prototype::Op* op = Record(Prototype::OpKind::Instance)) {
    op->object = parent == recorder_->given ? -1 : ObjectIndex(&parent->Object());
    op->nested = t;
    op->value = objectDepth_ - recorder_->objectDepthBase;
    op->text = RecordText(templatePath);
  }
  SceneObject* root = BuildTemplateIn(*t, parent);
  if (!root) return nullptr;
  ApplyFields(node, path, *root, ctx, true);
  // Overrides come before the node's own children are built, so a key finds objects that came from
  // the template, and a new child of the same name cannot make it ambiguous.
  auto overrides = node.find("overrides");
  if (overrides != node.end()) {
    if (!overrides->is_object()) {
      Error(ctx.file, path + "/overrides", "expected an object keyed by paths inside the instance");
    } else {
      for (auto it = overrides->begin(); it != overrides->end(); ++it) {
        std::string at = path + "/overrides" + JsonPointerSegment(it.key());
        std::string why;
        SceneObject* target = FindByPath(*root, it.key(), "instance of " + templatePath, &why);
        if (!target) {
          Error(ctx.file, at, why);
          continue;
        }
        if (!it->is_object()) {
          Error(ctx.file, at, "expected an object of fields to override");
          continue;
        }
        CheckKeys(*it, at, ctx, {"name", "tag", "layer", "active", "transform", "components"});
        ApplyFields(*it, at, *target, ctx, true);
      }
    }
  }
  BuildChildren(node, path, root->GetTransform(), ctx);
  if (!parent) rootInstances_.emplace_back(root, templatePath);
  return root;
}

// Sets the fields that the node gives and leaves the others alone, so it serves new objects and
// overrides alike. With onInstance, component entries are matched to components already there;
// without it, each valid entry adds one. While recording, the changes are also written as ops in
// the same order.
void ObjectBuilder::ApplyFields(const Json& node, const std::string& path, SceneObject& object, Context& ctx,
                                bool onInstance) {
  const bool recording = recorder_ != nullptr;
  const int32_t index = recording ? ObjectIndex(&object) : -1;
  auto record = [&](Prototype::OpKind kind) {
    Prototype::Op* op = Record(kind);
    op->object = index;
    return op;
  };
  if (auto it = node.find("name"); it != node.end()) {
    if (it->is_string()) {
      if (recording) record(Prototype::OpKind::SetName)->text = RecordText(it->get<std::string>());
      object.SetName(it->get<std::string>());
    } else
      Error(ctx.file, path + "/name", "expected a string");
  }
  if (auto it = node.find("tag"); it != node.end()) {
    if (!it->is_string())
      Error(ctx.file, path + "/tag", "expected a tag name");
    else if (!database_.Project().HasTag(it->get_ref<const std::string&>()))
      Error(ctx.file, path + "/tag", "unknown tag '" + it->get<std::string>() + "' (project.json lists the tags)");
    else {
      if (recording) record(Prototype::OpKind::SetTag)->text = RecordText(it->get<std::string>());
      object.SetTag(it->get<std::string>());
    }
  }
  if (auto it = node.find("layer"); it != node.end()) {
    // Stays -1 until a valid layer is found. A name takes its index from the project settings; a
    // number must be a JSON integer from 0 to kLayerCount - 1, so 1.0 is an error.
    int layer = -1;
    if (it->is_string()) layer = database_.Project().LayerIndex(it->get_ref<const std::string&>());
    if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() < ProjectSettings::kLayerCount)
      layer = static_cast<int>(it->get<int64_t>());
    if (layer >= 0) {
      if (recording) record(Prototype::OpKind::SetLayer)->value = layer;
      object.SetLayer(layer);
    } else
      Error(ctx.file, path + "/layer",
            it->is_string() ? "unknown layer '" + it->get<std::string>() + "' (project.json names the layers)"
                            : "expected a layer name or a number from 0 to 31");
  }
  if (auto it = node.find("active"); it != node.end()) {
    if (it->is_boolean()) {
      if (recording) record(Prototype::OpKind::SetActive)->value = it->get<bool>();
      object.SetActive(it->get<bool>());
    } else {
      Error(ctx.file, path + "/active", "expected true or false");
    }
  }
  if (auto it = node.find("transform"); it != node.end()) {
    Transform& t = object.GetTransform();
    TransformFields fields{t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    AssetReader reader(*it, path + "/transform", &database_, nullptr, &errors_);
    reader.ReadObject(fields);
    reader.AppendErrors(ctx.file, errors_);
    if (recording) {
      // The finished pose is recorded, not just the fields the JSON gave: three position values,
      // four of rotation as x, y, z, w, and three of scale. Replay reads them in this same order.
      float* pose = record(Prototype::OpKind::SetTransform)->pose;
      const float values[] = {fields.position.x, fields.position.y, fields.position.z, fields.rotation.x,
                              fields.rotation.y, fields.rotation.z,  fields.rotation.w, fields.scale.x,
                              fields.scale.y,    fields.scale.z};
      std::copy(std::begin(values), std::end(values), pose);
    }
    t.SetLocalPosition(fields.position);
    t.SetLocalRotation(fields.rotation);
    t.SetLocalScale(fields.scale);
  }
  auto components = node.find("components");
  if (components == node.end()) return;
  if (!components->is_array()) {
    Error(ctx.file, path + "/components", "expected a list of components");
    return;
  }
  // Counts the entries of each type seen so far in this list: the nth goes to the nth living
  // component of exactly that type. If the template has one and the list has two, the first
  // changes it and the second, with skip 1, finds none and is added.
  std::map<const TypeInfo*, size_t> matched;
  for (size_t i = 0; i < components->size(); ++i) {
    const Json& data = (*components)[i];
    std::string at = path + "/components/" + std::to_string(i);
    auto typeIt = data.is_object() ? data.find("type") : data.end();
    if (!data.is_object() || typeIt == data.end() || !typeIt->is_string()) {
      Error(ctx.file, data.is_object() ? at + "/type" : at, "expected a component {\"type\": \"Name\", fields...}");
      continue;
    }
    const std::string& typeName = typeIt->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
    if (!type) {
      Error(ctx.file, at + "/type", "unknown type '" + typeName + "'");
      continue;
    }
    if (!type->isComponent || !type->createComponent) {
      Error(ctx.file, at + "/type",
            type->isComponent ? "'" + typeName + "' cannot be made from data" : "'" + typeName + "' is not a component type");
      continue;
    }
    Component* target = nullptr;
    if (onInstance) {
      size_t skip = matched[type]++;
      for (auto& c : object.Components()) {
        if (c->Type() != type || c->Destroyed()) continue;
        if (skip-- == 0) {
          target = c.get();
          break;
        }
      }
    }
    if (target) {
      if (recording) Record(Prototype::OpKind::UseComponent)->component = ComponentIndex(target);
    } else {
      if (recording) record(Prototype::OpKind::AddComponent)->type = type;
      target = &MakeComponent(object, *type);
    }
    ReadComponent(data, at, *target, ctx);
  }
}

// Sets owner_ and context_ for the read, so that AddObjectRef knows which component and which file
// a reference belongs to, and puts the previous values back at the end.
void ObjectBuilder::ReadComponent(const Json& data, const std::string& path, Component& component, Context& ctx) {
  Component* outerOwner = owner_;
  Context* outer = context_;
  owner_ = &component;
  context_ = &ctx;
  auto enabled = data.find("enabled");
  if (enabled != data.end() && enabled->is_boolean()) {
    if (Prototype::Op* op = Record(Prototype::OpKind::SetEnabled)) {
      op->component = ComponentIndex(&component);
      op->value = enabled->get<bool>();
    }
    component.SetEnabled(enabled->get<bool>());
  }
  auto visit = [&](FieldVisitor& v) {
    // "enabled" is handled here, outside the component's Visit. Asking for it marks it as known,
    // so it is not reported as an unknown field. The cast holds because both readers used below
    // are AssetReaders.
    static_cast<AssetReader&>(v).Find("enabled");
    component.Visit(v);
  };
  if (recorder_) {
    Prototype& proto = recorder_->proto;
    // The op is complete before the read starts. The tape is filled in place inside the prototype,
    // so no other tape may be added until the read has ended.
    Prototype::Op& op = proto.ops.emplace_back();
    op.kind = Prototype::OpKind::ReadFields;
    op.component = ComponentIndex(&component);
    op.tape = static_cast<int32_t>(proto.tapes.size());
    op.text = RecordText(path);
    FieldTape& tape = proto.tapes.emplace_back();
    RecordingReader reader(data, path, &database_, *this, &errors_, tape);
    reader.ReadFields(visit, true);
    if (enabled != data.end() && !enabled->is_boolean()) Error(ctx.file, path + "/enabled", "expected true or false");
    reader.AppendErrors(ctx.file, errors_);
  } else {
    AssetReader reader(data, path, &database_, this, &errors_);
    reader.ReadFields(visit, true);
    if (enabled != data.end() && !enabled->is_boolean()) Error(ctx.file, path + "/enabled", "expected true or false");
    reader.AppendErrors(ctx.file, errors_);
  }
  owner_ = outerOwner;
  context_ = outer;
}

// Queues a reference for later and notes in lastRef_ where the recording put it. A path starting
// with '/' waits in global_ for Finish; any other waits in the current context for Resolve.
// errorPath serves messages, fieldPath serves ResetField.
void ObjectBuilder::AddObjectRef(const ObjectRefSlot& slot, std::string path, std::string component,
                                 std::string errorPath, std::string fieldPath) {
  Pending p{slot, std::move(path), std::move(component), std::move(errorPath), std::move(fieldPath), owner_,
            context_ ? context_->file : std::string()};
  const bool global = !p.path.empty() && p.path.front() == '/';
  if (recorder_) {
    Prototype& proto = recorder_->proto;
    if (global) {
      proto.globals.push_back({p.path, p.component, p.errorPath, p.fieldPath});
      lastRef_ = -2 - static_cast<int>(proto.globals.size() - 1);
    } else {
      proto.fieldPaths.push_back(p.fieldPath);
      // The two -1 are the target object and component, which Resolve fills in through tapeRef.
      proto.refs.push_back({-1, -1, static_cast<int32_t>(proto.fieldPaths.size() - 1)});
      p.tapeRef = static_cast<int>(proto.refs.size() - 1);
      lastRef_ = p.tapeRef;
    }
  }
  if (global)
    global_.push_back(std::move(p));
  else if (context_)
    context_->pending.push_back(std::move(p));
}

// Drops references waiting for slots under a field whose contents are being replaced. Those slots
// point into the old contents, so assigning them later could write to memory that is gone. A
// template's global references, for example, still wait in global_ when an instance overrides the
// field.
void ObjectBuilder::ResetField(std::string_view fieldPath) {
  auto under = [&](std::string_view f) {
    // The match must end at a whole segment: "/items" covers "/items" and "/items/0/target" but
    // not "/itemsLeft".
    return f.substr(0, fieldPath.size()) == fieldPath && (f.size() == fieldPath.size() || f[fieldPath.size()] == '/');
  };
  auto inside = [&](const Pending& p) { return p.owner == owner_ && under(p.fieldPath); };
  std::erase_if(global_, inside);
  if (context_) std::erase_if(context_->pending, inside);
  if (replayRefs_) std::erase_if(*replayRefs_, [&](const ReplayRef& r) { return r.owner == owner_ && under(*r.fieldPath); });
}

// Hands the target to the slot or adds an error. If the reference names a component type, the
// first living component that is of that type or derived from it is taken; otherwise the slot gets
// the object and a null component. `named` passes the component back for the recording.
bool ObjectBuilder::ResolveOne(const Pending& p, SceneObject* target, std::string reason, Component** named) {
  if (!target) {
    Error(p.file, p.errorPath, reason);
    return false;
  }
  Component* component = nullptr;
  if (!p.component.empty()) {
    const TypeInfo* type = TypeRegistry::Instance().Find(p.component);
    if (!type || !type->isComponent) {
      Error(p.file, p.errorPath + "/component", "unknown component type '" + p.component + "'");
      return false;
    }
    for (auto& c : target->Components()) {
      if (!c->Destroyed() && c->Type() && c->Type()->IsA(*type)) {
        component = c.get();
        break;
      }
    }
    if (!component) {
      Error(p.file, p.errorPath, "no " + p.component + " on '" + p.path + "'");
      return false;
    }
  }
  if (named) *named = component;
  if (p.slot.assign(p.slot.field, *target, component)) return true;
  std::string wanted = p.slot.componentType ? p.slot.componentType->name : std::string("component of this field's type");
  Error(p.file, p.errorPath,
        component ? "the " + p.component + " on '" + p.path + "' is not a " + wanted : "no " + wanted + " on '" + p.path + "'");
  return false;
}

// Looks up the waiting references once the tree is complete; an error in one does not stop the
// others. In a scene the path begins with a root's name, as in "Lamp/Bulb", while inside a
// template whose root is Lamp the same child is just "Bulb".
void ObjectBuilder::Resolve(Context& ctx) {
  for (const Pending& p : ctx.pending) {
    std::string reason;
    SceneObject* target = nullptr;
    if (ctx.isScene)
      target = FindAmong(ctx.sceneRoots, p.path, "scene", &reason);
    else if (ctx.root)
      target = FindByPath(*ctx.root, p.path, "template", &reason);
    Component* named = nullptr;
    const bool resolved = ResolveOne(p, target, std::move(reason), &named);
    // The recorded template keeps what each reference found, as places among what it made.
    if (recorder_ && p.tapeRef >= 0 && resolved) {
      Prototype::LocalRef& ref = recorder_->proto.refs[static_cast<size_t>(p.tapeRef)];
      ref.object = ObjectIndex(target);
      ref.component = named ? ComponentIndex(named) : -1;
    }
  }
  ctx.pending.clear();
}

// Resolves the world references, drops repeated errors and, if any error is left, discards the
// built trees and returns false. Call it after the last build, because references starting with
// '/' stay unassigned until then.
bool ObjectBuilder::Finish() {
  std::vector<SceneObject*> roots;
  for (Scene* s : globalScenes_)
    for (SceneObject* r : s->RootObjects()) roots.push_back(r);
  for (const Pending& p : global_) {
    std::string reason;
    std::string_view path = std::string_view(p.path).substr(1);
    SceneObject* target = path.empty() ? nullptr : FindAmong(roots, path, "world", &reason);
    if (path.empty()) reason = "expected a path after '/'";
    // With optional targets, a path that finds no object, or more than one, leaves the field as it
    // is; a bare '/' is still an error.
    if (!target && globalTargetsOptional_ && !path.empty()) continue;
    ResolveOne(p, target, std::move(reason));
  }
  global_.clear();
  // The same broken template can be reached from several places: report each problem once.
  std::set<std::string> seen;
  // insert tells whether the message is new, so the first of several equal errors stays.
  std::erase_if(errors_, [&](const DataError& e) { return !seen.insert(e.Message()).second; });
  if (errors_.empty()) return true;
  // Gone at once: a tree that failed must not be found before the end of the frame.
  world_.DiscardBuilt(tops_);
  tops_.clear();
  rootInstances_.clear();
  return false;
}

}  // namespace engine
