// Fills visited fields from a parsed JSON value and collects every problem with its JSON path
// ("/settings/speed: expected a number"). Missing fields keep their values; unknown fields are
// ignored (records from newer versions) or reported (assets), as the options say.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FieldVisitor.h"
#include "engine/data/JsonText.h"

namespace engine {

struct FieldError {
  std::string path;  // JSON pointer; empty for the root
  std::string reason;
  std::string Message() const { return (path.empty() ? "/" : path) + ": " + reason; }
};

struct JsonReadOptions {
  bool reportUnknownFields = false;
  // Path of the value being read within its file, so errors name the place in the whole file.
  std::string basePath;
  // Data written by hand (assets, scenes, settings): every number must be finite, so "NaN" and
  // "Infinity" are errors there. Records and copies of live objects keep what they held.
  bool finiteOnly = false;
};

// Loaders derive from it to handle their own custom kinds (references) through VisitCustom,
// using Find and PathOf to reach the JSON.
class JsonReader : public FieldVisitor {
 public:
  explicit JsonReader(const Json& root, JsonReadOptions options = {});

  // Reads one object from its Visit member; the JSON value must be an object. False on any error.
  template <class T>
  bool ReadObject(T& object) {
    if (!BeginRoot()) return false;
    object.Visit(*this);
    EndObject();
    return errors_.empty();
  }

  const std::vector<FieldError>& Errors() const { return errors_; }
  bool Ok() const { return errors_.empty(); }
  // The first error's message, with a count of the others.
  std::string ErrorText() const;

  // The JSON value of a field of the current object (or the current list element), or null when
  // absent; marks the field as known.
  const Json* Find(std::string_view name);
  std::string PathOf(std::string_view name) const;
  void AddError(std::string path, std::string reason);

  bool IsReading() const override { return true; }
  void ReportError(std::string_view name, std::string_view reason) override;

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
  // Also takes "#RRGGBB" and "#RRGGBBAA".
  void VisitColor(std::string_view name, Color& value) override;

 private:
  enum class FrameKind { Object, List, Map };
  struct Frame {
    Frame(FrameKind kind_, const Json* node_, std::string path_) : kind(kind_), node(node_), path(std::move(path_)) {}
    FrameKind kind;
    const Json* node;
    std::string path;
    size_t index = 0;         // List: the element being read
    std::string_view entryKey;  // Map: the entry being read
    const Json* entry = nullptr;
    std::vector<std::string> known;  // Object, when unknown fields are reported
  };
  bool BeginRoot();
  bool ReadNumber(std::string_view name, const Json& j, double& out);

  const Json& root_;
  JsonReadOptions options_;
  std::vector<Frame> frames_;
  std::vector<FieldError> errors_;
};

}  // namespace engine
