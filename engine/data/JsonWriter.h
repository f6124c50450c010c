// Writes visited fields as compact JSON text: fields in declaration order, booleans true/false,
// enumerations as integers (or names, for files people edit), numbers as JsonText.h says.
#pragma once

#include <string>
#include <vector>

#include "engine/core/FieldVisitor.h"

namespace engine {

class JsonWriter final : public FieldVisitor {
 public:
  explicit JsonWriter(bool enumsAsNames = false) : enumsAsNames_(enumsAsNames) {}

  // Writes one object from its Visit member: {"field":value,...}.
  template <class T>
  void WriteObject(T& object) {
    BeginValue({});
    out_ += '{';
    frames_.push_back({false, true});
    object.Visit(*this);
    EndObject();
  }
  const std::string& Text() const { return out_; }
  std::string TakeText() { return std::move(out_); }

  bool IsReading() const override { return false; }
  bool EnumsAsNames() const override { return enumsAsNames_; }

  void VisitBool(std::string_view name, bool& value) override;
  void VisitInt(std::string_view name, int& value) override;
  void VisitInt64(std::string_view name, int64_t& value) override;
  void VisitFloat(std::string_view name, float& value) override;
  void VisitDouble(std::string_view name, double& value) override;
  void VisitString(std::string_view name, std::string& value) override;
  void VisitEnum(std::string_view name, const EnumField& value) override;
  void VisitFloats(std::string_view name, float* values, size_t count) override;
  void VisitList(std::string_view name, ListAccess& list) override;
  void VisitMap(std::string_view name, MapAccess& map) override;
  bool BeginObject(std::string_view name) override;
  void EndObject() override;

 private:
  struct Frame {
    bool isArray = false;
    bool empty = true;
  };
  // Separator and key for the next value of the current container.
  void BeginValue(std::string_view name);

  bool enumsAsNames_;
  std::string out_;
  std::vector<Frame> frames_;
};

}  // namespace engine
