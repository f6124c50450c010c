// A scrolling panel of labelled fields built at run time, one per registered parameter, each bound
// to a getter and a setter. Saving checks every field first and writes all of them or none: a field
// that does not read as its type (or lies outside its range) is marked and named, and nothing is
// written, so a typo never leaves the save half-changed.
#pragma once

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/RefField.h"

namespace engine {
class Label;
class Transform;
}  // namespace engine

class UBaseCheatMenu : public engine::Component {
 public:
  static constexpr float BaseContentHeight = 1350.0f;
  static constexpr float BaseContentMargin = 140.0f;
  static constexpr int BaseMinNumberOfFields = 9;
  static constexpr float topFieldMargin = 80.0f;
  // Fields a menu may hold: the panel's height stays a finite, drawable number.
  static constexpr int kMaxFields = 200;

  using GetIntValue = std::function<int()>;
  using SetIntValue = std::function<void(int)>;
  using GetFloatValue = std::function<float()>;
  using SetFloatValue = std::function<void(float)>;
  using GetBoolValue = std::function<bool()>;
  using SetBoolValue = std::function<void(bool)>;
  using GetStringValue = std::function<std::string()>;
  using SetStringValue = std::function<void(std::string)>;

  // One field's save: check reads the field's text (false with the reason), write stores what
  // check read.
  struct SaveMethod {
    std::string name;
    std::function<bool(std::string* error)> check;
    std::function<void()> write;
    engine::Ref<engine::Label> label;
    bool marked = false;
    engine::Color unmarkedColor{1, 1, 1, 1};
  };

  engine::Ref<engine::Transform> ContentTransform;
  engine::TemplateRef InputFieldObj;
  engine::TemplateRef InputToggleObj;
  // Where a field that cannot be saved is named; may be empty.
  engine::Ref<engine::Label> statusLabel;
  std::vector<std::function<void()>> updateMethods;
  std::vector<SaveMethod> saveValuesMethods;
  int currentNumberOfFields = 0;
  float ContentHeight = BaseContentHeight;

  static float ContentHeightFor(int numberOfFields);
  void UpdateContentPanel(int NumberOfFields);
  engine::SceneObject* SpawnField(const std::string& FieldName, bool isInputField);
  void RegisterIntParameter(const std::string& ParameterName, GetIntValue get, SetIntValue set,
                            int min = std::numeric_limits<int>::min(), int max = std::numeric_limits<int>::max());
  void RegisterFloatParameter(const std::string& ParameterName, GetFloatValue get, SetFloatValue set,
                              float min = -std::numeric_limits<float>::max(),
                              float max = std::numeric_limits<float>::max());
  void RegisterBoolParameter(const std::string& ParameterName, GetBoolValue get, SetBoolValue set);
  void RegisterStringParameter(const std::string& ParameterName, GetStringValue get, SetStringValue set);
  void UpdateUI();
  // True when every field was written; false (nothing written, the field named) otherwise.
  bool SaveValues();

  // The texts a field shows; floats in the shortest form that reads back.
  static std::string IntText(int v);
  static std::string FloatText(float v);
  static bool ParseInt(const std::string& text, int& out);
  static bool ParseFloat(const std::string& text, float& out);

  void Visit(engine::FieldVisitor& v) override;

 private:
  // Turns the bad field's label red and names the problem; null clears the mark.
  void MarkField(SaveMethod* bad, const std::string& message);
};
