/*
 * Builds a JSON value tree from an object's visited fields. stack_ holds the open containers,
 * innermost last, and Slot makes the place for the next value in the top one. Lists, maps and
 * objects push the place they have just filled and pop it when their contents are written, so
 * pushes and pops must pair.
 */
#include "engine/data/JsonValueWriter.h"

#include <cmath>

#include "engine/data/Template.h"

namespace engine {
namespace {
// JSON numbers cannot express NaN or infinity, so these become strings.
Json Number(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  return d;
}
}  // namespace

// An array ignores the name and grows by a null for the caller to overwrite; an object finds or
// creates the member, so a repeated name replaces the earlier value.
Json& JsonValueWriter::Slot(std::string_view name) {
  Json& top = *stack_.back();
  if (top.is_array()) {
    top.push_back(nullptr);
    return top.back();
  }
  return top[std::string(name)];
}

void JsonValueWriter::VisitFloat(std::string_view name, float& value) { Slot(name) = Number(value); }
void JsonValueWriter::VisitDouble(std::string_view name, double& value) { Slot(name) = Number(value); }

void JsonValueWriter::VisitEnum(std::string_view name, const EnumField& value) { Slot(name) = value.Value(); }

void JsonValueWriter::VisitFloats(std::string_view name, float* values, size_t count) {
  Json list = Json::array();
  for (size_t i = 0; i < count; ++i) list.push_back(Number(values[i]));
  Slot(name) = std::move(list);
}

void JsonValueWriter::VisitList(std::string_view name, ListAccess& list) {
  Json& slot = Slot(name);
  slot = Json::array();
  // The pointer into the parent stays valid because the parent gains no sibling until this list is
  // popped.
  stack_.push_back(&slot);
  for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(*this, i);
  stack_.pop_back();
}

void JsonValueWriter::VisitMap(std::string_view name, MapAccess& map) {
  Json& slot = Slot(name);
  slot = Json::object();
  stack_.push_back(&slot);
  map.VisitEntries(*this);
  stack_.pop_back();
}

bool JsonValueWriter::BeginObject(std::string_view name) {
  Json& slot = Slot(name);
  slot = Json::object();
  // Stays open until the matching EndObject pops it.
  stack_.push_back(&slot);
  return true;
}

void JsonValueWriter::VisitCustom(std::string_view name, const CustomField& field) {
  // Without a target table, references fall through to VisitStructure like other custom fields.
  if (targets_) {
    if (auto* slot = field.As<ObjectRefSlot>()) {
      SceneObject* object = nullptr;
      Component* component = nullptr;
      slot->target(slot->field, object, component);
      if (!object) {
        Slot(name) = nullptr;
        return;
      }
      targets_->objects.emplace_back(object, component);
      // Objects and assets are numbered separately, so the first of each kind gets index 0.
      Slot(name) = Json{{"$target", targets_->objects.size() - 1}};
      return;
    }
    if (auto* slot = field.As<AssetRefSlot>()) {
      Asset* asset = slot->target(slot->field);
      if (!asset) {
        Slot(name) = nullptr;
        return;
      }
      targets_->assets.push_back(asset);
      Slot(name) = Json{{"$target", targets_->assets.size() - 1}};
      return;
    }
    if (auto* slot = field.As<TemplateRefSlot>()) {
      Template* t = slot->field->Get();
      if (!t) {
        Slot(name) = nullptr;
        return;
      }
      // Templates share the asset list: after one asset, a template gets index 1.
      targets_->assets.push_back(t);
      Slot(name) = Json{{"$target", targets_->assets.size() - 1}};
      return;
    }
  }
  field.VisitStructure(*this, name);
}

}  // namespace engine
