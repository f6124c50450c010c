// A one-line text-input field: a tap focuses it (the event system's selection), typed text (SDL text
// input, or key presses where the platform has no text events) goes in at the caret, filtered by the
// content type and the character limit; arrows move the caret (with Shift they select), Backspace
// deletes, Return or a tap elsewhere ends the edit. The placeholder shows while the text is empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/FieldVisitor.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiAction.h"

namespace engine {

class Label;

enum class ContentType { Standard, IntegerNumber, DecimalNumber };

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IUpdateSelectedHandler {
 public:
  Event<std::string> onValueChanged;
  Event<std::string> onEndEdit;

  const std::string& Text() const { return text_; }
  void SetText(std::string_view text) { Set(text, true); }
  void SetTextWithoutNotify(std::string_view text) { Set(text, false); }
  ContentType GetContentType() const { return contentType_; }
  void SetContentType(ContentType t) { contentType_ = t; }
  // 0: no limit. In characters (code points).
  int CharacterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int n) { characterLimit_ = std::max(0, n); }
  Label* TextComponent() const { return textComponent_.Get(); }
  void SetTextComponent(Label* l) { textComponent_.Reset(l); }
  Graphic* Placeholder() const { return placeholder_.Get(); }
  void SetPlaceholder(Graphic* g) { placeholder_.Reset(g); }
  bool IsFocused() const { return focused_; }
  void OnDisable() override;
  int CaretPosition() const { return caret_; }
  int SelectionAnchor() const { return anchor_; }
  // Inserts typed text at the caret as the content type and limit allow (what the keyboard calls).
  void Type(std::string_view utf8);
  // Whether a character may go in at a position of the current text.
  bool Accepts(char32_t c, int position) const;

  void OnPointerClick(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnUpdateSelected() override;
  void OnCreate() override;
  void OnLateFrame() override;
  void Visit(FieldVisitor& v) override;

 private:
  void Set(std::string_view text, bool notify);
  void Edited();
  void DeleteSelection();
  void Refresh();

  std::string text_;
  std::u32string chars_;
  ContentType contentType_ = ContentType::Standard;
  int characterLimit_ = 0;
  Ref<Label> textComponent_;
  Ref<Graphic> placeholder_;
  engine::Color caretColor_{0.1f, 0.1f, 0.12f, 1};
  engine::Color selectionColor_{0.65f, 0.8f, 1, 0.75f};
  std::vector<UiAction> changeActions_;
  std::vector<UiAction> endActions_;
  bool focused_ = false;
  bool justFocused_ = false;
  int caret_ = 0;
  int anchor_ = 0;
  float blink_ = 0;
};

}  // namespace engine

SKYRAIL_ENUM(engine::ContentType, Standard, IntegerNumber, DecimalNumber);
