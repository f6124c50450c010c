/*
 * Edits one line of text as code points in chars_, with text_ as its UTF-8 copy for callers and
 * the label. caret_ and anchor_ are positions in chars_; the selection lies between them and is
 * empty when they are equal. OnSelect and OnDeselect open and close an edit, and between them
 * OnUpdateSelected applies typing and keys while OnLateFrame advances the caret's blink. Changes
 * end in Refresh, which pushes text, caret and selection to the label. Handlers are called after
 * that, so they see a consistent field.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/InputState.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Typing from key presses, for platforms without text events (scripts, headless runs).
std::string TextFromKeys(const InputState& in) {
  // Characters come out in key order, not press order: B and A pressed in the same frame give
  // "ab". Shift affects letters but not digits.
  std::string out;
  bool shift = in.KeyHeld(Key::LeftShift) || in.KeyHeld(Key::RightShift);
  for (int k = static_cast<int>(Key::A); k <= static_cast<int>(Key::Z); ++k)
    if (in.KeyDown(static_cast<Key>(k))) out += static_cast<char>((shift ? 'A' : 'a') + (k - static_cast<int>(Key::A)));
  for (int k = static_cast<int>(Key::Alpha0); k <= static_cast<int>(Key::Alpha9); ++k)
    if (in.KeyDown(static_cast<Key>(k))) out += static_cast<char>('0' + (k - static_cast<int>(Key::Alpha0)));
  if (in.KeyDown(Key::Space)) out += ' ';
  return out;
}

}  // namespace

bool InputField::Accepts(char32_t c, int position) const {
  // Control characters, such as line breaks and tabs, are refused for every content type.
  if (c < 0x20 || c == 0x7F) return false;
  switch (contentType_) {
    case ContentType::Standard: return true;
    case ContentType::IntegerNumber:
      if (c >= U'0' && c <= U'9') return true;
      // The test looks at the current chars_, so callers must remove text that is being replaced
      // before asking.
      return c == U'-' && position == 0 && chars_.find(U'-') == std::u32string::npos;
    case ContentType::DecimalNumber:
      if (c >= U'0' && c <= U'9') return true;
      if (c == U'-') return position == 0 && chars_.find(U'-') == std::u32string::npos;
      return c == U'.' && chars_.find(U'.') == std::u32string::npos;
  }
  return false;
}

void InputField::Set(std::string_view text, bool notify) {
  // Text set from code obeys the content type and limit as typing does.
  std::u32string old = chars_;
  // Starting from empty lets Accepts judge each character against what was kept so far. As an
  // integer, "1-2a3" becomes "123": the minus isn't first and the letter isn't a digit.
  chars_.clear();
  for (char32_t c : DecodeUtf8(text)) {
    if (characterLimit_ > 0 && static_cast<int>(chars_.size()) >= characterLimit_) break;
    if (Accepts(c, static_cast<int>(chars_.size()))) chars_ += c;
  }
  // Assigned after the loop because OnCreate passes text_ itself as the input.
  text_ = EncodeUtf8(chars_);
  // The caret stays where it was if the new text is long enough, and any selection collapses.
  caret_ = anchor_ = std::min(caret_, static_cast<int>(chars_.size()));
  Refresh();
  if (notify && chars_ != old) {
    onValueChanged.Invoke(text_);
    InvokeActions(changeActions_, MethodArg{text_}, *this);
  }
}

void InputField::Edited() {
  text_ = EncodeUtf8(chars_);
  // Restarting the blink keeps the caret visible right after a keystroke.
  blink_ = 0;
  Refresh();
  onValueChanged.Invoke(text_);
  InvokeActions(changeActions_, MethodArg{text_}, *this);
}

void InputField::DeleteSelection() {
  // The caret may be on either side of the anchor. Caret 4 and anchor 1 erase characters 1 to 3
  // and leave both at 1; an empty selection erases nothing.
  int from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
  chars_.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
  caret_ = anchor_ = from;
}

void InputField::Type(std::string_view utf8) {
  bool changed = false;
  for (char32_t c : DecodeUtf8(utf8)) {
    if (caret_ != anchor_) {
      // A selection is replaced only by a character that may go in.
      int from = std::min(caret_, anchor_);
      std::u32string keep = chars_;
      int keepCaret = caret_, keepAnchor = anchor_;
      // The selection is removed before the test so that its own characters don't count: with
      // "1.5" fully selected, a typed point is accepted. A refusal puts text and selection back.
      DeleteSelection();
      if (!Accepts(c, from)) {
        chars_ = keep;
        caret_ = keepCaret;
        anchor_ = keepAnchor;
        continue;
      }
      changed = true;
    }
    // Once the limit is reached, the rest of the input is dropped.
    if (characterLimit_ > 0 && static_cast<int>(chars_.size()) >= characterLimit_) break;
    if (!Accepts(c, caret_)) continue;
    chars_.insert(chars_.begin() + caret_, c);
    caret_ = anchor_ = caret_ + 1;
    changed = true;
  }
  // Handlers run once per call, however many characters went in.
  if (changed) Edited();
}

void InputField::OnUpdateSelected() {
  if (!focused_ || !IsInteractable()) return;
  const InputState& in = InputState::Current();
  // Key presses are a fallback; using both sources would enter each character twice.
  Type(in.TextEventsPresent() ? in.Text() : TextFromKeys(in));
  bool shift = in.KeyHeld(Key::LeftShift) || in.KeyHeld(Key::RightShift);
  int n = static_cast<int>(chars_.size());
  if (in.KeyDown(Key::Backspace)) {
    if (caret_ != anchor_) {
      DeleteSelection();
      Edited();
    } else if (caret_ > 0) {
      chars_.erase(static_cast<size_t>(caret_ - 1), 1);
      caret_ = anchor_ = caret_ - 1;
      Edited();
    }
  }
  if (in.KeyDown(Key::LeftArrow) || in.KeyDown(Key::RightArrow)) {
    int step = in.KeyDown(Key::LeftArrow) ? -1 : 1;
    // Without Shift an arrow first collapses a selection to its side: for positions 2 to 5, left
    // goes to 2 and right to 5. With Shift the anchor stays and the caret moves one step.
    if (!shift && caret_ != anchor_) {
      caret_ = step < 0 ? std::min(caret_, anchor_) : std::max(caret_, anchor_);
    } else {
      caret_ = std::clamp(caret_ + step, 0, n);
    }
    if (!shift) anchor_ = caret_;
    blink_ = 0;
    Refresh();
  }
  if (in.KeyDown(Key::Return) || in.KeyDown(Key::Escape)) {
    // Escape ends the edit like Return and keeps the typed text. Going through the event system
    // stops it from holding this field as selected; otherwise the edit is ended directly.
    if (EventSystem* es = EventSystem::Of(Object().GetWorld()); es && es->Selected() == &Object()) {
      es->SetSelected(nullptr);
    } else {
      OnDeselect();
    }
  }
}

void InputField::OnPointerClick(PointerEventData& e) {
  // Focus came with this press's pointer-down: keep the whole text selected. A later tap on the
  // focused field puts the caret at the character boundary nearest the finger.
  if (!focused_ || std::exchange(justFocused_, false)) return;
  // The end of the text is the fallback when there is no label to measure against.
  caret_ = static_cast<int>(chars_.size());
  if (Label* label = textComponent_.Get(); label && label->GetRectTransform()) {
    const auto& carets = label->GetLayout().carets;
    float x = e.position.x - std::round(label->GetRectTransform()->ScreenRect().x);
    float best = INFINITY;
    // With boundaries at 0, 10 and 22, a tap at 17 picks index 2, at distance 5. The second bound
    // keeps the caret within chars_, and a tie goes to the earlier boundary.
    for (size_t i = 0; i < carets.size() && i <= chars_.size(); ++i) {
      if (std::fabs(carets[i].x - x) < best) {
        best = std::fabs(carets[i].x - x);
        caret_ = static_cast<int>(i);
      }
    }
  }
  anchor_ = caret_;
  blink_ = 0;
  Refresh();
}

void InputField::OnSelect() {
  if (!IsInteractable()) return;
  focused_ = true;
  // Tells the click that follows the focusing press to leave the full selection alone.
  justFocused_ = true;
  InputState::Current().SetTextInputWanted(true);
  // Focusing selects everything, so the first key replaces the old value.
  anchor_ = 0;
  caret_ = static_cast<int>(chars_.size());
  blink_ = 0;
  Refresh();
}

// A field that goes away while focused must not leave a phone's keyboard up.
void InputField::OnDisable() {
  Selectable::OnDisable();
  if (focused_) InputState::Current().SetTextInputWanted(false);
}

void InputField::OnDeselect() {
  // A second call does nothing, so onEndEdit fires once per edit.
  if (!focused_) return;
  focused_ = false;
  InputState::Current().SetTextInputWanted(false);
  caret_ = anchor_ = static_cast<int>(chars_.size());
  Refresh();
  onEndEdit.Invoke(text_);
  InvokeActions(endActions_, MethodArg{text_}, *this);
}

void InputField::Refresh() {
  if (Label* label = textComponent_.Get()) {
    // Typed markup must appear as plain characters.
    label->SetRichText(false);
    label->SetText(text_);
    // The caret shows for the first half of each second: blink_ at 1.3 is on, at 1.7 off.
    bool caretOn = focused_ && std::fmod(blink_, 1.0f) < 0.5f;
    label->SetCaret(caretOn && caret_ == anchor_, caret_, caretColor_);
    // Out of focus, the equal ends 0 and 0 make the selection empty.
    label->SetSelection(focused_ ? anchor_ : 0, focused_ ? caret_ : 0, selectionColor_);
  }
  // Focus hides the placeholder even while the text is still empty.
  if (Graphic* p = placeholder_.Get()) p->SetEnabled(chars_.empty() && !focused_);
}

void InputField::OnLateFrame() {
  Selectable::OnLateFrame();
  if (!focused_) return;
  // Unscaled time keeps the caret blinking when game time is slowed or paused.
  blink_ += Time::UnscaledDeltaTime();
  Refresh();
}

void InputField::OnCreate() {
  Selectable::OnCreate();
  if (onValueChanged.Name().empty()) onValueChanged.SetName(Object().Name() + ".onValueChanged");
  if (onEndEdit.Name().empty()) onEndEdit.SetName(Object().Name() + ".onEndEdit");
  // Visit fills text_ alone; this builds chars_ from it and applies the content type and limit
  // without notifying.
  SetTextWithoutNotify(text_);
}

void InputField::Visit(FieldVisitor& v) {
  Selectable::Visit(v);
  v.Field("text", text_);
  v.Field("contentType", contentType_);
  v.Field("characterLimit", characterLimit_);
  v.Field("textComponent", textComponent_);
  v.Field("placeholder", placeholder_);
  v.Field("caretColor", caretColor_);
  v.Field("selectionColor", selectionColor_);
  v.Field("onValueChanged", changeActions_);
  v.Field("onEndEdit", endActions_);
  if (v.IsReading() && characterLimit_ < 0) {
    v.ReportError("characterLimit", "must be 0 (no limit) or more");
    characterLimit_ = 0;
  }
}

}  // namespace engine
