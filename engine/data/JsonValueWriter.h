// Writes visited fields into a JSON value (not text), with references kept as indices into a
// table of targets ({"$target": n}), so a live object's fields can be copied onto a clone with the
// targets inside the cloned tree swapped for their copies.
#pragma once

#include <string>
#include <vector>

#include "engine/core/FieldVisitor.h"
#include "engine/data/AssetReader.h"
#include "engine/data/JsonText.h"

namespace engine {

class JsonValueWriter final : public FieldVisitor {
 public:
  // `targets` collects what references point at; null writes them as paths, as records do.
  explicit JsonValueWriter(CopyTargets* targets = nullptr) : targets_(targets) {}

  template <class T>
  void WriteObject(T& object) {
    root_ = Json::object();
    stack_ = {&root_};
    object.Visit(*this);
  }
  Json& Value() { return root_; }

  bool IsReading() const override { return false; }
  bool EnumsAsNames() const override { return true; }
  void VisitBool(std::string_view name, bool& value) override { Put(name, value); }
  void VisitInt(std::string_view name, int& value) override { Put(name, value); }
  void VisitInt64(std::string_view name, int64_t& value) override { Put(name, value); }
  void VisitFloat(std::string_view name, float& value) override;
  void VisitDouble(std::string_view name, double& value) override;
  void VisitString(std::string_view name, std::string& value) override { Put(name, value); }
  void VisitEnum(std::string_view name, const EnumField& value) override;
  void VisitFloats(std::string_view name, float* values, size_t count) override;
  void VisitList(std::string_view name, ListAccess& list) override;
  void VisitMap(std::string_view name, MapAccess& map) override;
  bool BeginObject(std::string_view name) override;
  void EndObject() override { stack_.pop_back(); }
  void VisitCustom(std::string_view name, const CustomField& field) override;

 private:
  Json& Slot(std::string_view name);
  template <class V>
  void Put(std::string_view name, const V& value) {
    Slot(name) = value;
  }

  CopyTargets* targets_;
  Json root_;
  std::vector<Json*> stack_;
};

}  // namespace engine
