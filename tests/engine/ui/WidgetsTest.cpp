// Text and its fields: rich-text tags, input fields filtering what is typed, toggles in groups, and
// the errors that bad interface data gives through the data loader.
#include <algorithm>

#include "UiFixture.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Font.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/render/Texture.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/Toggle.h"

namespace uitest {
namespace {

// A run is its text, whether a tag coloured it, and the colour. A closing tag goes back to the
// enclosing colour, so z is teal again after the red y. Tags that name no readable colour stay in
// the text as typed, and a tag with nothing after it adds no empty run.
TEST(RichTextTest, ColourTagsSplitRunsAndOtherTagsStayText) {
  // The hex byte 80 is 128, hence 128 / 255 for teal's green and blue.
  const Color red{1, 0, 0, 1}, teal{0, 128 / 255.0f, 128 / 255.0f, 1};
  struct Case {
    const char* text;
    std::vector<TextRun> want;
  } cases[] = {
      {"plain", {{"plain", false, {}}}},
      {"a <color=red>b</color> c", {{"a ", false, {}}, {"b", true, red}, {" c", false, {}}}},
      {"<color=#008080>x<color=red>y</color>z</color>", {{"x", true, teal}, {"y", true, red}, {"z", true, teal}}},
      {"<color=#008080ff>open to the end", {{"open to the end", true, teal}}},
      {"<b>bold</b>", {{"<b>bold</b>", false, {}}}},
      {"<color=nope>x</color>", {{"<color=nope>x</color>", false, {}}}},
      {"<color=#12345>x", {{"<color=#12345>x", false, {}}}},
      {"a < b > c", {{"a < b > c", false, {}}}},
      {"2 < 3 <color=red>", {{"2 < 3 ", false, {}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.text), c.want) << c.text;
}

using WidgetsTest = UiFixture;

// First the filter alone, by calling Type on an unfocused field; then the whole path from a tap
// and key events through world frames to the field, its label and its two events.
TEST_F(WidgetsTest, NumberFieldsRejectWhatTheirContentTypeDoesNotAllow) {
  SceneObject& canvas = MakeCanvas("Canvas");
  // The fixture's screen is half the reference, so this box covers pixels 120 to 420 across and
  // 455 to 505 up. The taps below use those pixels: (270, 480) is its centre and x 120 its left
  // edge.
  SceneObject& box = Box("Field", canvas, {540, 960}, {600, 100});
  box.AddComponent<Image>();
  SceneObject& textObject = Make("Text", box, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto& label = textObject.AddComponent<Label>();
  auto& field = box.AddComponent<InputField>();
  field.SetTextComponent(&label);
  std::vector<std::string> changes, ends;
  field.onValueChanged.AddListener([&](std::string s) { changes.push_back(s); });
  field.onEndEdit.AddListener([&](std::string s) { ends.push_back(s); });

  // A limit of 0 means no limit. Characters are judged against what was already accepted: in
  // "-4-2" the second minus is no longer in front and is dropped, and in "1.2.3x" the second point
  // and the x go, leaving 1.23.
  struct Case {
    ContentType type;
    int limit;
    const char* typed;
    const char* want;
  } cases[] = {
      {ContentType::IntegerNumber, 0, "12a3", "123"},     {ContentType::IntegerNumber, 0, "-4-2", "-42"},
      {ContentType::IntegerNumber, 0, "abc", ""},         {ContentType::DecimalNumber, 0, "1.2.3x", "1.23"},
      {ContentType::Standard, 0, "Héllo 1", "Héllo 1"},   {ContentType::Standard, 3, "abcdef", "abc"},
  };
  for (const Case& c : cases) {
    // Every case must start empty, since text left by the case before would count towards the
    // limit and decide whether a minus or a point may still be typed.
    field.SetTextWithoutNotify("");
    field.SetContentType(c.type);
    field.SetCharacterLimit(c.limit);
    field.Type(c.typed);
    EXPECT_EQ(field.Text(), c.want) << c.typed;
  }
  EXPECT_EQ(label.Text(), "abc") << "the label shows the field's text";

  // Through the pointer and keys: a tap focuses and selects all, keys type over it, Return ends.
  field.SetContentType(ContentType::IntegerNumber);
  // Lifts the limit of 3 that the last case left on the field.
  field.SetCharacterLimit(0);
  field.SetTextWithoutNotify("7");
  // Drops whatever the cases above recorded, so the list checked later holds the key presses
  // alone. The ends list is deliberately not cleared.
  changes.clear();
  Tap({270, 480});
  ASSERT_TRUE(field.IsFocused());
  EXPECT_TRUE(input.TextInputWanted()) << "a focused field asks for the on-screen keyboard";
  // Presses the keys in one frame and releases them in the next, so the same key can be pressed
  // afresh later. As in the fixture's Frame, events go between BeginFrame and EndEvents, and
  // world.Frame comes after so that components see them.
  auto keys = [&](std::initializer_list<Key> down) {
    input.BeginFrame();
    for (Key k : down) input.KeyEvent(k, true);
    input.EndEvents(1.0f / 60);
    world.Frame(1.0f / 60);
    input.BeginFrame();
    for (Key k : down) input.KeyEvent(k, false);
    input.EndEvents(1.0f / 60);
    world.Frame(1.0f / 60);
  };
  keys({Key::Q});
  EXPECT_EQ(field.Text(), "7") << "a letter neither types nor replaces the selection";
  // The 4 replaces the selected 7 instead of following it; then come 42, 4 after the backspace,
  // and 45.
  keys({Key::Alpha4});
  keys({Key::Alpha2});
  keys({Key::Backspace});
  keys({Key::Alpha5});
  EXPECT_EQ(field.Text(), "45");
  // One entry for each accepted key, the backspace included. The refused Q must leave no entry.
  EXPECT_EQ(changes, (std::vector<std::string>{"4", "42", "4", "45"}));
  // A second tap places the caret: at the far left, typing goes in front.
  Tap({120, 480});
  EXPECT_EQ(field.CaretPosition(), 0);
  keys({Key::Alpha1});
  EXPECT_EQ(field.Text(), "145");
  keys({Key::Return});
  EXPECT_FALSE(field.IsFocused());
  EXPECT_FALSE(input.TextInputWanted()) << "ending the edit puts the keyboard away";
  // Nothing has emptied this list since the test began, so the single entry also shows that
  // neither the typing in the cases nor the second tap ended an edit.
  EXPECT_EQ(ends, (std::vector<std::string>{"145"}));
  keys({Key::Alpha9});
  EXPECT_EQ(field.Text(), "145") << "an unfocused field ignores keys";
}

// Taps go through the pointer, so the group's rule is checked on the path a player uses: turning
// one toggle on turns the others off, and the last one on can only be turned off once the group
// allows it.
TEST_F(WidgetsTest, AToggleGroupKeepsOneOn) {
  SceneObject& canvas = MakeCanvas("Canvas");
  auto& group = canvas.AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  for (int i = 0; i < 3; ++i) {
    // Centres at 200, 500 and 800 units are pixels 100, 250 and 400 on the half-size screen, each
    // box 100 pixels wide. Taps at x 100 and 250 therefore hit the first and second toggles.
    SceneObject& o = Box("T" + std::to_string(i), canvas, {200.0f + 300 * i, 960}, {200, 200});
    o.AddComponent<Image>();
    SceneObject& check = Box("Check", o, {100, 100}, {100, 100});
    auto& checkImage = check.AddComponent<Image>();
    auto& t = o.AddComponent<Toggle>();
    t.SetCheckGraphic(&checkImage);
    t.SetGroup(&group);
    toggles.push_back(&t);
  }
  // One digit for each toggle in creation order, so "010" means only the middle one is on.
  auto on = [&] {
    std::string s;
    for (Toggle* t : toggles) s += t->IsOn() ? '1' : '0';
    return s;
  };
  Tap({100, 480});
  EXPECT_EQ(on(), "100");
  Tap({250, 480});
  EXPECT_EQ(on(), "010");
  EXPECT_FALSE(toggles[0]->CheckGraphic()->Enabled()) << "the check mark follows the value";
  Tap({250, 480});
  EXPECT_EQ(on(), "010") << "the one toggle on stays on";
  group.SetAllowSwitchOff(true);
  // The same tap that changed nothing before now turns the toggle off and leaves the group with
  // none on.
  Tap({250, 480});
  EXPECT_EQ(on(), "000");
}

// Each setter is followed by a new GetLayout call, which must reflect the change. Settings carry
// over from step to step, so the order of the steps matters.
TEST_F(WidgetsTest, LabelsWrapAlignAndShrinkToFit) {
  SceneObject& canvas = MakeCanvas("Canvas");
  Screen::SetSize(1080, 1920);  // one unit is one pixel
  SceneObject& o = Box("Label", canvas, {540, 960}, {300, 200});
  auto& label = o.AddComponent<Label>();
  label.SetFontSize(40);
  label.SetText("one two three four");
  ASSERT_GT(label.GetLayout().glyphs.size(), 0u) << "DejaVu Sans renders";
  EXPECT_GE(label.GetLayout().lineCount, 2) << "wrapped at a space";
  label.SetWrap(false);
  EXPECT_EQ(label.GetLayout().lineCount, 1);
  EXPECT_GT(label.GetLayout().width, 300) << "without wrapping the line runs past the box";
  label.SetBestFit(true);
  label.SetMinSize(10);
  label.SetMaxSize(80);
  // At size 40 the unwrapped line was wider than 300, so the fit has to come out below 40 even
  // though sizes up to 80 are allowed.
  int fitted = label.ResolvedFontSize();
  EXPECT_LT(fitted, 40);
  EXPECT_LE(label.GetLayout().width, 300.5f);
  // Right alignment puts the line's end at the box's right edge.
  label.SetBestFit(false);
  label.SetFontSize(20);
  label.SetAlignment(TextAnchor::MiddleRight);
  const auto& layout = label.GetLayout();
  float right = 0;
  // Glyph rects are measured from the box's own left edge, not the screen's: the box spans 390 to
  // 690 on screen, yet its right edge here is 300.
  for (auto& g : layout.glyphs) right = std::max(right, g.rect.XMax());
  EXPECT_NEAR(right, 300, 4);
}

// The cached layout is kept while nothing it depends on changes, and made again (in the arrays it
// already has) when the text, the font or the box does: it must then match a fresh label's exactly.
TEST_F(WidgetsTest, ALabelsCachedLayoutFollowsItsTextFontAndBox) {
  SceneObject& canvas = MakeCanvas("Canvas");
  Screen::SetSize(1080, 1920);
  SceneObject& o = Box("Label", canvas, {540, 960}, {300, 200});
  auto& label = o.AddComponent<Label>();
  label.SetFontSize(40);
  // Builds a second label with the same box and settings, which has no earlier layout to reuse,
  // and compares the two. Wrapping and alignment are not copied, so a new step that changes them
  // must copy them here too.
  auto sameAsFresh = [&](const char* step) {
    SceneObject& f = Box(std::string("Fresh ") + step, canvas, {540, 960}, o.GetComponent<RectTransform>()->SizeDelta());
    auto& fresh = f.AddComponent<Label>();
    fresh.SetText(label.Text());
    fresh.SetFontSize(label.FontSize());
    fresh.SetBestFit(label.BestFit());
    fresh.SetMinSize(label.MinSize());
    fresh.SetMaxSize(label.MaxSize());
    const Label::Layout& want = fresh.GetLayout();
    const Label::Layout& got = label.GetLayout();
    EXPECT_EQ(got.pixelSize, want.pixelSize) << step;
    EXPECT_EQ(got.lineCount, want.lineCount) << step;
    EXPECT_EQ(got.carets, want.carets) << step;
    // The sizes must agree before the loop below indexes both arrays. A failed ASSERT leaves only
    // this lambda, and the test goes on with its next step.
    ASSERT_EQ(got.glyphs.size(), want.glyphs.size()) << step;
    for (size_t i = 0; i < want.glyphs.size(); ++i) EXPECT_EQ(got.glyphs[i].rect, want.glyphs[i].rect) << step << " glyph " << i;
  };
  label.SetText("WWWWWWWW WWWWWWWW");
  const Label::Layout* first = &label.GetLayout();
  // Seventeen characters give 16 glyphs, because the space draws none.
  EXPECT_EQ(first->glyphs.size(), 16u);
  EXPECT_EQ(&label.GetLayout(), first) << "asked again unchanged, the same layout";
  // Same length, other letters: a key without the text would keep the old layout.
  label.SetText("iiiiiiii iiiiiiii");
  sameAsFresh("same length");
  label.SetText("ab");
  EXPECT_EQ(label.GetLayout().glyphs.size(), 2u) << "nothing left over from the longer text";
  sameAsFresh("shorter");
  label.SetText("one two three four five");
  label.SetFontSize(24);
  sameAsFresh("font size");
  label.SetBestFit(true);
  label.SetMinSize(10);
  label.SetMaxSize(60);
  // A pulsing button: the box changes every frame, and best fit tries sizes each time.
  for (float width : {300.0f, 180.0f, 420.0f, 180.0f}) {
    // The width 180 comes twice, after 300 and after 420, so a fit or a glyph kept from the wider
    // box would show as a difference from the fresh label.
    o.GetComponent<RectTransform>()->SetSizeDelta({width, 120});
    sameAsFresh(("best fit at " + std::to_string(width)).c_str());
  }
}

// Bad interface data, loaded as a scene: one message naming the file, the field and the reason.
TEST_F(WidgetsTest, BadDataIsReportedWithTheFileAndTheField) {
  // The root does not exist, so the project and the scene can come only from the memory files set
  // here.
  AssetDatabase database("/nonexistent-asset-root");
  logging::SetConsoleEnabled(false);
  database.SetMemoryFile("project.json", R"({"layers": ["Default"], "firstScene": "A"})");
  std::vector<DataError> projectErrors;
  ASSERT_TRUE(database.LoadProject(projectErrors));
  SceneManager scenes(world, database);
  // The field and the reason are pieces of text looked for inside the message, so its remaining
  // wording may change freely.
  struct Case {
    const char* component;
    const char* field;
    const char* reason;
  } cases[] = {
      {R"({"type": "RectTransform", "anchoredPosition": ["NaN", 0]})", "anchoredPosition", "finite"},
      {R"({"type": "RectTransform", "sizeDelta": [10, "Infinity"]})", "sizeDelta", "finite"},
      {R"({"type": "Image", "sprite": "ui/NoSuchSprite"})", "sprite", "ui/NoSuchSprite"},
      {R"({"type": "RawImage", "texture": "textures/Missing"})", "texture", "textures/Missing"},
      {R"({"type": "Label", "font": "/nonexistent/Font.ttf"})", "font", "/nonexistent/Font.ttf: cannot open the font file"},
  };
  for (const Case& c : cases) {
    // Wraps the component in a scene with one object. Each case writes to the same path, replacing
    // the scene of the case before.
    database.SetMemoryFile("scenes/Bad.json", std::string(R"({"objects": [{"name": "Bad", "components": [)") + c.component + "]}]}");
    std::vector<DataError> errors;
    EXPECT_FALSE(scenes.LoadScene("Bad", &errors)) << c.component;
    ASSERT_EQ(errors.size(), 1u) << c.component;
    const std::string message = errors[0].Message();
    EXPECT_NE(message.find("scenes/Bad.json"), std::string::npos) << message;
    EXPECT_NE(message.find(c.field), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
  // The console switch outlives this test, so it is turned back on for those that run after it.
  logging::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// The quads an image adds: filled bars, nine-sliced panels, kept aspect, native size.
TEST_F(WidgetsTest, ImagesFillSliceAndKeepTheirAspect) {
  SceneObject& canvas = MakeCanvas("Canvas");
  Screen::SetSize(1080, 1920);  // one unit is one pixel
  SceneObject& o = Box("Bar", canvas, {500, 500}, {400, 100});  // x 300..700, y 450..550
  auto& image = o.AddComponent<Image>();
  auto quads = [&] {
    UiMesh mesh;
    image.Populate(mesh, 1);
    std::vector<UiRect> rects;
    for (size_t q = 0; q < mesh.QuadCount(); ++q) {
      // A quad has four vertices, and the first and third are opposite corners, so their
      // difference gives its width and height.
      const UiVertex& a = mesh.Vertices()[q * 4];
      const UiVertex& c = mesh.Vertices()[q * 4 + 2];
      rects.push_back({a.x, a.y, c.x - a.x, c.y - a.y});
    }
    return rects;
  };
  image.SetType(ImageType::Filled);
  image.SetFillAmount(0.25f);
  EXPECT_EQ(quads(), (std::vector<UiRect>{{300, 450, 100, 100}})) << "a quarter from the left";
  image.SetFillOrigin(1);
  EXPECT_EQ(quads(), (std::vector<UiRect>{{600, 450, 100, 100}})) << "a quarter from the right";
  // The origin of 1 carries over from the horizontal bar, where it meant the right, and now means
  // the top: half of 100 is 50, from y 500 up to 550.
  image.SetFillMethod(FillMethod::Vertical);
  image.SetFillAmount(0.5f);
  EXPECT_EQ(quads(), (std::vector<UiRect>{{300, 500, 400, 50}})) << "half from the top";
  // An amount out of range is brought back to the nearest end when it is set, here 1.
  image.SetFillAmount(7);
  EXPECT_FLOAT_EQ(image.FillAmount(), 1);

  ASSERT_TRUE(image.SetSprite("ui/Rounded"));  // 96 x 96 pixels
  image.SetType(ImageType::Sliced);
  image.SetBorder({32, 32, 32, 32});
  auto sliced = quads();
  // Three rows of three, from the lower left, so index 4 is the middle: 400 - 64 = 336 wide and
  // 100 - 64 = 36 high, starting 32 in from each side.
  ASSERT_EQ(sliced.size(), 9u);
  EXPECT_EQ(sliced[0], (UiRect{300, 450, 32, 32})) << "corners keep their size";
  EXPECT_EQ(sliced[4], (UiRect{332, 482, 336, 36})) << "the middle stretches";
  image.SetPixelsPerUnit(0.25f);  // borders of 128 units cannot fit 100: both shrink to share it
  // Bottom and top borders ask for 256 units together but have 100, so each gets half of it.
  EXPECT_NEAR(quads()[0].height, 50, 1e-3f);

  image.SetType(ImageType::Simple);
  image.SetPreserveAspect(true);
  EXPECT_EQ(quads(), (std::vector<UiRect>{{450, 450, 100, 100}})) << "a square sprite in a wide box, centred";
  image.SetPixelsPerUnit(2);
  // The sprite's 96 pixels at 2 pixels to a unit make 48 units, written into the rect's size.
  image.SetNativeSize();
  EXPECT_EQ(o.GetComponent<RectTransform>()->SizeDelta(), Vector2(48, 48));
  // A name that is not found returns false and leaves the sprite set before it in place.
  EXPECT_FALSE(image.SetSprite("ui/Nothing"));
  EXPECT_EQ(image.Sprite(), "ui/Rounded");
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// Text at many large sizes overflows the shared atlas: it is cleared and labels lay out again, so
// every glyph a label draws still points at its own pixels.
TEST_F(WidgetsTest, AFullAtlasStartsAgainWithoutStaleGlyphs) {
  SceneObject& canvas = MakeCanvas("Canvas");
  Screen::SetSize(1080, 1920);
  SceneObject& o = Box("Big", canvas, {540, 960}, {4000, 400});
  auto& label = o.AddComponent<Label>();
  label.SetWrap(false);
  label.SetText("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // The atlas is shared by everything that draws, and earlier tests may have used it, so the test
  // watches for a change in the generation instead of expecting a certain number.
  uint32_t generation = UiAtlas::Instance().Generation();
  const Label::Layout* overflowing = nullptr;
  // Each new size needs its own 26 glyph images. The loop stops at the first size that changes the
  // generation, so the pointer is left on the layout made by that call.
  for (int size = 120; size <= 240 && UiAtlas::Instance().Generation() == generation; size += 20) {
    label.SetFontSize(size);
    overflowing = &label.GetLayout();
  }
  ASSERT_NE(UiAtlas::Instance().Generation(), generation) << "the atlas filled up";
  // The layout handed out by the very call that filled the atlas.
  const Label::Layout& layout = *overflowing;
  ASSERT_EQ(layout.glyphs.size(), 26u);
  std::shared_ptr<Font> font = Font::Default();
  for (size_t i = 0; i < 26; ++i)
    EXPECT_EQ(layout.glyphs[i].uv, font->GetGlyph(U'A' + static_cast<char32_t>(i), layout.pixelSize).uv)
        << "glyph " << static_cast<char>('A' + i) << " points where the atlas holds it now";
  const Texture2D& atlas = *UiAtlas::Instance().Texture();
  // The built-in shapes survive the clear.
  Vector4 circle;
  ASSERT_TRUE(UiAtlas::Instance().FindBuiltin("ui/Circle", circle));
  // The four values are a rect in atlas pixels: x, y, width and height. Adding half the size
  // reaches the circle's middle, which must be fully opaque.
  EXPECT_EQ(atlas.GetPixel(static_cast<int>(circle.x + circle.z / 2), static_cast<int>(circle.y + circle.w / 2)).a, 255);
}

}  // namespace
}  // namespace uitest
