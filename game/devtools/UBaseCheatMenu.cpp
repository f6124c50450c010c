/*
 * Builds a panel of fields and moves values between them and the program through stored closures.
 * Each Register method spawns a field from a template, then adds one closure that shows the
 * current value and one check and write pair that saves it. UpdateUI runs the first kind,
 * SaveValues the second. UpdateContentPanel has to run before the first registration, because
 * SpawnField places fields from the height it sets. A field that cannot be spawned is not
 * registered at all, so it takes no part in showing or saving.
 */
#include "game/devtools/UBaseCheatMenu.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/data/Instantiate.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"

namespace {

const engine::Color kBadField{0.9f, 0.15f, 0.1f, 1};

// Strips spaces and tabs only; a line break stays and makes the number parsers refuse the text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The field templates must keep this child order: the label first, then, for text fields, the
// input. A template with the two swapped would yield null here and in InputOf.
engine::Label* LabelOf(engine::SceneObject& field) {
  engine::Transform* first = field.GetTransform().GetChild(0);
  return first ? first->Object().GetComponent<engine::Label>() : nullptr;
}

engine::InputField* InputOf(engine::SceneObject& field) {
  engine::Transform* second = field.GetTransform().GetChild(1);
  return second ? second->Object().GetComponent<engine::InputField>() : nullptr;
}

}  // namespace

void UBaseCheatMenu::Visit(engine::FieldVisitor& v) {
  v.Field("ContentTransform", ContentTransform);
  v.Field("InputFieldObj", InputFieldObj);
  v.Field("InputToggleObj", InputToggleObj);
  v.Field("statusLabel", statusLabel);
}

// Up to 9 fields fit the base height; each further one adds a row. So 9 fields give 1350, and 10
// give 1350 + 1 * 140 = 1490.
float UBaseCheatMenu::ContentHeightFor(int n) {
  return n < BaseMinNumberOfFields + 1 ? BaseContentHeight
                                       : BaseContentHeight + static_cast<float>(n - BaseMinNumberOfFields) * BaseContentMargin;
}

// Sets the height that SpawnField measures from. Fields already spawned are not moved, so the full
// count has to be passed before they are registered.
void UBaseCheatMenu::UpdateContentPanel(int NumberOfFields) {
  if (NumberOfFields > kMaxFields) {
    engine::LogError("UBaseCheatMenu: " + std::to_string(NumberOfFields) + " fields asked for, at most " +
                     std::to_string(kMaxFields));
    NumberOfFields = kMaxFields;
  }
  ContentHeight = ContentHeightFor(NumberOfFields);
  if (engine::Transform* content = ContentTransform.Get())
    if (auto* rect = content->Object().GetComponent<engine::RectTransform>()) rect->SetSizeDelta({0, ContentHeight});
}

engine::SceneObject* UBaseCheatMenu::SpawnField(const std::string& FieldName, bool isInputField) {
  engine::Transform* content = ContentTransform.Get();
  const engine::TemplateRef& source = isInputField ? InputFieldObj : InputToggleObj;
  if (!content || !source) {
    engine::LogError("UBaseCheatMenu: no content panel or field template for '" + FieldName + "'");
    return nullptr;
  }
  if (currentNumberOfFields >= kMaxFields) {
    engine::LogError("UBaseCheatMenu: '" + FieldName + "' is past the " + std::to_string(kMaxFields) + " fields a menu holds");
    return nullptr;
  }
  engine::SceneObject* field = engine::Instantiate(*source, content);
  if (!field) return nullptr;
  field->GetTransform().SetLocalScale({1, 1, 1});
  // Rows are counted down from the panel's top edge, half its height above the centre. At height
  // 1350 the first field sits at 675 - 80 = 595 and the second at 595 - 140 = 455.
  if (auto* rect = field->GetComponent<engine::RectTransform>())
    rect->SetAnchoredPosition({0, ContentHeight * 0.5f - topFieldMargin -
                                      BaseContentMargin * static_cast<float>(currentNumberOfFields)});
  // Counted only once the field exists, so a failed spawn leaves no empty row.
  ++currentNumberOfFields;
  if (engine::Label* label = LabelOf(*field)) label->SetText(FieldName);
  return field;
}

std::string UBaseCheatMenu::IntText(int v) { return std::to_string(v); }

// to_chars writes no terminating zero, so the string is cut at the returned end. The shortest form
// of a float fits well within 32 characters.
std::string UBaseCheatMenu::FloatText(float v) {
  char buffer[32];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  return std::string(buffer, end);
}

// from_chars takes no leading plus, so one is dropped first. The end test refuses trailing text:
// \"12a\" stores 12 in out and still returns false, so out counts only when the result is true.
bool UBaseCheatMenu::ParseInt(const std::string& text, int& out) {
  std::string_view s = Trim(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// Works as ParseInt does, with one more test: from_chars also accepts \"inf\" and \"nan\", which
// isfinite refuses.
bool UBaseCheatMenu::ParseFloat(const std::string& text, float& out) {
  std::string_view s = Trim(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

void UBaseCheatMenu::RegisterIntParameter(const std::string& ParameterName, GetIntValue get, SetIntValue set, int min,
                                          int max) {
  engine::SceneObject* field = SpawnField(ParameterName, true);
  if (!field) return;
  engine::Ref<engine::InputField> input(InputOf(*field));
  updateMethods.push_back([input, get] {
    if (engine::InputField* f = input.Get()) f->SetTextWithoutNotify(IntText(get()));
  });
  // Shared by the check and write closures: check parses into it and write passes it to the
  // setter. Write is therefore only meaningful after a check that returned true.
  auto value = std::make_shared<int>(0);
  saveValuesMethods.push_back(
      {ParameterName,
       [input, value, min, max, ParameterName](std::string* error) {
         // A null input reads as empty text, which ParseInt refuses, so the whole save stops
         // instead of storing a stale number.
         const std::string text = input ? input->Text() : std::string();
         if (!ParseInt(text, *value)) {
           *error = ParameterName + " '" + text + "' is not a whole number";
           return false;
         }
         if (*value < min || *value > max) {
           *error = ParameterName + " " + text + " is outside " + IntText(min) + " to " + IntText(max);
           return false;
         }
         return true;
       },
       [value, set] { set(*value); }, engine::Ref<engine::Label>(LabelOf(*field))});
}

void UBaseCheatMenu::RegisterFloatParameter(const std::string& ParameterName, GetFloatValue get, SetFloatValue set,
                                            float min, float max) {
  engine::SceneObject* field = SpawnField(ParameterName, true);
  if (!field) return;
  engine::Ref<engine::InputField> input(InputOf(*field));
  updateMethods.push_back([input, get] {
    if (engine::InputField* f = input.Get()) f->SetTextWithoutNotify(FloatText(get()));
  });
  auto value = std::make_shared<float>(0.0f);
  saveValuesMethods.push_back(
      {ParameterName,
       [input, value, min, max, ParameterName](std::string* error) {
         const std::string text = input ? input->Text() : std::string();
         if (!ParseFloat(text, *value)) {
           *error = ParameterName + " '" + text + "' is not a number";
           return false;
         }
         // NaN would slip through both comparisons; ParseFloat has already refused it. Both limits
         // themselves are allowed.
         if (*value < min || *value > max) {
           *error = ParameterName + " " + text + " is outside " + FloatText(min) + " to " + FloatText(max);
           return false;
         }
         return true;
       },
       [value, set] { set(*value); }, engine::Ref<engine::Label>(LabelOf(*field))});
}

void UBaseCheatMenu::RegisterBoolParameter(const std::string& ParameterName, GetBoolValue get, SetBoolValue set) {
  engine::SceneObject* field = SpawnField(ParameterName, false);
  if (!field) return;
  // The toggle sits on the field object itself, not on its second child as a text input does.
  engine::Ref<engine::Toggle> toggle(field->GetComponent<engine::Toggle>());
  updateMethods.push_back([toggle, get] {
    if (engine::Toggle* t = toggle.Get()) t->SetIsOnWithoutNotify(get());
  });
  // Either state of a toggle is valid, so check passes and write reads the toggle directly; with a
  // null toggle the setter is not called.
  saveValuesMethods.push_back({ParameterName, [](std::string*) { return true; },
                               [toggle, set] {
                                 if (engine::Toggle* t = toggle.Get()) set(t->IsOn());
                               },
                               engine::Ref<engine::Label>(LabelOf(*field))});
}

void UBaseCheatMenu::RegisterStringParameter(const std::string& ParameterName, GetStringValue get, SetStringValue set) {
  engine::SceneObject* field = SpawnField(ParameterName, true);
  if (!field) return;
  engine::Ref<engine::InputField> input(InputOf(*field));
  updateMethods.push_back([input, get] {
    if (engine::InputField* f = input.Get()) f->SetTextWithoutNotify(get());
  });
  // Any text is accepted, empty included, and it reaches the setter untrimmed.
  saveValuesMethods.push_back({ParameterName, [](std::string*) { return true; },
                               [input, set] {
                                 if (engine::InputField* f = input.Get()) set(f->Text());
                               },
                               engine::Ref<engine::Label>(LabelOf(*field))});
}

// Overwrites whatever was typed but not saved, and clears an earlier error mark since its text is
// gone.
void UBaseCheatMenu::UpdateUI() {
  for (auto& update : updateMethods) update();
  MarkField(nullptr, "");
}

// bad is matched by address, so it has to point into saveValuesMethods, not at a copy.
void UBaseCheatMenu::MarkField(SaveMethod* bad, const std::string& message) {
  for (SaveMethod& m : saveValuesMethods) {
    engine::Label* label = m.label.Get();
    if (!label) continue;
    // The colour is remembered only on the change to marked. Without that test, a second failed
    // save of the same field would remember red as its normal colour.
    if (&m == bad && !m.marked) {
      m.unmarkedColor = label->Color();
      label->SetColor(kBadField);
      m.marked = true;
    } else if (&m != bad && m.marked) {
      label->SetColor(m.unmarkedColor);
      m.marked = false;
    }
  }
  if (engine::Label* status = statusLabel.Get()) {
    status->SetText(message);
    if (bad) status->SetColor(kBadField);
  }
}

bool UBaseCheatMenu::SaveValues() {
  for (SaveMethod& m : saveValuesMethods) {
    std::string error;
    if (!m.check(&error)) {
      engine::LogError("Cheat menu: nothing saved: " + error);
      engine::trace::Write("event", "UBaseCheatMenu.SaveRefused", engine::trace::Args().Add(m.name).Add(error));
      MarkField(&m, error);
      return false;
    }
  }
  // Reached only when every check has passed. Setters run in the order of registration.
  for (SaveMethod& m : saveValuesMethods) m.write();
  MarkField(nullptr, "");
  return true;
}
