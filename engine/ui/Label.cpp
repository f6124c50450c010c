/*
 * Turns UTF-8 text into glyph quads, with an optional selection band and caret. Drawing and
 * measuring go through GetLayout, which returns the cached layout until the size, scale, font,
 * settings or text differ. To redo it, GetLayout runs Build, once for a fixed size or repeatedly
 * for best fit, and Build has Decode refresh the code points. Positions are screen pixels from the
 * rectangle's lower-left corner, so a label that only moves keeps its layout.
 */
#include "engine/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiMesh.h"

namespace engine {

// Reads the sequence length from the lead byte, then adds six bits per following byte. E2 82 AC
// starts as 2, becomes 0x82, then 0x20AC. A stray, broken or cut-off sequence yields one U+FFFD
// and skips a single byte, so decoding resumes at the next possible lead byte.
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    char32_t cp = extra <= 0 ? c : c & (0x3F >> extra);
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      ok = (next >> 6) == 2;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!ok) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    out += cp;
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// The reverse of DecodeUtf8: the value's size picks one to four bytes, so 0x20AC becomes E2 82 AC.
std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

Label::Label() { SetColor({0.1f, 0.1f, 0.12f, 1}); }
Label::~Label() = default;

void Label::SetText(std::string_view text) { text_ = text; }

void Label::SetFontSize(int size) { fontSize_ = std::clamp(size, 1, 512); }

// The font is loaded before anything is stored, so on failure the label keeps its old font and
// path.
bool Label::SetFontPath(std::string_view path, std::string* error) {
  std::shared_ptr<Font> f = path.empty() ? Font::Default(error) : Font::Load(std::string(path), error);
  if (!f) return false;
  font_ = std::move(f);
  fontPath_ = path;
  return true;
}

// Loads the default font on first need. While that fails, each call tries again and returns null,
// so callers must check.
Font* Label::GetFont() {
  if (!font_) {
    std::string error;
    font_ = Font::Default(&error);
    if (!font_) {
      // Logged once: every label would say the same.
      static bool logged = false;
      if (!logged) LogError("text: " + error);
      logged = true;
    }
  }
  return font_.get();
}

void Label::SetCaret(bool visible, int index, engine::Color color) {
  caretVisible_ = visible;
  caretIndex_ = index;
  caretColor_ = color;
}

// The ends may come in either order. They are clamped to the text only when drawn, as the text can
// change in between.
void Label::SetSelection(int from, int to, engine::Color color) {
  selectionFrom_ = std::min(from, to);
  selectionTo_ = std::max(from, to);
  selectionColor_ = color;
}

void Label::Decode() {
  // Loading writes text_ directly, so staleness is found by comparing and not by a flag set in
  // SetText.
  if (decodedValid_ && decodedRich_ == richText_ && decodedText_ == text_) return;
  decodedText_ = text_;
  decodedRich_ = richText_;
  decodedValid_ = true;
  chars_.clear();
  auto add = [&](std::string_view s, bool hasColor, engine::Color c) {
    for (char32_t cp : DecodeUtf8(s)) chars_.push_back({cp, hasColor, c, 0});
  };
  if (richText_) {
    for (const TextRun& run : ParseRichText(text_)) add(run.text, run.hasColor, run.color);
  } else {
    add(text_, false, {});
  }
}

void Label::Build(Layout& out, int pixelSize, float width, float height, bool& fits) {
  // Into the layout's own arrays: a label that is resized every frame (a pulsing button) lays out
  // again without allocating.
  out.glyphs.clear();
  out.carets.clear();
  out.lineHeight = 0;
  out.pixelSize = pixelSize;
  out.lineCount = 0;
  out.width = out.height = 0;
  Font* font = GetFont();
  fits = true;
  if (!font) return;
  // The code points change only with the text; the advances with the size.
  Decode();
  std::vector<LayoutChar>& chars = chars_;
  // Measured for every size tried. A line break gets no width and no glyph lookup.
  for (LayoutChar& c : chars) c.advance = c.cp == U'\n' ? 0 : font->GetGlyph(c.cp, pixelSize).advance;

  // Lines as [begin, end) ranges of chars; a wrapped line drops the space it broke at.
  std::vector<LayoutLine>& lines = lines_;
  lines.clear();
  size_t begin = 0;
  float x = 0;
  size_t lastSpace = SIZE_MAX;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (chars[i].cp == U'\n') {
      lines.push_back({begin, i, x});
      begin = i + 1;
      x = 0;
      lastSpace = SIZE_MAX;
      continue;
    }
    // At width 50 and 10 per character, "abc defg" overflows at "e": the line ends before the
    // space with width 30, and the next starts at "d" with x = 10. A word with no space before it
    // is cut at the current character, and i > begin leaves at least one per line. A space never
    // starts a wrap; it may hang over the edge.
    if (wrap_ && i > begin && x + chars[i].advance > width + 0.01f && chars[i].cp != U' ') {
      size_t cut = lastSpace != SIZE_MAX ? lastSpace : i;
      float w = 0;
      for (size_t k = begin; k < cut; ++k) w += chars[k].advance;
      lines.push_back({begin, cut, w});
      begin = lastSpace != SIZE_MAX ? lastSpace + 1 : i;
      x = 0;
      for (size_t k = begin; k < i; ++k) x += chars[k].advance;
      lastSpace = SIZE_MAX;
    }
    if (chars[i].cp == U' ') lastSpace = i;
    x += chars[i].advance;
  }
  // Pushed even when empty, so there is at least one line, the count minus one can't wrap around,
  // and empty text still has a caret position.
  lines.push_back({begin, chars.size(), x});

  Font::Metrics m = font->GetMetrics(pixelSize);
  out.lineHeight = m.lineHeight * lineSpacing_;
  out.lineCount = static_cast<int>(lines.size());
  // Spacing applies between lines, not to the first: three lines of 20 at spacing 1.5 take 20 + 2
  // * 30 = 80.
  out.height = m.lineHeight + (lines.size() - 1) * out.lineHeight;
  for (const LayoutLine& l : lines) out.width = std::max(out.width, l.width);
  fits = out.height <= height + 0.5f && out.width <= width + 0.5f;

  int a = static_cast<int>(alignment_);
  // The alignment value is row * 3 + column. For text 40 high in a height of 100, the rows put its
  // top at 100, 70 and 40.
  int column = a % 3, row = a / 3;
  float top = row == 0 ? height : row == 1 ? (height + out.height) * 0.5f : out.height;
  // One position per code point plus one after the last.
  out.carets.assign(chars.size() + 1, Vector2::Zero());
  for (size_t li = 0; li < lines.size(); ++li) {
    const LayoutLine& l = lines[li];
    // Whole-pixel baselines and line starts keep glyph bitmaps from being blurred by sampling
    // between pixels.
    float baseline = std::round(top - m.ascender - static_cast<float>(li) * out.lineHeight);
    float pen = column == 0 ? 0 : column == 1 ? (width - l.width) * 0.5f : width - l.width;
    pen = std::round(pen);
    for (size_t i = l.begin; i < l.end; ++i) {
      out.carets[i] = {pen, baseline + m.descender};
      const Font::Glyph& g = font->GetGlyph(chars[i].cp, pixelSize);
      // Glyphs without pixels, such as a space, add no quad but still move the pen.
      if (g.width > 0)
        out.glyphs.push_back({{pen + g.left, baseline + g.top - g.height, static_cast<float>(g.width), static_cast<float>(g.height)},
                              g.uv, chars[i].hasColor, chars[i].color});
      pen += g.advance;
    }
    // The line's end position goes to the dropped space or line break. After a cut inside a word,
    // the next line overwrites it with its own start.
    out.carets[l.end < chars.size() ? l.end : chars.size()] = {pen, baseline + m.descender};
  }
}

const Label::Layout& Label::GetLayout() {
  RectTransform* rt = GetRectTransform();
  UiRect rect = rt ? rt->ScreenRect() : UiRect{};
  float scale = rt ? rt->PixelScale().y : 1.0f;
  Font* font = GetFont();
  // The key holds no text: the text the layout was made for is kept beside it and compared, and
  // copied (into its old room) only when the layout is redone.
  LayoutKey key{{rect.width, rect.height, scale, static_cast<float>(fontSize_), static_cast<float>(minSize_),
                 static_cast<float>(maxSize_), lineSpacing_, static_cast<float>(static_cast<int>(alignment_)),
                 static_cast<float>(wrap_ * 1 + bestFit_ * 2 + richText_ * 4),
                 static_cast<float>(font ? font->AtlasGeneration() : 0)},
                font};
  if (layoutValid_ && key == layoutKey_ && text_ == layoutText_) return layout_;
  layoutKey_ = key;
  layoutText_ = text_;
  layoutValid_ = true;
  const uint32_t generation = font ? font->AtlasGeneration() : 0;
  // Fonts are rasterised at screen size: 14 at scale 1.5 gives 21 pixels.
  auto pixels = [&](int size) { return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale))); };
  bool fits = true;
  if (!bestFit_) {
    Build(layout_, pixels(fontSize_), rect.width, rect.height, fits);
  } else {
    // The largest size from maxSize down to minSize that fits.
    int lo = std::min(minSize_, maxSize_), hi = std::max(minSize_, maxSize_);
    Build(layout_, pixels(lo), rect.width, rect.height, fits);
    int best = lo;
    while (lo < hi) {
      // Rounding up is what ends the search: with lo 25 and hi 26, rounding down would try 25
      // forever. From 10 to 40 the first try is 25, then 33 if it fits. If nothing fits, the
      // smallest size stays.
      int mid = (lo + hi + 1) / 2;
      Build(probe_, pixels(mid), rect.width, rect.height, fits);
      if (fits) {
        best = lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    Build(layout_, pixels(best), rect.width, rect.height, fits);
  }
  // Glyphs rasterised by Build may have filled the atlas and cleared it: lay out once more then.
  static bool retrying = false;
  // Glyph coordinates collected before the clear no longer match the atlas. The shared flag limits
  // this to one repeat; if the atlas changes again during it, the stored key is out of date and
  // the next call lays out anew.
  if (font && font->AtlasGeneration() != generation && !retrying) {
    retrying = true;
    layoutValid_ = false;
    GetLayout();
    retrying = false;
  }
  return layout_;
}

// Turns the pixel size chosen by the layout back into reference units: 21 at scale 1.5 gives 14.
int Label::ResolvedFontSize() {
  RectTransform* rt = GetRectTransform();
  float scale = rt ? rt->PixelScale().y : 1.0f;
  const Layout& l = GetLayout();
  return scale > 0 ? static_cast<int>(std::lround(static_cast<float>(l.pixelSize) / scale)) : fontSize_;
}

int Label::CharacterCount() { return static_cast<int>(GetLayout().carets.size()) - 1; }

void Label::Populate(UiMesh& mesh, float alpha) {
  RectTransform* rt = GetRectTransform();
  Font* font = GetFont();
  if (!rt || !font) return;
  const Layout& layout = GetLayout();
  UiRect rect = rt->ScreenRect();
  float ox = std::round(rect.x), oy = std::round(rect.y);
  engine::Color base = DrawColor(alpha);
  const int n = static_cast<int>(layout.carets.size());
  // The band is added before the glyphs and the caret after them, so text covers the one and not
  // the other.
  if (selectionTo_ > selectionFrom_ && n > 0) {
    int from = std::clamp(selectionFrom_, 0, n - 1), to = std::clamp(selectionTo_, 0, n - 1);
    Vector2 a = layout.carets[static_cast<size_t>(from)], b = layout.carets[static_cast<size_t>(to)];
    engine::Color c = selectionColor_;
    c.a *= alpha;
    mesh.AddQuad(nullptr, {ox + a.x, oy + a.y, b.x - a.x, layout.lineHeight}, {0, 0, 1, 1}, c);
  }
  Texture* atlas = font->Atlas();
  for (const Glyph& g : layout.glyphs) {
    engine::Color c = base;
    if (g.hasColor) {
      c = g.color;
      // A run's own colour replaces the label's colour and tint, but still fades with their alpha
      // and the canvas groups'.
      c.a *= base.a;
    }
    mesh.AddQuad(atlas, {ox + g.rect.x, oy + g.rect.y, g.rect.width, g.rect.height}, g.uv, c);
  }
  if (caretVisible_ && n > 0) {
    Vector2 p = layout.carets[static_cast<size_t>(std::clamp(caretIndex_, 0, n - 1))];
    engine::Color c = caretColor_;
    c.a *= alpha;
    // The caret grows with the text, 4 pixels at size 64, but is at least 2 wide.
    float w = std::max(2.0f, std::round(layout.pixelSize / 16.0f));
    mesh.AddQuad(nullptr, {ox + p.x, oy + p.y, w, std::max(layout.lineHeight, static_cast<float>(layout.pixelSize))}, {0, 0, 1, 1}, c);
  }
}

void Label::Visit(FieldVisitor& v) {
  Graphic::Visit(v);
  v.Field("text", text_);
  std::string font = fontPath_;
  v.Field("font", font);
  v.Field("fontSize", fontSize_);
  v.Field("alignment", alignment_);
  v.Field("wrap", wrap_);
  v.Field("bestFit", bestFit_);
  v.Field("minSize", minSize_);
  v.Field("maxSize", maxSize_);
  v.Field("richText", richText_);
  v.Field("lineSpacing", lineSpacing_);
  if (!v.IsReading()) return;
  std::string error;
  // A missing font also triggers loading, so a label with an empty, unchanged path gets the
  // default here.
  if ((font != fontPath_ || !font_) && !SetFontPath(font, &error)) v.ReportError("font", error);
  // The same range SetFontSize clamps to, but a bad loaded value is reported and becomes 40.
  if (fontSize_ < 1 || fontSize_ > 512) {
    v.ReportError("fontSize", "must be from 1 to 512");
    fontSize_ = 40;
  }
  if (minSize_ < 1 || maxSize_ < 1) {
    v.ReportError(minSize_ < 1 ? "minSize" : "maxSize", "must be at least 1");
    minSize_ = std::max(1, minSize_);
    maxSize_ = std::max(1, maxSize_);
  }
  if (!(lineSpacing_ > 0) || !std::isfinite(lineSpacing_)) {
    v.ReportError("lineSpacing", "must be a positive number");
    lineSpacing_ = 1;
  }
}

}  // namespace engine
