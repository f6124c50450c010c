// The tutorial overlays against real stage managers: who sees them, the early tap that cancels the
// tap-to-jump pause, the resume on a later tap, and the drag-to-shoot timer restarting.
#include <gtest/gtest.h>

#include "../StageFixture.h"
#include "engine/core/Time.h"
#include "game/ui/UTutorial.h"
#include "game/ui/UiScreenTypes.h"

namespace {

// A stage with both overlays hidden and the tutorial bound to them. Level and losses are static in
// GameManager, so they are set before the tutorial wakes.
struct Stage : StageFixture {
  UTutorial* tutorial = nullptr;
  engine::SceneObject& tapToJump = world.CreateObject("TapToJump");
  engine::SceneObject& dragToShoot = world.CreateObject("DragToShoot");

  Stage(int level, int lose) {
    RegisterUiScreenTypes();
    GameManager::currentLevel = level;
    GameManager::currentLose = lose;
    tapToJump.SetActive(false);
    dragToShoot.SetActive(false);
    engine::SceneObject& root = world.CreateObject("Tutorial");
    root.SetActive(false);  // fields first, then it wakes
    tutorial = &root.AddComponent<UTutorial>();
    tutorial->rootTapToJumpObj.Reset(&tapToJump);
    tutorial->rootDragToShootObj.Reset(&dragToShoot);
    root.SetActive(true);
  }
  // These values outlive the stage. A case that ends while paused leaves the time scale at 0, and
  // the next stage would start frozen.
  ~Stage() {
    GameManager::currentLevel = 0;
    GameManager::currentLose = 0;
    engine::Time::SetTimeScale(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0f / 60);
  }
};

TEST(TutorialTest, TapToJumpShowsForTheFirstLevelOrAfterTwoLosses) {
  struct Case {
    int level, lose;
    bool shown;
  };
  // Level 0 shows the overlay whatever the losses; on later levels one loss is not enough and two
  // are.
  for (Case c : {Case{0, 0, true}, Case{0, 3, true}, Case{1, 0, false}, Case{1, 1, false}, Case{1, 2, true},
                 Case{5, 4, true}}) {
    Stage s(c.level, c.lose);
    s.events.OnEnterJumpZoneEvent.Invoke();
    // 12 frames are 0.2 s.
    s.Frames(12);  // past 0.16 s
    EXPECT_EQ(s.tapToJump.ActiveSelf(), c.shown) << "level " << c.level << ", losses " << c.lose;
    EXPECT_EQ(s.stage.isGamePaused(), c.shown) << "level " << c.level << ", losses " << c.lose;
    EXPECT_EQ(engine::Time::TimeScale(), c.shown ? 0.0f : 1.0f);
  }
}

TEST(TutorialTest, ATapWithinTheDelayShowsNothingAndALaterTapResumes) {
  {
    Stage s(0, 0);
    s.events.OnEnterJumpZoneEvent.Invoke();
    s.Frames(5);  // 0.083 s
    s.stage.OnTapDownEvent.Invoke();
    // Half a second more, well past the 0.16 s: the overlay was cancelled by the tap and not
    // merely late.
    s.Frames(30);
    EXPECT_FALSE(s.tapToJump.ActiveSelf());
    EXPECT_FALSE(s.stage.isGamePaused());
  }
  {
    Stage s(0, 0);
    s.events.OnEnterJumpZoneEvent.Invoke();
    s.Frames(12);
    ASSERT_TRUE(s.stage.isGamePaused());
    s.Frames(60);  // the game stays paused until the tap
    EXPECT_TRUE(s.tapToJump.ActiveSelf());
    // No frame runs between the tap and the checks, so hiding the overlay and resuming must happen
    // inside the event itself.
    s.stage.OnTapDownEvent.Invoke();
    EXPECT_FALSE(s.tapToJump.ActiveSelf());
    EXPECT_FALSE(s.stage.isGamePaused());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  }
}

TEST(TutorialTest, ACheckpointInTheZoneLeavesNoPauseWithoutEnd) {
  // Two losses show the overlay; a checkpoint just inside the zone resets the losses before the tap.
  {
    Stage s(1, 2);
    s.events.OnEnterJumpZoneEvent.Invoke();
    GameManager::currentLose = 0;
    s.Frames(12);
    ASSERT_TRUE(s.stage.isGamePaused());
    s.stage.OnTapDownEvent.Invoke();
    EXPECT_FALSE(s.stage.isGamePaused()) << "the tap resumes the game";
    EXPECT_FALSE(s.tapToJump.ActiveSelf());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  }
  {
    Stage s(1, 2);
    s.events.OnEnterJumpZoneEvent.Invoke();
    GameManager::currentLose = 0;
    s.Frames(5);
    s.stage.OnTapDownEvent.Invoke();  // within the delay: the overlay never comes
    s.Frames(30);
    EXPECT_FALSE(s.stage.isGamePaused());
    EXPECT_FALSE(s.tapToJump.ActiveSelf());
  }
}

TEST(TutorialTest, ALevelThatEndsBeforeTheOverlayIsNotPaused) {
  Stage s(0, 0);
  s.events.OnEnterJumpZoneEvent.Invoke();
  // 0.05 s, so the level fails while the overlay is still pending. The full second afterwards
  // would reveal a pause that had not been dropped.
  s.Frames(3);
  s.stage.FailGame();  // the zone left without a jump
  s.Frames(60);
  EXPECT_FALSE(s.tapToJump.ActiveSelf());
  EXPECT_FALSE(s.stage.isGamePaused());
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST(TutorialTest, ASecondReactZoneRestartsTheDragToShootTimer) {
  Stage s(0, 0);
  s.events.OnEnterReactZoneEvent.Invoke();
  EXPECT_TRUE(s.dragToShoot.ActiveSelf());
  s.Frames(60);  // 1 s of 1.2
  s.events.OnEnterReactZoneEvent.Invoke();
  // 2 s after the first zone: a timer still running from there would have hidden the overlay at
  // 1.2 s.
  s.Frames(60);
  EXPECT_TRUE(s.dragToShoot.ActiveSelf()) << "1 s after the second zone: still shown";
  // 74 frames since the second zone, or 1.23 s.
  s.Frames(14);
  EXPECT_FALSE(s.dragToShoot.ActiveSelf()) << "1.2 s after the second zone";
}

}  // namespace
