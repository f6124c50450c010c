// JSON records: the compact JSON form of any type with a Visit member, for save data, traces and
// messages. Reading a record never crashes and never half-fills it: on any error the record is
// left as it was.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "engine/data/JsonReader.h"
#include "engine/data/JsonWriter.h"

namespace engine {

struct RecordResult {
  bool ok = true;
  // "line L, column C: reason" when the text is not JSON, "/path: reason" when a field is wrong.
  std::string error;
  explicit operator bool() const { return ok; }
};

// Compact text, fields in declaration order, enumerations as integers.
template <class T>
std::string ToJson(T& record) {
  JsonWriter writer;
  writer.WriteObject(record);
  return writer.TakeText();
}

// Fields missing from the text keep the values the record had; unknown fields are ignored, so
// records written by newer versions still load.
template <class T>
RecordResult FromJson(std::string_view text, T& record) {
  Json json;
  RecordResult result;
  if (!ParseJson(text, json, &result.error)) {
    result.ok = false;
    return result;
  }
  T copy = record;
  JsonReader reader(json);
  if (!reader.ReadObject(copy)) return {false, reader.ErrorText()};
  record = std::move(copy);
  return result;
}

}  // namespace engine
