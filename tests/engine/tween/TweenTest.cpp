// Single tweens: values at key times, loops, delay, time kinds, directions, controls, and tweens
// that outlive their targets.
#include <gtest/gtest.h>

#include <vector>

#include "TweenFixture.h"
#include "engine/core/Check.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

using namespace engine;
using engine::test::TweenTest;

namespace {

// The handle is used after the tween has ended. Tweens kill themselves on completion by default,
// so the handle must stay valid to call once the system holds nothing behind it.
TEST_F(TweenTest, MovesThroughKeyTimesAndEndsExactlyOnce) {
  Transform& t = MakeTransform();
  int completions = 0;
  Tween tw = Tween::LocalMove(t, {10, 0, -4}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  Run(0.25f);
  EXPECT_NEAR(t.LocalPosition().x, 2.5f, 1e-3f);
  EXPECT_NEAR(t.LocalPosition().z, -1.0f, 1e-3f);
  Run(0.25f);
  EXPECT_NEAR(t.LocalPosition().x, 5.0f, 1e-3f);
  EXPECT_TRUE(tw.IsPlaying());
  // This takes the total to 1.1 s, past the 1 s length, so the last step has to be clamped to the
  // end value and must complete once.
  Run(0.6f);
  EXPECT_EQ(t.LocalPosition(), Vector3(10, 0, -4));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_EQ(tweens.ActiveCount(), 0);
  // A dead handle is inert.
  tw.Restart();
  tw.Complete();
  Run(0.1f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, RotationsTakeTheShorterArcAndWorldTweensSeeTheParent) {
  struct Case {
    float fromY, toY, halfY;
  };
  // From 350 to 10 the short way is 20 degrees, so half way is 350 + 10 = 0; the long way would
  // pass 180. The last case stops just under a half turn, because at exactly 180 both ways are
  // equally long.
  const Case cases[] = {{0, 90, 45}, {350, 10, 0}, {10, 350, 0}, {0, 180.0f - 1e-3f, 90}};
  Transform& parent = MakeTransform("parent");
  parent.SetLocalPosition({0, 10, 0});
  parent.SetLocalEulerAngles({0, 90, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromY << " to " << c.toY);
    Transform& t = MakeTransform();
    t.SetLocalEulerAngles({0, c.fromY, 0});
    Tween::LocalRotate(t, Vector3(0, c.toY, 0), 1.0f).SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_LT(Quaternion::Angle(t.LocalRotation(), Quaternion::Euler(0, c.halfY, 0)), 0.05f);
    Run(0.6f);
    EXPECT_EQ(t.LocalRotation(), Quaternion::Euler(0, c.toY, 0));
  }
  // World-space moves and turns under a moved, turned parent.
  Transform& child = MakeTransform("child");
  // The child keeps its local values, so it starts at the parent's place, (0, 10, 0). Half way to
  // world x 4 is then 2, with y still 10.
  child.SetParent(&parent, false);
  Tween::Move(child, {4, 10, 0}, 1.0f).SetEase(Ease::Linear);
  // World identity under a parent turned by 90 needs a local turn of -90, which the last check
  // confirms. The ease is left at its default because the turn is checked at its end.
  Tween::Rotate(child, Quaternion::Identity(), 1.0f);
  Run(0.5f);
  EXPECT_NEAR(child.Position().x, 2.0f, 1e-3f);
  EXPECT_NEAR(child.Position().y, 10.0f, 1e-3f);
  Run(0.6f);
  EXPECT_EQ(child.Rotation(), Quaternion::Identity());
  EXPECT_EQ(child.LocalRotation(), Quaternion::Euler(0, -90, 0));
}

TEST_F(TweenTest, OneAxisTweensLeaveTheOtherAxesFree) {
  Transform& parent = MakeTransform("parent");
  parent.SetLocalPosition({0, 0, 100});
  Transform& t = MakeTransform();
  t.SetParent(&parent, false);
  t.SetLocalScale({1, 2, 1});
  // Two tweens share the position and two share the scale, all at once. Each has to write its own
  // axis alone, or it would undo what its partner wrote in the same frame. World z runs from the
  // parent's 100 to 110, so half way is 105.
  Tween::MoveAxis(t, 2, 110, 1.0f).SetEase(Ease::Linear);           // world z
  Tween::LocalMoveAxis(t, 0, 4, 1.0f).SetEase(Ease::Linear);        // local x at the same time
  // The end is worked out here, before any frame runs: 0.7 * 2 = 1.4.
  Tween::ScaleAxis(t, 1, 0.7f * t.LocalScale().y, 1.0f).SetEase(Ease::Linear);
  Tween::ScaleAxis(t, 0, 1.1f, 1.0f).SetEase(Ease::Linear);
  Run(0.5f);
  EXPECT_NEAR(t.Position().z, 105, 1e-3f);
  EXPECT_NEAR(t.LocalPosition().x, 2, 1e-3f);
  Run(0.6f);
  EXPECT_EQ(t.Position(), Vector3(4, 0, 110));
  EXPECT_EQ(t.LocalScale(), Vector3(1.1f, 1.4f, 1));
}

TEST_F(TweenTest, StartIsReadWhenTheTweenBeginsAfterItsDelay) {
  Transform& t = MakeTransform();
  float value = 0;
  Tween::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  Tween::Scale(t, 3.0f, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
  Run(0.2f);
  // The run below stops at 0.6 s, which is 0.1 s past the delay: 4 + (10 - 4) * 0.1 = 4.6. A start
  // read at creation would give 1 instead.
  value = 4;  // moved by someone else during the delay: the tween starts from here
  EXPECT_EQ(t.LocalScale(), Vector3::One());
  Run(0.4f);  // 0.1 s into the float tween, 0.35 into the scale
  EXPECT_NEAR(value, 4.6f, 1e-3f);
  // The scale tween has run 0.6 - 0.25 = 0.35 s of its 0.5 s, a share of 0.7, so it stands at 2.4.
  EXPECT_NEAR(t.LocalScale().y, 1.0f + 2.0f * 0.7f, 1e-3f);
}

TEST_F(TweenTest, LoopsRestartOrYoyo) {
  struct Case {
    LoopType type;
    float at;
    float expected;
  };
  // 0 → 10 over 1 s, three loops.
  const Case cases[] = {
      {LoopType::Restart, 0.5f, 5},  {LoopType::Restart, 1.25f, 2.5f}, {LoopType::Restart, 2.75f, 7.5f},
      {LoopType::Restart, 3.5f, 10}, {LoopType::Yoyo, 0.5f, 5},        {LoopType::Yoyo, 1.25f, 7.5f},
      {LoopType::Yoyo, 1.9f, 1},     {LoopType::Yoyo, 2.25f, 2.5f},    {LoopType::Yoyo, 3.5f, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.type == LoopType::Yoyo ? "yoyo" : "restart") << " at " << c.at);
    float value = 0;
    int completions = 0;
    Tween::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetLoops(3, c.type)
        .OnComplete([&] { ++completions; });
    // Every key time is a whole number of 0.05 s frames, so the value is sampled at that time.
    // With yoyo, 1.25 s is a quarter into the way back: 10 - 2.5 = 7.5. The third loop runs
    // forward again, so both types end on 10.
    Run(c.at, 0.05f);
    EXPECT_NEAR(value, c.expected, 1e-3f);
    // Completion belongs to the whole set of loops, not to each loop.
    EXPECT_EQ(completions, c.at > 3 ? 1 : 0);
    // The setter holds references to this iteration's locals, and most cases stop before the tween
    // ends. Without the kill, the next case's frames would write through dead references.
    tweens.KillAll();
  }
}

TEST_F(TweenTest, UnscaledTweenIgnoresTheTimeScale) {
  float scaled = 0, unscaled = 0;
  Tween::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
  Tween::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 1.0f).SetEase(Ease::Linear).SetUnscaled();
  // 0.4 s of real time is 0.4 * 0.25 = 0.1 s of scaled time.
  world.GetTime().timeScale = 0.25f;
  Run(0.4f);
  EXPECT_NEAR(scaled, 0.1f, 1e-3f);
  EXPECT_NEAR(unscaled, 0.4f, 1e-3f);
  world.GetTime().timeScale = 0;  // paused game: the interface keeps moving
  Run(0.4f);
  EXPECT_NEAR(scaled, 0.1f, 1e-3f);
  EXPECT_NEAR(unscaled, 0.8f, 1e-3f);
}

TEST_F(TweenTest, PlaysBackwardsToTheStartAndWaitsThere) {
  float value = 0;
  int completions = 0;
  Tween tw = Tween::To([&] { return value; }, [&](float v) { value = v; }, 8.0f, 1.0f)
                 .SetEase(Ease::Linear)
                 .SetAutoKill(false)
                 .OnComplete([&] { ++completions; });
  Run(1.2f);
  EXPECT_EQ(value, 8.0f);
  EXPECT_TRUE(tw.IsActive());
  EXPECT_TRUE(tw.IsComplete());
  EXPECT_FALSE(tw.IsPlaying());
  tw.PlayForward();  // already at the end: nothing to play
  EXPECT_FALSE(tw.IsPlaying());

  // Having auto kill off is what leaves a finished tween to turn round. A quarter of the way back
  // from 8 is 6.
  tw.PlayBackwards();
  Run(0.25f);
  EXPECT_NEAR(value, 6.0f, 1e-3f);
  EXPECT_TRUE(tw.IsBackwards());
  // 0.75 s is left on the way back, so this overruns the start. The tween stops there, still
  // active but no longer playing.
  Run(1.0f);
  EXPECT_EQ(value, 0.0f);
  EXPECT_TRUE(tw.IsActive());
  EXPECT_FALSE(tw.IsPlaying());

  tw.PlayForward();
  Run(0.5f);
  EXPECT_NEAR(value, 4.0f, 1e-3f);
  // Turning round mid-way goes back from where it is.
  tw.PlayBackwards();
  Run(0.25f);
  EXPECT_NEAR(value, 2.0f, 1e-3f);
  // Arriving back at the start does not count as a completion, and the second forward run was
  // turned round before the end.
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, PauseRestartCompleteAndKill) {
  Transform& t = MakeTransform();
  int completions = 0;
  Tween tw = Tween::LocalMove(t, {4, 0, 0}, 1.0f).SetEase(Ease::Linear).SetAutoKill(false).OnComplete([&] {
    ++completions;
  });
  Run(0.5f);
  tw.Pause();
  Run(0.5f);
  EXPECT_NEAR(t.LocalPosition().x, 2.0f, 1e-3f);
  tw.Play();
  Run(0.25f);
  EXPECT_NEAR(t.LocalPosition().x, 3.0f, 1e-3f);

  // The start value is written within the call, as no frame runs before the check. Complete and
  // Goto below act at once in the same way.
  tw.Restart();
  EXPECT_EQ(t.LocalPosition().x, 0.0f);
  Run(0.25f);
  EXPECT_NEAR(t.LocalPosition().x, 1.0f, 1e-3f);

  tw.Complete();
  EXPECT_EQ(t.LocalPosition().x, 4.0f);
  EXPECT_EQ(completions, 1);

  // Goto takes seconds on the timeline: half of the 1 s move from 0 to 4 is 2. The completed tween
  // can still be moved because auto kill is off.
  tw.Goto(0.5f);
  EXPECT_NEAR(t.LocalPosition().x, 2.0f, 1e-3f);
  tw.Kill();
  EXPECT_FALSE(tw.IsActive());
  Run(0.5f);
  EXPECT_NEAR(t.LocalPosition().x, 2.0f, 1e-3f);  // a kill leaves the value where it is
  EXPECT_EQ(completions, 1);

  Tween::LocalMove(t, {9, 0, 0}, 1.0f).Kill(true);  // kill with completion lands on the end
  EXPECT_EQ(t.LocalPosition().x, 9.0f);

  // An endless tween completes at the end of the loop it is in.
  Tween endless = Tween::LocalMove(t, {1, 0, 0}, 1.0f).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] {
    ++completions;
  });
  // Two whole loops and half of the third, each starting again from 9: 9 + (1 - 9) * 0.5 = 5.
  Run(2.5f);
  EXPECT_NEAR(t.LocalPosition().x, 5.0f, 1e-3f);  // from 9 half way to 1
  endless.Complete();
  EXPECT_EQ(t.LocalPosition().x, 1.0f);
  EXPECT_EQ(completions, 2);
  EXPECT_FALSE(endless.IsActive());
}

TEST_F(TweenTest, CurveEaseAndCallbacksThatKillOrRestart) {
  float value = 0;
  // A curve that goes up to 1 by half time and holds.
  Tween::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f)
      .SetEase(AnimationCurve::Linear(0, 0, 0.5f, 1));
  Run(0.25f);
  EXPECT_NEAR(value, 5.0f, 1e-3f);
  // At 0.6 s the time is past the curve's last key at 0.5, so the value there is held.
  Run(0.35f);
  EXPECT_NEAR(value, 10.0f, 1e-3f);

  // A tween that kills itself from its update and one that restarts itself on completion.
  float a = 0, b = 0;
  int restarts = 0;
  Tween self = Tween::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
  // The callback captures the handle by reference, so the handle has to exist first. The kill
  // lands on the first update above 0.3, which is why a stays under 0.35.
  self.OnUpdate([&] {
    if (a > 0.3f) self.Kill();
  });
  Tween again = Tween::To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 0.5f).SetEase(Ease::Linear);
  // Completions come at about 0.5, 1 and 1.5 s. The first two restart the tween from inside its
  // own completion, which must win over auto kill; the third lets it die.
  again.OnComplete([&] {
    if (++restarts < 3) again.Restart();
  });
  Run(2.0f);
  EXPECT_FALSE(self.IsActive());
  EXPECT_LT(a, 0.35f);
  EXPECT_EQ(restarts, 3);
  EXPECT_FALSE(again.IsActive());
  EXPECT_EQ(b, 1.0f);
}

// Makes one tween from inside a frame; the flag stops it making another on later frames. The
// target must be set before the first OnFrame, which uses it unchecked.
struct Starter : Component {
  Transform* target = nullptr;
  bool done = false;
  void OnFrame() override {
    if (done) return;
    done = true;
    Tween::LocalMove(*target, {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
  }
};

TEST_F(TweenTest, ATweenMadeDuringAFrameCountsFromTheNext) {
  Transform& t = MakeTransform();
  auto& starter = t.Object().AddComponent<Starter>();
  starter.target = &t;
  // If the tween counted the frame it was made in, x would already be 0.1 here.
  world.Frame(0.1f);  // its first OnFrame makes the tween
  EXPECT_EQ(t.LocalPosition().x, 0.0f);
  world.Frame(0.1f);
  EXPECT_NEAR(t.LocalPosition().x, 0.1f, 1e-4f);
}

// An empty component that gives SetLink something to be bound to.
struct Holder : Component {};

TEST_F(TweenTest, TweenDiesWithItsTarget) {
  SceneObject& object = world.CreateObject("doomed");
  Transform& t = object.GetTransform();
  auto& holder = object.AddComponent<Holder>();
  float value = 0;
  int completions = 0;
  Tween move = Tween::LocalMove(t, {5, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
  Tween punch = Tween::PunchScale(t, {1, 1, 1}, 1.0f);
  // This tween drives a plain float and has no scene target, so the link to the component is what
  // ends it when the object goes.
  Tween linked = Tween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f).SetLink(holder);
  Run(0.3f);
  Destroy(object);
  Run(1.0f);  // under the sanitizers, any touch of the freed object shows here
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(punch.IsActive());
  EXPECT_FALSE(linked.IsActive());
  // Dying with the target is not a completion, so the callback stays silent.
  EXPECT_EQ(completions, 0);
  EXPECT_LT(value, 1.0f);
  EXPECT_EQ(tweens.ActiveCount(), 0);

  // Killing by target.
  Transform& other = MakeTransform("other");
  Tween::LocalMove(other, {1, 1, 1}, 1.0f);
  Tween::Scale(other, 2.0f, 1.0f);
  // Returns how many tweens it killed, here the move and the scale. Passing true lands them on
  // their end values first.
  EXPECT_EQ(Tween::KillTweensOf(other, true), 2);
  EXPECT_EQ(other.LocalScale(), Vector3(2, 2, 2));
}

TEST_F(TweenTest, PunchSwingsAndComesBackToRest) {
  struct Case {
    const char* name;
    int vibrato;
    float elasticity;
  };
  const Case cases[] = {{"default", 10, 1}, {"no vibrato", 0, 1}, {"stiff", 8, 0}, {"half", 3, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& t = MakeTransform();
    t.SetLocalPosition({1, 2, 3});
    t.SetLocalScale({2, 2, 2});
    t.SetLocalEulerAngles({0, 0, 15});
    const Quaternion rest = t.LocalRotation();
    // The three punches last 0.5, 0.6 and 0.3 s. The 50 frames below cover the position punch, and
    // the extra 0.2 s after them outlasts the scale punch.
    Tween::PunchPosition(t, {0, 1, 0}, 0.5f, c.vibrato, c.elasticity);
    Tween::PunchScale(t, {0.5f, 0.5f, 0.5f}, 0.6f, c.vibrato, c.elasticity);
    Tween::PunchRotation(t, {0, 0, 30}, 0.3f, c.vibrato, c.elasticity);
    float highest = 0, lowest = 0;
    bool moved = false;
    for (int i = 0; i < 50; ++i) {
      world.Frame(0.01f);
      float dy = t.LocalPosition().y - 2;
      highest = std::max(highest, dy);
      lowest = std::min(lowest, dy);
      // Remembered across frames, because the rotation punch is over at 0.3 s and back at rest
      // before the loop ends.
      moved = moved || t.LocalRotation() != rest;
    }
    EXPECT_TRUE(moved);
    EXPECT_NEAR(highest, 1.0f, 0.05f);  // out by the punch, never further
    EXPECT_LE(highest, 1.0f + 1e-5f);
    EXPECT_GE(lowest, -c.elasticity - 1e-5f);  // back past rest by elasticity at most
    // With no elasticity or no vibrato the punch goes out and returns without swinging behind its
    // rest position.
    if (c.elasticity == 0 || c.vibrato == 0) {
      EXPECT_GE(lowest, -1e-5f);
    }
    if (c.elasticity == 1 && c.vibrato > 0) {
      EXPECT_LT(lowest, -0.5f);
    }
    Run(0.2f);
    // Rest is the pose set before the punch, not zero or identity, so each punch must add to the
    // starting value and leave nothing behind.
    EXPECT_EQ(t.LocalPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(t.LocalScale(), Vector3(2, 2, 2));
    EXPECT_EQ(t.LocalRotation(), rest);
    EXPECT_EQ(tweens.ActiveCount(), 0);
  }
}

TEST_F(TweenTest, ControlsOnANestedTweenAreRefused) {
  float value = 0;
  Tween inner = Tween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f);
  Sequence s = Sequence::Create();
  s.Append(inner);
  // Must be in place before the refused calls below, whose failures are then counted: one for Kill
  // and one for Pause.
  check::ScopedCheckLog log;
  inner.Kill();
  inner.Pause();
  EXPECT_EQ(check::FailureCount(), 2);
  // The refused Kill changed nothing: the inner tween lives on as part of the sequence.
  EXPECT_TRUE(inner.IsActive());
  EXPECT_EQ(tweens.ActiveCount(), 1);  // the sequence alone
}

}  // namespace
