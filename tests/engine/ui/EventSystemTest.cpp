// The event system over real canvases: which target a point hits (sort order, hierarchy, canvas
// groups), clicks against drags, pointer capture, sliders and joysticks driven by drags, multi-touch.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"

namespace uitest {
namespace {

// Records the calls an object receives.
struct Recorder : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler, IBeginDragHandler,
                  IDragHandler, IEndDragHandler, IPointerEnterHandler, IPointerExitHandler {
  // Call names in the order they arrived, whichever handler recorded them. One test counts single
  // names, another compares the whole sequence, so a swapped or doubled callback shows up.
  std::vector<std::string> calls;
  void OnPointerDown(PointerEventData&) override { calls.push_back("down"); }
  void OnPointerUp(PointerEventData&) override { calls.push_back("up"); }
  void OnPointerClick(PointerEventData&) override { calls.push_back("click"); }
  void OnBeginDrag(PointerEventData&) override { calls.push_back("begin"); }
  void OnDrag(PointerEventData&) override { calls.push_back("drag"); }
  void OnEndDrag(PointerEventData&) override { calls.push_back("end"); }
  void OnPointerEnter(PointerEventData&) override { calls.push_back("enter"); }
  void OnPointerExit(PointerEventData&) override { calls.push_back("exit"); }
};

class EventSystemTest : public UiFixture {
 protected:
  // Screen pixels of a point in reference units (the canvas scale is 0.5 at 540 x 960).
  static Vector2 Px(float x, float y) { return {x * 0.5f, y * 0.5f}; }
  // Takes screen pixels, not reference units, so callers convert with Px or pass pixels directly.
  // A null result from Raycast becomes "-", which lets a miss be compared like a name. The event
  // system itself is used without a check and must exist by then.
  std::string HitName(Vector2 p) {
    Graphic* g = EventSystem::Of(world)->Raycast(p);
    return g ? g->Object().Name() : "-";
  }
};

TEST_F(EventSystemTest, HitsFollowCanvasOrderThenHierarchyAndSkipWhatDoesNotCatch) {
  SceneObject& low = MakeCanvas("Low", 0);
  SceneObject& high = MakeCanvas("High", 5);
  // The backdrop fills the whole 1080 x 1920 reference area, so an on-screen point that nothing
  // above it catches reports "LowBack" and not a miss.
  Box("LowBack", low, {540, 960}, {1080, 1920}).AddComponent<Image>();
  Box("LowFirst", low, {300, 300}, {200, 200}).AddComponent<Image>();
  // LowFirst spans x 200 to 400 and this box 250 to 450. The point at 220 lies in the first alone,
  // while 320 lies in both and shows which sibling wins.
  Box("LowSecond", low, {350, 300}, {200, 200}).AddComponent<Image>();  // later sibling: on top
  Box("HighBox", high, {800, 300}, {200, 200}).AddComponent<RaycastArea>();
  // This box and the hidden one below sit over the low canvas's backdrop. If either still caught
  // touches, its point would report its own name in place of "LowBack".
  Box("HighNoCatch", high, {300, 1500}, {200, 200}).AddComponent<Image>().SetRaycastTarget(false);
  SceneObject& hidden = Box("HighHidden", high, {800, 1500}, {200, 200});
  hidden.AddComponent<Image>();
  hidden.SetActive(false);

  // Points are built in reference units and stored as pixels: Px(220, 300) is (110, 150). Px(-10,
  // 10) gives x = -5, left of the screen and of the backdrop, so nothing is hit.
  struct Case {
    Vector2 at;
    const char* want;
  } cases[] = {
      {Px(220, 300), "LowFirst"},  {Px(320, 300), "LowSecond"}, {Px(800, 300), "HighBox"},
      {Px(300, 1500), "LowBack"},  {Px(800, 1500), "LowBack"},  {Px(-10, 10), "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(HitName(c.at), c.want) << c.at.x << ", " << c.at.y;

  // A higher canvas drawn below another by a lower sort order loses.
  high.GetComponent<Canvas>()->SetSortOrder(-1);
  // This box spans x 750 to 850, inside HighBox's 700 to 900. The point at 800 therefore tests the
  // new box, and the point at 880, still inside HighBox, tests the backdrop alone.
  Box("LowOverHigh", low, {800, 300}, {100, 100}).AddComponent<Image>();
  EXPECT_EQ(HitName(Px(800, 300)), "LowOverHigh");
  EXPECT_EQ(HitName(Px(880, 300)), "LowBack") << "the low canvas's backdrop now covers the high canvas";
}

// Two buttons lie on the same spot, the upper one inside a canvas group. Separate click counters
// tell whether a tap was caught above, passed through, or was swallowed without a click.
TEST_F(EventSystemTest, CanvasGroupsBlockOrPassTouchesAndSwitchControlsOff) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& under = Box("Under", canvas, {540, 960}, {400, 400});
  under.AddComponent<Image>();
  auto& pressed = under.AddComponent<Button>();
  int clicks = 0;
  pressed.onClick.AddListener([&] { ++clicks; });
  SceneObject& panel = Box("Panel", canvas, {540, 960}, {600, 600});
  auto& group = panel.AddComponent<CanvasGroup>();
  // The position counts from the panel's lower left, so (300, 300) with size 600 covers the panel
  // exactly. On the canvas that is x 240 to 840, which hides Under's 340 to 740 completely.
  SceneObject& cover = Box("Cover", panel, {300, 300}, {600, 600});
  cover.AddComponent<Image>();
  int coverClicks = 0;
  cover.AddComponent<Button>().onClick.AddListener([&] { ++coverClicks; });

  Vector2 middle = Px(540, 960);
  EXPECT_EQ(HitName(middle), "Cover");
  Tap(middle);
  EXPECT_EQ(coverClicks, 1);

  group.SetBlocksRaycasts(false);
  EXPECT_EQ(HitName(middle), "Under") << "a group that does not block lets touches through";
  Tap(middle);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(coverClicks, 1);

  // Blocking comes back before interaction goes off, so the two switches are tested apart. The
  // lower button's count staying at 1 proves that the touch did not fall through to it.
  group.SetBlocksRaycasts(true);
  group.SetInteractable(false);
  Tap(middle);
  EXPECT_EQ(coverClicks, 1) << "a non-interactable group still catches the touch but its buttons do not click";
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(cover.GetComponent<Button>()->State(), SelectionState::Disabled);
}

// The item carries the button and its ancestor, the view, carries the scroll rect and the
// recorder. The same press can thus end as a click on the child or be taken over as a drag by the
// parent.
TEST_F(EventSystemTest, ATapClicksADragScrollsAndTheDragOwnerKeepsThePointer) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& view = Box("View", canvas, {540, 960}, {600, 600});
  view.AddComponent<Image>();
  auto& scroll = view.AddComponent<ScrollRect>();
  auto& recorder = view.AddComponent<Recorder>();
  // Anchored to the view's top edge with its pivot there, the content is as wide as the view and
  // 2000 units tall against 600, which leaves room to scroll. A growing anchored y moves it up.
  SceneObject& content = Make("Content", view, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 2000});
  scroll.SetContent(content.GetComponent<RectTransform>());
  // Without inertia the content does not coast after the release, so the distance checked further
  // down comes from the drag alone.
  scroll.SetInertia(false);
  SceneObject& item = Make("Item", content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200});
  item.AddComponent<Image>();
  auto& button = item.AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });

  // The view spans y 660 to 1260 units and the item takes its top 200, from 1060 to 1260. A point
  // at 1200 is therefore on the item, and pressing it also lies within the view.
  Vector2 onItem = Px(540, 1200);
  Tap(onItem);
  EXPECT_EQ(clicks, 1);
  auto count = [&](const char* call) { return std::ranges::count(recorder.calls, std::string(call)); };
  EXPECT_EQ(count("begin"), 0) << "a tap never starts a drag";

  // Below the drag threshold (10 px) the press stays a click.
  Drag(onItem, onItem + Vector2(0, 6));
  // Drag splits the 6 px into four moves of 1.5 px. Their sum stays under the threshold, so the
  // release counts as the second click after the tap.
  EXPECT_EQ(clicks, 2);

  // Past it the list takes the pointer: no click, the content follows, the button lets go.
  recorder.calls.clear();
  float before = content.GetComponent<RectTransform>()->AnchoredPosition().y;
  Drag(onItem, onItem + Vector2(0, 60));
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(count("begin"), 1);
  // The 60 px come as four moves of 15 px. The first already passes the threshold, and the frame
  // that begins the drag delivers a drag call too, so four moves give four calls and not three.
  EXPECT_EQ(count("drag"), 4);
  EXPECT_EQ(count("end"), 1);
  // The content follows the whole move, the step that crossed the threshold included: 60 px = 120 units.
  EXPECT_NEAR(content.GetComponent<RectTransform>()->AnchoredPosition().y, before + 120, 0.5f);
  EXPECT_EQ(button.State(), SelectionState::Normal);

  // The pointer stays with what it pressed even when it leaves it; the up goes there too.
  SceneObject& pad = Box("Pad", canvas, {200, 200}, {100, 100});
  pad.AddComponent<Image>();
  auto& padRecorder = pad.AddComponent<Recorder>();
  Drag(Px(200, 200), Px(900, 1800));
  // The pad covers 75 to 125 px on both axes, and the first of the four moves goes from (100, 100)
  // to (187.5, 300). That one move leaves the pad and passes the threshold, so "exit" comes before
  // "begin". At the release, "up" comes before "end".
  EXPECT_EQ(padRecorder.calls, (std::vector<std::string>{"enter", "down", "exit", "begin", "drag", "drag", "drag", "drag",
                                                          "up", "end"}))
      << "no click: the pointer went up elsewhere";
}

TEST_F(EventSystemTest, ASliderTakesItsValueFromThePointer) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& s = Box("Slider", canvas, {540, 960}, {800, 100});
  s.AddComponent<RaycastArea>();
  // The fill has no width of its own: it stretches between its anchors, and the slider moves the
  // right one. The handle keeps its 60 units and is carried by its anchors, which is why the
  // checks below read anchors and not sizes.
  SceneObject& fill = Make("Fill", s, {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0});
  SceneObject& handle = Make("Handle", s, {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 60});
  auto& slider = s.AddComponent<Slider>();
  slider.SetFillRect(fill.GetComponent<RectTransform>());
  slider.SetHandleRect(handle.GetComponent<RectTransform>());
  slider.SetMaxValue(10);
  slider.SetWholeNumbers(true);
  std::vector<float> seen;
  slider.onValueChanged.AddListener([&](float v) { seen.push_back(v); });

  // The track runs from x = 140 to 940 units.
  Frame("down", Px(140 + 800 * 0.27f, 960));
  // The press is 0.27 of the way along the track, which is 2.7 of 10 and rounds to 3.
  EXPECT_EQ(slider.Value(), 3) << "a press sets the value at once, rounded to a whole number";
  Frame("move", Px(140 + 800 * 0.8f, 960));
  EXPECT_EQ(slider.Value(), 8) << "a slider follows the finger without waiting for the drag threshold";
  Frame("move", Px(1070, 960));
  Frame("up", Px(1070, 960));
  EXPECT_EQ(slider.Value(), 10) << "past the end is the maximum";
  // One entry per change of value: the release at the same place as the last move adds no second
  // 10.
  EXPECT_EQ(seen, (std::vector<float>{3, 8, 10}));
  EXPECT_FLOAT_EQ(fill.GetComponent<RectTransform>()->AnchorMax().x, 1);
  EXPECT_FLOAT_EQ(handle.GetComponent<RectTransform>()->AnchorMin().x, 1);

  slider.SetDirection(SliderDirection::RightToLeft);
  // A quarter from the left leaves 0.75 measured from the right, so 7.5 of 10, which rounds to 8.
  // Going from 10 to 8 is the fourth notification, and the silent set to 2 must not add a fifth.
  Tap(Px(140 + 800 * 0.25f, 960));
  EXPECT_EQ(slider.Value(), 8) << "right to left: a quarter from the left is three quarters";
  slider.SetValueWithoutNotify(2);
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(EventSystemTest, TwoFingersDriveTwoControlsAtOnce) {
  // The mouse is taken away so that the two fingers are the only pointers this test feeds.
  input.SetMousePresent(false);
  SceneObject& canvas = MakeCanvas("Canvas");
  auto makeSlider = [&](const char* name, float y) -> Slider& {
    SceneObject& o = Box(name, canvas, {540, y}, {800, 100});
    o.AddComponent<RaycastArea>();
    auto& s = o.AddComponent<Slider>();
    s.SetMaxValue(100);
    return s;
  };
  Slider& top = makeSlider("Top", 1500);
  Slider& bottom = makeSlider("Bottom", 500);
  // The fixture's Frame sends one mouse action per frame. This version runs a callback between
  // BeginFrame and EndEvents, so events from both fingers can fall in the same frame.
  auto frame = [&](auto&& events) {
    input.BeginFrame();
    events();
    input.EndEvents(1.0f / 60);
    world.Frame(1.0f / 60);
  };
  frame([&] {
    // Each track is 800 units long and starts at x = 140. Finger 0 presses 200 units in, a quarter
    // or 25 of 100, and finger 1 presses 600 units in, which is 75.
    input.TouchEvent(0, TouchPhase::Began, Px(140 + 200, 1500).x, Px(0, 1500).y);
    input.TouchEvent(1, TouchPhase::Began, Px(140 + 600, 500).x, Px(0, 500).y);
  });
  EXPECT_NEAR(top.Value(), 25, 0.01f);
  EXPECT_NEAR(bottom.Value(), 75, 0.01f);
  // Finger 1 goes to the middle of the track, 400 of 800 units, but at the height of the top
  // slider. Finger 0 sends no event in this frame and still holds its press, so the top value must
  // stay at 25.
  frame([&] { input.TouchEvent(1, TouchPhase::Moved, Px(140 + 400, 1500).x, Px(0, 1500).y); });
  EXPECT_NEAR(bottom.Value(), 50, 0.01f) << "finger 1 keeps dragging the slider it pressed, over the other one";
  EXPECT_NEAR(top.Value(), 25, 0.01f);
  frame([&] {
    input.TouchEvent(0, TouchPhase::Ended, Px(140 + 200, 1500).x, Px(0, 1500).y);
    input.TouchEvent(1, TouchPhase::Ended, Px(140 + 400, 1500).x, Px(0, 1500).y);
  });
  // Finger 0 lifted while over the top slider. Its pointer must be forgotten with the touch and
  // not go on counting as being over an object.
  EXPECT_FALSE(EventSystem::Of(world)->IsPointerOverObject(0));
}

TEST_F(EventSystemTest, TheJoystickReportsTheFingerOffsetAgainstItsRing) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& area = Box("Area", canvas, {540, 960}, {1000, 1000});
  area.AddComponent<RaycastArea>();
  SceneObject& ring = Box("Ring", area, {500, 500}, {400, 400});  // radius 200 units = 100 px
  SceneObject& handle = Box("Handle", ring, {200, 200}, {100, 100});
  // Box anchors to the parent's lower left. Anchoring to the ring's centre instead makes the
  // handle's anchored position its offset from that centre, so zero means at rest.
  handle.GetComponent<RectTransform>()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  handle.GetComponent<RectTransform>()->SetAnchoredPosition({0, 0});
  auto& stick = area.AddComponent<Joystick>();
  stick.SetBackground(ring.GetComponent<RectTransform>());
  stick.SetHandle(handle.GetComponent<RectTransform>());
  stick.SetDeadZone(0.2f);
  Vector2 centre{270, 480};

  // Offsets are divided by the 100 px radius, so 50 gives 0.5. (10, 10) has length 0.14, under the
  // dead zone of 0.2, and gives zero. (120, 160) is 200 px long and is cut to length 1, giving
  // (0.6, 0.8). A single-axis option drops the other component: (40, 90) becomes (0.4, 0).
  struct Case {
    AxisOptions axes;
    Vector2 offset;  // pixels from the ring centre
    Vector2 want;
  } cases[] = {
      {AxisOptions::Both, {50, 0}, {0.5f, 0}},      {AxisOptions::Both, {10, 10}, {0, 0}},  // inside the dead zone
      {AxisOptions::Both, {120, 160}, {0.6f, 0.8f}}, {AxisOptions::Horizontal, {40, 90}, {0.4f, 0}},
      {AxisOptions::Vertical, {40, -90}, {0, -0.9f}},
  };
  for (const Case& c : cases) {
    stick.SetAxisOptions(c.axes);
    // A press alone sets the direction, without any move. The release must bring both direction
    // and handle back to zero, so each case starts from rest.
    Frame("down", centre + c.offset);
    EXPECT_NEAR(stick.Direction().x, c.want.x, 1e-4f) << c.offset.x << ", " << c.offset.y;
    EXPECT_NEAR(stick.Direction().y, c.want.y, 1e-4f) << c.offset.x << ", " << c.offset.y;
    Frame("up", centre + c.offset);
    EXPECT_EQ(stick.Direction(), Vector2::Zero());
    EXPECT_EQ(handle.GetComponent<RectTransform>()->AnchoredPosition(), Vector2::Zero());
  }
  // The handle shows the input in the ring's units; a ring scaled up reaches as far on screen.
  stick.SetAxisOptions(AxisOptions::Both);
  // At scale 1.5 the radius on screen is 150 px, so 75 px is again half. The handle is a child of
  // the ring and scales with it, so its own offset is half of the unscaled 200 units, or 100.
  ring.GetTransform().SetLocalScale({1.5f, 1.5f, 1});
  Frame("down", centre + Vector2(75, 0));
  EXPECT_NEAR(stick.Direction().x, 0.5f, 1e-4f);
  EXPECT_NEAR(handle.GetComponent<RectTransform>()->AnchoredPosition().x, 100, 1e-3f);
  Frame("up", centre);

  // The ring can be placed under a finger.
  stick.PlaceBackgroundAt({100, 200});
  // The position is given in screen pixels, not in units, so the centre of the ring's screen rect
  // comes back as the same numbers. The scale still set on the ring does not shift it, as its
  // pivot is its centre.
  EXPECT_NEAR(ring.GetComponent<RectTransform>()->ScreenRect().Center().x, 100, 0.01f);
  EXPECT_NEAR(ring.GetComponent<RectTransform>()->ScreenRect().Center().y, 200, 0.01f);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// A click that closes its own screen and opens another (what a menu does) leaves a working system.
TEST_F(EventSystemTest, AClickMayReplaceTheWholeScreen) {
  SceneObject* screen = &MakeCanvas("First");
  SceneObject& b = Box("Next", *screen, {540, 960}, {400, 200});
  b.AddComponent<Image>();
  int secondClicks = 0;
  // This runs while the tap's release is still being dispatched, so the event system has to cope
  // with the pressed button and its canvas going away under it. The inner listener outlives this
  // one and touches nothing but secondClicks, which belongs to the test body.
  b.AddComponent<Button>().onClick.AddListener([&] {
    screen->SetActive(false);  // the last canvas goes while the pointer is being handled
    Destroy(*screen);
    SceneObject& next = MakeCanvas("Second");
    SceneObject& nb = Box("Again", next, {540, 960}, {400, 200});
    nb.AddComponent<Image>();
    nb.AddComponent<Button>().onClick.AddListener([&] { ++secondClicks; });
  });
  Tap({270, 480});
  Frame();
  // A fatal check, because HitName uses the event system without testing it for null.
  ASSERT_NE(EventSystem::Of(world), nullptr);
  // Both buttons sit at the same place on their screens, so the name is what tells that the new
  // one receives the touch.
  EXPECT_EQ(HitName({270, 480}), "Again");
  Tap({270, 480});
  EXPECT_EQ(secondClicks, 1);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// A list flung keeps moving and slows down; pulled past its end it springs back.
TEST_F(EventSystemTest, AScrollViewCoastsAndSpringsBack) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& view = Box("View", canvas, {540, 960}, {600, 600});  // y 660..1260 units
  view.AddComponent<Image>();
  auto& scroll = view.AddComponent<ScrollRect>();
  SceneObject& content = Make("Content", view, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 3000});
  auto& rt = *content.GetComponent<RectTransform>();
  scroll.SetContent(&rt);
  // The test adds no mask itself; the scroll rect has to provide it.
  EXPECT_NE(view.GetComponent<RectMask>(), nullptr) << "the viewport clips";

  // Fling upwards: 40 px a frame.
  Frame("down", Px(540, 800));
  for (int i = 1; i <= 4; ++i) Frame("move", Px(540, 800 + 80.0f * i));
  Frame("up", Px(540, 1120));
  // Read after the release frame, so the distance compared below is what the list covers with no
  // finger on it.
  float released = rt.AnchoredPosition().y;
  std::vector<float> steps;
  // Half a second of frames without input. Keeping the distance moved in each one allows the first
  // to be compared with the last, which must be smaller yet still above zero.
  for (int i = 0; i < 30; ++i) {
    float before = rt.AnchoredPosition().y;
    Frame();
    steps.push_back(rt.AnchoredPosition().y - before);
  }
  EXPECT_GT(rt.AnchoredPosition().y, released + 100) << "inertia carries the list on";
  EXPECT_GT(steps.front(), steps.back()) << "and it slows down";
  EXPECT_GT(steps.back(), 0);

  // Dragged down past the top: it follows less than the finger, then springs back to 0.
  scroll.StopMovement();
  // The list goes back to its top with the fling stopped, so no leftover speed can mix with the
  // pull that follows.
  rt.SetAnchoredPosition({0, 0});
  Frame("down", Px(540, 800));
  // This move is 10 units or 5 px, under the drag threshold. The next is 190 units or 95 px and
  // starts the drag.
  Frame("move", Px(540, 790));
  Frame("move", Px(540, 600));
  EXPECT_LT(rt.AnchoredPosition().y, 0);
  EXPECT_GT(rt.AnchoredPosition().y, -190) << "rubber band: less than the 190 units the finger moved";
  Frame("up", Px(540, 600));
  // 90 frames are one and a half seconds, in which the spring must bring the content to within
  // half a unit of the top.
  for (int i = 0; i < 90; ++i) Frame();
  EXPECT_NEAR(rt.AnchoredPosition().y, 0, 0.5f);
}


// A hit box that counts how often it is hit-tested.
struct CountingArea : RaycastArea {
  mutable int tests = 0;
  bool HitTest(Vector2 p) const override {
    ++tests;
    return RaycastArea::HitTest(p);
  }
};

TEST_F(EventSystemTest, AStillPointerIsNotHitTestedAgainUntilSomethingChanges) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& box = Box("Box", canvas, {540, 960}, {400, 400});
  auto& area = box.AddComponent<CountingArea>();
  auto& log = box.AddComponent<Recorder>();
  const Vector2 p = Px(540, 960);

  // A touch screen's resting pointer: nothing reads what is under it.
  Frame("move", p);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(area.tests, 0);
  Tap(p);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
  EXPECT_EQ(area.tests, 2) << "a press and a release test where they are";

  // A mouse that hovers: tested when it moves, then not while it rests over an unchanged screen.
  input.SetMousePresent(true);
  log.calls.clear();
  area.tests = 0;
  Frame("move", p + Vector2(1, 0));
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(area.tests, 1);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"enter"}));
  Tap(p + Vector2(1, 0));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"enter", "down", "up", "click"}));
  EXPECT_EQ(area.tests, 3);
  box.GetComponent<RectTransform>()->SetAnchoredPosition({540, 1500});
  Frame();
  EXPECT_EQ(log.calls.back(), "exit") << "the box moved away from under the resting mouse";
}

// What can change under a resting mouse, each checked against the hover it must produce in the very
// next frame: a graphic moved, scaled, shown, enabled, made, raised, made a target, unblocked,
// reparented or its canvas raised; the one under the pointer destroyed; the screen resized.
TEST_F(EventSystemTest, AHoveringMouseFollowsEveryChangeUnderIt) {
  input.SetMousePresent(true);
  struct Setup {
    SceneObject* canvas;
    SceneObject* other;  // a second canvas, below the first
    Ref<SceneObject> back;
    Ref<SceneObject> top;  // not under the pointer until the change
    Ref<SceneObject> made;
  };
  auto rect = [](const Ref<SceneObject>& o) { return o->GetComponent<RectTransform>(); };
  auto area = [](const Ref<SceneObject>& o) { return o->GetComponent<RaycastArea>(); };
  struct Case {
    const char* name;
    std::function<void(Setup&)> before;  // how the top box starts
    std::function<void(Setup&)> change;
    const char* nowUnder;
  } cases[] = {
      {"moved", [&](Setup& s) { rect(s.top)->SetAnchoredPosition({100, 100}); },
       [&](Setup& s) { rect(s.top)->SetAnchoredPosition({540, 960}); }, "Top"},
      {"scaled", [](Setup& s) { s.top->GetTransform().SetLocalScale({0, 0, 1}); },
       [](Setup& s) { s.top->GetTransform().SetLocalScale({1, 1, 1}); }, "Top"},
      {"shown", [](Setup& s) { s.top->SetActive(false); }, [](Setup& s) { s.top->SetActive(true); }, "Top"},
      {"enabled", [&](Setup& s) { area(s.top)->SetEnabled(false); }, [&](Setup& s) { area(s.top)->SetEnabled(true); },
       "Top"},
      {"made", [](Setup& s) { Destroy(*s.top); },
       [](Setup& s) {
         SceneObject& o = s.canvas->GetWorld().CreateObject("Made", &s.canvas->GetTransform());
         auto& rt = o.AddComponent<RectTransform>();
         rt.SetAnchors({0, 0}, {0, 0});
         rt.SetAnchoredPosition({540, 960});
         rt.SetSizeDelta({200, 200});
         o.AddComponent<RaycastArea>();
         o.AddComponent<Recorder>();
         s.made.Reset(&o);
       },
       "Made"},
      {"raised", [](Setup& s) { s.top->GetTransform().SetSiblingIndex(0); },
       [](Setup& s) { s.top->GetTransform().SetAsLastSibling(); }, "Top"},
      {"a target", [&](Setup& s) { area(s.top)->SetRaycastTarget(false); },
       [&](Setup& s) { area(s.top)->SetRaycastTarget(true); }, "Top"},
      {"unblocked", [](Setup& s) { s.top->AddComponent<CanvasGroup>().SetBlocksRaycasts(false); },
       [](Setup& s) { s.top->GetComponent<CanvasGroup>()->SetBlocksRaycasts(true); }, "Top"},
      {"reparented", [](Setup& s) { s.top->GetTransform().SetParent(&s.other->GetTransform(), false); },
       [](Setup& s) { s.top->GetTransform().SetParent(&s.canvas->GetTransform(), false); }, "Top"},
      {"canvas raised", [](Setup& s) { s.top->GetTransform().SetParent(&s.other->GetTransform(), false); },
       [](Setup& s) { s.other->GetComponent<Canvas>()->SetSortOrder(1); }, "Top"},
      {"back destroyed", [](Setup& s) { Destroy(*s.top); }, [](Setup& s) { Destroy(*s.back); }, "-"},
      {"screen resized", [&](Setup& s) { rect(s.top)->SetAnchoredPosition({270, 480}); },
       [](Setup&) { Screen::SetSize(1080, 1920); }, "Top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen::SetSize(540, 960);
    Setup s{};
    s.canvas = &MakeCanvas("Canvas");
    s.other = &MakeCanvas("Other", -1);
    s.back.Reset(&Box("Back", *s.canvas, {540, 960}, {1080, 1920}));
    s.back->AddComponent<RaycastArea>();
    s.back->AddComponent<Recorder>();
    s.top.Reset(&Box("Top", *s.canvas, {540, 960}, {200, 200}));
    s.top->AddComponent<RaycastArea>();
    s.top->AddComponent<Recorder>();
    c.before(s);
    Frame("move", Px(540, 960) + Vector2(0.5f, 0.5f));
    Frame();
    ASSERT_EQ(s.back->GetComponent<Recorder>()->calls, (std::vector<std::string>{"enter"}));
    c.change(s);
    Frame();
    std::string under = "-";
    for (const Ref<SceneObject>& o : {s.top, s.made}) {
      if (!o) continue;
      const auto& calls = o->GetComponent<Recorder>()->calls;
      if (calls.empty()) continue;
      under = o->Name();
      EXPECT_EQ(calls, (std::vector<std::string>{"enter"}));
    }
    EXPECT_EQ(under, c.nowUnder);
    if (s.back) {
      EXPECT_EQ(s.back->GetComponent<Recorder>()->calls, (std::vector<std::string>{"enter", "exit"}));
    }
    Destroy(*s.canvas);
    Destroy(*s.other);
    Frame();
  }
  Screen::SetSize(540, 960);
}

// A system ahead of the interface in phase 7 takes its last canvas away: the rest of the walk must
// not call into an interface that is gone, and a canvas that comes back gets a working one.
struct CanvasCloser : WorldSystem {
  SceneObject* canvas = nullptr;
  void OnAfterFrame() override {
    if (canvas) canvas->SetActive(false);
    canvas = nullptr;
  }
};

TEST_F(EventSystemTest, TheLastCanvasTakenAwayInTheMiddleOfAPhase) {
  CanvasCloser closer;
  world.AddSystem(&closer);
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& box = Box("Box", canvas, {540, 960}, {400, 400});
  box.AddComponent<RaycastArea>();
  auto& log = box.AddComponent<Recorder>();
  Tap(Px(540, 960));
  closer.canvas = &canvas;
  Frame();
  EXPECT_EQ(EventSystem::Of(world), nullptr);
  Frame();
  canvas.SetActive(true);
  ASSERT_NE(EventSystem::Of(world), nullptr);
  Tap(Px(540, 960));
  const std::vector<std::string> tap{"enter", "down", "up", "click", "exit"};
  std::vector<std::string> twice = tap;
  twice.insert(twice.end(), tap.begin(), tap.end());
  EXPECT_EQ(log.calls, twice);
  world.RemoveSystem(&closer);
}


// A click that takes a world's last canvas away while the interface is dispatching, then the world
// goes: nothing of its interface may outlive it, and the next world starts with none of its own.
TEST_F(EventSystemTest, AWorldWhoseLastCanvasWentInAClickLeavesNoInterfaceBehind) {
  auto tap = [](World& w, Vector2 p) {
    EventSystem* events = EventSystem::Of(w);
    ASSERT_NE(events, nullptr);
    EventSystem::PointerSample s;
    s.position = p;
    s.down = s.held = true;
    events->ProcessPointer(s);
    s.down = s.held = false;
    s.up = true;
    events->ProcessPointer(s);
  };
  auto screen = [](World& w, int& clicks, bool closeOnClick) {
    SceneObject& canvas = w.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    SceneObject& box = w.CreateObject("Box", &canvas.GetTransform());
    auto& rt = box.AddComponent<RectTransform>();
    rt.SetSizeDelta({400, 400});
    box.AddComponent<RaycastArea>();
    box.AddComponent<Button>().onClick.AddListener([&clicks, &canvas, closeOnClick] {
      ++clicks;
      if (closeOnClick) canvas.SetActive(false);
    });
  };
  int clicks = 0;
  auto first = std::make_unique<World>();
  screen(*first, clicks, true);
  tap(*first, Px(540, 960));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(EventSystem::Of(*first), nullptr);
  first.reset();
  auto next = std::make_unique<World>();
  EXPECT_EQ(EventSystem::Of(*next), nullptr);
  screen(*next, clicks, false);
  tap(*next, Px(540, 960));
  EXPECT_EQ(clicks, 2);
  next.reset();
  world.MakeCurrent();
}

}  // namespace
}  // namespace uitest
