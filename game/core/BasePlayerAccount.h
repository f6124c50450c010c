// The typed view of the preference store: each stored value knows its key and its default and
// reads or writes the store on every access (nothing is cached). The first read of a missing key
// writes its default. A key that holds another type reads as the default, with one warning.
#pragma once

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
    using StoredValue::StoredValue;
    int GetValue() override;
    void SetValue(int value) override;
  };
  class StoredFloatValue : public StoredValue<float> {
   public:
    using StoredValue::StoredValue;
    float GetValue() override;
    void SetValue(float value) override;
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
