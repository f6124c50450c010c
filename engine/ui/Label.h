// A text label: a string drawn with a font at a size in reference units, aligned in its rectangle,
// wrapped at word boundaries or not, optionally shrunk to fit (best fit), with rich-text colour tags.
// The glyph layout is cached and redone only when the text, the size or the rectangle changed.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FieldVisitor.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Font;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Label : public Graphic {
 public:
  Label();
  ~Label() override;

  const std::string& Text() const { return text_; }
  void SetText(std::string_view text);
  // An empty path is the default font. False (font unchanged) when the file cannot be read.
  bool SetFontPath(std::string_view path, std::string* error = nullptr);
  const std::string& FontPath() const { return fontPath_; }
  int FontSize() const { return fontSize_; }
  void SetFontSize(int size);
  TextAnchor Alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a) { alignment_ = a; }
  bool Wrap() const { return wrap_; }
  void SetWrap(bool on) { wrap_ = on; }
  bool BestFit() const { return bestFit_; }
  void SetBestFit(bool on) { bestFit_ = on; }
  int MinSize() const { return minSize_; }
  void SetMinSize(int s) { minSize_ = std::max(1, s); }
  int MaxSize() const { return maxSize_; }
  void SetMaxSize(int s) { maxSize_ = std::max(1, s); }
  bool RichText() const { return richText_; }
  void SetRichText(bool on) { richText_ = on; }
  float LineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float s) { if (s > 0) lineSpacing_ = s; }

  struct Glyph {
    UiRect rect;  // pixels, relative to the label rectangle's lower-left corner
    UiRect uv;
    bool hasColor = false;
    engine::Color color;
  };
  struct Layout {
    std::vector<Glyph> glyphs;
    // Caret positions before each character and after the last (relative pixels; y is the line's bottom).
    std::vector<Vector2> carets;
    float lineHeight = 0;
    int pixelSize = 0;
    int lineCount = 0;
    float width = 0, height = 0;  // of the laid-out text
  };
  // The layout for the label's current rectangle (computed if stale).
  const Layout& GetLayout();
  // The font size used after best fit, in reference units.
  int ResolvedFontSize();
  // Number of characters (code points) of the visible text: the caret indices go 0..this.
  int CharacterCount();

  // Decorations drawn by a text field: a caret before character `index`, a selection between two.
  void SetCaret(bool visible, int index, engine::Color color);
  void SetSelection(int from, int to, engine::Color color);

  void Populate(UiMesh& mesh, float alpha) override;
  void Visit(FieldVisitor& v) override;

 private:
  struct LayoutChar {
    char32_t cp;
    bool hasColor;
    engine::Color color;
    float advance;
  };
  // Chars [begin, end) and their width.
  struct LayoutLine {
    size_t begin, end;
    float width;
  };
  // Lays the text out at pixelSize into `out`, reusing its arrays.
  void Build(Layout& out, int pixelSize, float width, float height, bool& fits);
  // The text's code points and colours into chars_, unless they are there already.
  void Decode();
  Font* GetFont();

  std::string text_;
  std::string fontPath_;
  std::shared_ptr<Font> font_;
  int fontSize_ = 40;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool wrap_ = true;
  bool bestFit_ = false;
  int minSize_ = 10;
  int maxSize_ = 40;
  bool richText_ = true;
  float lineSpacing_ = 1;

  // What the cached layout was made from, besides the text: compared bit for bit, so a NaN size
  // matches itself.
  struct LayoutKey {
    float values[10];
    const Font* font;
    bool operator==(const LayoutKey& o) const {
      return std::memcmp(values, o.values, sizeof values) == 0 && font == o.font;
    }
  };
  Layout layout_;
  LayoutKey layoutKey_{};
  std::string layoutText_;
  bool layoutValid_ = false;
  // Build's scratch, kept so that laying out again allocates nothing.
  Layout probe_;  // best fit's trial sizes
  std::vector<LayoutChar> chars_;
  std::vector<LayoutLine> lines_;
  std::string decodedText_;
  bool decodedRich_ = false;
  bool decodedValid_ = false;
  bool caretVisible_ = false;
  int caretIndex_ = 0;
  engine::Color caretColor_;
  int selectionFrom_ = 0, selectionTo_ = 0;
  engine::Color selectionColor_;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace engine

SKYRAIL_ENUM(engine::TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
             LowerCenter, LowerRight);
