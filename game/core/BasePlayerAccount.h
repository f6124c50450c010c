// The typed view of the preference store: each stored value knows its key, its default and the
// range the game can play with, and reads or writes the store on every access (nothing is cached).
// The first read of a missing key writes its default. A key that holds another type reads as the
// default, one outside the range as the nearest limit, each with one warning.
#pragma once

#include <limits>
#include <string>

#include "engine/core/Component.h"

class BasePlayerAccount : public engine::Component {
 public:
  template <class T>
  class StoredValue {
   public:
    StoredValue(std::string name, T defaultValue) : defaultValue(std::move(defaultValue)), name(std::move(name)) {}
    virtual ~StoredValue() = default;
    virtual T GetValue() = 0;
    virtual void SetValue(T value) = 0;

    T defaultValue;
    std::string name;
  };

  class StoredIntValue : public StoredValue<int> {
   public:
    StoredIntValue(std::string name, int defaultValue, int min = std::numeric_limits<int>::min(),
                   int max = std::numeric_limits<int>::max())
        : StoredValue(std::move(name), defaultValue), min(min), max(max) {}
    int GetValue() override;
    void SetValue(int value) override;
    int min, max;
  };
  class StoredFloatValue : public StoredValue<float> {
   public:
    StoredFloatValue(std::string name, float defaultValue, float min = -std::numeric_limits<float>::max(),
                     float max = std::numeric_limits<float>::max())
        : StoredValue(std::move(name), defaultValue), min(min), max(max) {}
    float GetValue() override;
    void SetValue(float value) override;
    float min, max;
  };
  // Kept as the integer 1 (true) or 0; any other integer reads as false.
  class StoredBoolValue : public StoredValue<bool> {
   public:
    using StoredValue::StoredValue;
    bool GetValue() override;
    void SetValue(bool value) override;
  };
  class StoredStringValue : public StoredValue<std::string> {
   public:
    using StoredValue::StoredValue;
    std::string GetValue() override;
    void SetValue(std::string value) override;
  };

  // Wipes the whole save (every key of every subsystem) and starts the level counter at 0.
  void ResetAll();
};
