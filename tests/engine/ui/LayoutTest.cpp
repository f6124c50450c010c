// Rect-transform layout: anchors, pivots and sizes under a canvas scaled from its reference
// resolution, at a portrait and a landscape screen; cached rects that follow changes above them.
#include "UiFixture.h"

namespace uitest {
namespace {

void ExpectRect(const UiRect& r, UiRect want, const std::string& what) {
  EXPECT_NEAR(r.x, want.x, 0.01f) << what;
  EXPECT_NEAR(r.y, want.y, 0.01f) << what;
  EXPECT_NEAR(r.width, want.width, 0.01f) << what;
  EXPECT_NEAR(r.height, want.height, 0.01f) << what;
}

using LayoutTest = UiFixture;

TEST_F(LayoutTest, AnchoredLayoutFollowsPortraitAndLandscapeScreens) {
  SceneObject& canvas = MakeCanvas("Canvas");
  // Stretched with margins left 20, bottom 30, right 40, top 50.
  auto& stretch = Make("Stretch", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {(20 - 40) / 2.0f, (30 - 50) / 2.0f}, {-60, -80})
                      .GetComponent<RectTransform>()[0];
  // Pinned to the top-right corner, 10 units in.
  auto& corner = Make("Corner", canvas, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100}).GetComponent<RectTransform>()[0];
  // A centred child of the corner, scaled twice by its transform.
  SceneObject& inner = Make("Inner", corner.Object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 20});
  inner.GetTransform().SetLocalScale({2, 2, 1});
  auto& innerRect = *inner.GetComponent<RectTransform>();

  struct Case {
    int width, height;
    float scale;
    UiRect stretch, corner, inner;
  } cases[] = {
      // Portrait at half the reference: one unit is half a pixel.
      {540, 960, 0.5f, {10, 15, 510, 920}, {435, 905, 100, 50}, {460, 920, 50, 20}},
      // Landscape 1920 x 1080: the width and height ratios cancel at match 0.5.
      {1920, 1080, 1.0f, {20, 30, 1860, 1000}, {1710, 970, 200, 100}, {1760, 1000, 100, 40}},
  };
  for (const Case& c : cases) {
    Screen::SetSize(c.width, c.height);
    std::string at = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_NEAR(canvas.GetComponent<Canvas>()->ScaleFactor(), c.scale, 1e-4f) << at;
    ExpectRect(stretch.ScreenRect(), c.stretch, "stretch at " + at);
    ExpectRect(corner.ScreenRect(), c.corner, "corner at " + at);
    ExpectRect(innerRect.ScreenRect(), c.inner, "scaled inner at " + at);
  }
  // The rect in units keeps the designed size whatever the screen.
  EXPECT_NEAR(corner.Rect().width, 200, 0.01f);
  EXPECT_NEAR(corner.Rect().x, -200, 0.01f);
}

TEST_F(LayoutTest, MatchPicksWidthOrHeight) {
  SceneObject& canvas = MakeCanvas("Canvas");
  Canvas& c = *canvas.GetComponent<Canvas>();
  Screen::SetSize(1080, 960);  // full reference width, half its height
  c.SetMatchWidthOrHeight(0);
  EXPECT_FLOAT_EQ(c.ScaleFactor(), 1.0f);
  c.SetMatchWidthOrHeight(1);
  EXPECT_FLOAT_EQ(c.ScaleFactor(), 0.5f);
}

TEST_F(LayoutTest, CachedRectsFollowChangesAboveThem) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& panel = Box("Panel", canvas, {540, 960}, {400, 400});
  SceneObject& child = Make("Child", panel, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {20, 20});
  auto& childRect = *child.GetComponent<RectTransform>();
  UiRect before = childRect.ScreenRect();
  uint64_t stamp = childRect.LayoutStamp();
  EXPECT_EQ(childRect.LayoutStamp(), stamp) << "nothing changed: the cached rect stands";

  panel.GetComponent<RectTransform>()->SetAnchoredPosition({640, 960});
  EXPECT_NE(childRect.LayoutStamp(), stamp);
  EXPECT_NEAR(childRect.ScreenRect().x, before.x + 50, 0.01f) << "100 units at half scale";

  stamp = childRect.LayoutStamp();
  Screen::SetSize(1080, 1920);
  EXPECT_NE(childRect.LayoutStamp(), stamp) << "a new screen size reaches every rect";
  EXPECT_NEAR(childRect.ScreenRect().width, 20, 0.01f);

  // Reparenting under another rect moves it too.
  SceneObject& other = Box("Other", canvas, {100, 100}, {100, 100});
  child.GetTransform().SetParent(&other.GetTransform(), false);
  EXPECT_NEAR(childRect.ScreenRect().x, 50 + 10, 0.01f);
}

TEST_F(LayoutTest, NonFiniteValuesFromCodeAreIgnored) {
  SceneObject& canvas = MakeCanvas("Canvas");
  auto& rt = *Box("Box", canvas, {100, 100}, {50, 50}).GetComponent<RectTransform>();
  rt.SetAnchoredPosition({std::nanf(""), 3});
  rt.SetSizeDelta({1, INFINITY});
  EXPECT_EQ(rt.AnchoredPosition(), Vector2(100, 100));
  EXPECT_EQ(rt.SizeDelta(), Vector2(50, 50));
}

}  // namespace
}  // namespace uitest
