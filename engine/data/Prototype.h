// A template compiled for instancing: what building it from its JSON did, step by step (objects
// made, their names, tags, layers, poses, components added and every field value each read
// produced, the references and what they resolved to), so that later instances replay those steps
// without looking anything up in the JSON. The builder records one on a template's second build
// and replays it from then on (ObjectBuilder); the result is the same objects, in the same order,
// with the same field values, as the JSON build gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Template;
class Asset;
struct TypeInfo;

// What one component's read did, in visit order.
struct FieldTape {
  enum class Kind : uint8_t {
    Bool,
    Int,
    Int64,
    Float,
    Double,
    String,
    Enum,
    Floats,   // count floats (VisitFloats)
    Vector2,  // the value-level reads of the asset reader, as their results
    Vector3,
    Vector4,
    Quaternion,
    Color,
    ListAbsent,
    List,  // size, fieldPath; the elements' steps follow
    MapAbsent,
    Map,       // entries, fieldPath; each entry is a MapKey followed by its value's steps
    MapKey,    // text
    Object,    // BeginObject answered true; End closes it
    NoObject,  // BeginObject answered false
    End,
    RefAbsent,
    RefClear,
    RefLocal,   // ref: index into the prototype's references
    RefGlobal,  // ref: index into the prototype's global references
    AssetAbsent,
    AssetClear,
    AssetSet,  // pointer
    TemplateAbsent,
    TemplateClear,
    TemplateSet,  // pointer
    Mask,
    OwnedAbsent,
    OwnedNull,  // fieldPath
    Owned,      // fieldPath; the structure's steps follow
  };
  struct Step {
    Kind kind;
    uint32_t count = 0;  // floats, list size, map entries
    int64_t integer = 0;  // bools, integers, enumerations, masks, float bits, indices into the tables
    double real = 0;
  };
  std::vector<Step> steps;
  std::vector<float> floats;
  std::vector<std::string> strings;
  std::vector<void*> pointers;
};

struct Prototype {
  enum class OpKind : uint8_t {
    MakeObject,    // text: name, object: parent (-1: the parent the build was given)
    SetName,       // object, text
    SetTag,        // object, text
    SetLayer,      // object, value
    SetActive,     // object, value
    SetTransform,  // object, pose
    AddComponent,  // object, type
    UseComponent,  // component: an instance's existing component the data addresses
    SetEnabled,    // component, value
    ReadFields,    // component, tape
    Instance,      // object: parent, nested template, value: the object depth it is made at, text: its path
    Resolve,       // the template's own references are assigned
  };
  struct Op {
    OpKind kind;
    int32_t object = -1;
    int32_t component = -1;
    int32_t value = 0;
    int32_t tape = -1;
    int32_t text = -1;
    const TypeInfo* type = nullptr;
    const Template* nested = nullptr;
    float pose[10] = {};  // position, rotation (x, y, z, w), scale
  };
  // A reference inside the template: what it pointed at when the template was built.
  struct LocalRef {
    int32_t object = -1;
    int32_t component = -1;  // -1: the field's own rule picks the object's component
    int32_t fieldPath = -1;  // index into fieldPaths
  };
  // A reference among the loaded scenes' roots ("/Root/Child"): resolved when the whole load is.
  struct GlobalRef {
    std::string path, component, errorPath, fieldPath;
  };

  std::vector<Op> ops;
  std::vector<FieldTape> tapes;
  std::vector<std::string> texts;
  std::vector<std::string> fieldPaths;  // of the references, for a re-read list dropping them
  std::vector<LocalRef> refs;
  std::vector<GlobalRef> globals;
  // Objects and components the build makes, nested templates included.
  int32_t objects = 0;
  int32_t components = 0;
  // How deep its own objects and templates nest below the instance: a replay that would pass the
  // builder's limits is built from the JSON instead, which reports it as ever.
  int32_t objectDepth = 0;
  int32_t templateDepth = 0;
};

}  // namespace engine
