// Sequences: where append, join, insert and intervals put their pieces, callbacks, loops, the ease
// over the whole, and pieces whose targets die.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"

using namespace engine;
using engine::test::TweenTest;

namespace {

// A banner that slides in, settles with a shake, waits and slides out:
//   0-1 x 2000→100, 1-1.04 x →0 with a 0.3 s punch rotation joined, 0.6 s pause after it all, 1.9-2.9 x →-2000.
struct Banner {
  Transform* t;
  std::vector<std::string> calls;
  Sequence Build(TweenTest&) {
    t->SetLocalPosition({2000, 0, 0});
    Sequence s = Sequence::Create();
    s.Append(Tween::LocalMove(*t, {100, 0, 0}, 1.0f).SetEase(Ease::Linear))
        .Append(Tween::LocalMove(*t, {0, 0, 0}, 0.04f).SetEase(Ease::Linear))
        .Join(Tween::PunchRotation(*t, {0, 0, 30}, 0.3f, 8, 1))
        .AppendInterval(0.6f)
        .AppendCallback([this] { calls.push_back("out"); })
        .Append(Tween::LocalMove(*t, {-2000, 0, 0}, 1.0f).SetEase(Ease::Linear))
        .InsertCallback(0.5f, [this] { calls.push_back("half"); });
    return s;
  }
};

TEST_F(TweenTest, AppendJoinAndIntervalPlaceThePieces) {
  Transform& t = MakeTransform();
  Banner banner{&t, {}};
  bool done = false;
  Sequence s = banner.Build(*this);
  s.OnComplete([&] { done = true; });
  EXPECT_NEAR(s.Duration(), 2.9f, 1e-5f);

  struct Key {
    float at;
    float x;
    bool shaking;
  };
  const Key keys[] = {{0.5f, 1050, false}, {1.02f, 50, true}, {1.2f, 0, true},
                      {1.5f, 0, false},    {1.9f, 0, false},  {2.4f, -1000, false}};
  float now = 0;
  for (const Key& k : keys) {
    SCOPED_TRACE(testing::Message() << "at " << k.at);
    Run(k.at - now);
    now = k.at;
    EXPECT_NEAR(t.LocalPosition().x, k.x, 0.5f);
    EXPECT_EQ(t.LocalRotation() != Quaternion::Identity(), k.shaking);
  }
  EXPECT_EQ(banner.calls, (std::vector<std::string>{"half", "out"}));
  EXPECT_FALSE(done);
  Run(0.6f);
  EXPECT_TRUE(done);
  EXPECT_EQ(t.LocalPosition().x, -2000.0f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, OneEaseRemapsTheWholeSequence) {
  Transform& t = MakeTransform();
  Banner banner{&t, {}};
  Sequence s = banner.Build(*this);
  s.SetEase(Ease::InSine).SetUnscaled();
  world.GetTime().timeScale = 0.1f;  // slow motion does not touch it
  Run(1.45f);
  // Half the real time is InSine(0.5) of the timeline: 0.849 s in, still on the first slide.
  const float at = 2.9f * (1.0f - std::cos(0.25f * 3.14159265f));
  EXPECT_NEAR(t.LocalPosition().x, 2000 - 1900 * at, 1.0f);
  Run(1.5f);
  EXPECT_EQ(t.LocalPosition().x, -2000.0f);
}

TEST_F(TweenTest, InsertPlacesAtATimeAndJoinFollowsTheLastPiece) {
  float a = 0, b = 0, c = 0;
  int cDone = 0;
  auto tween = [](float& v, float end, float d) {
    return Tween::To([&v] { return v; }, [&v](float x) { v = x; }, end, d).SetEase(Ease::Linear);
  };
  Sequence s = Sequence::Create();
  s.Append(tween(a, 1, 1.0f))            // 0-1
      .Insert(2.0f, tween(b, 1, 1.0f))   // 2-3
      .Join(tween(c, 1, 0.5f).SetDelay(0.25f).OnComplete([&] { ++cDone; }));  // with b, after its delay: 2.25-2.75
  EXPECT_NEAR(s.Duration(), 3.0f, 1e-5f);
  Run(1.5f);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 0.0f);
  Run(1.0f);  // 2.5
  EXPECT_NEAR(b, 0.5f, 1e-3f);
  EXPECT_NEAR(c, 0.5f, 1e-3f);
  EXPECT_EQ(cDone, 0);
  Run(0.3f);
  EXPECT_EQ(c, 1.0f);
  EXPECT_EQ(cDone, 1);  // a piece's own completion fires when the sequence passes its end
  Run(0.5f);
  EXPECT_EQ(cDone, 1);
}

TEST_F(TweenTest, SequenceLoopsAndPlaysBackwards) {
  float x = 0;
  std::vector<std::string> calls;
  auto piece = [&](float end) {
    return Tween::To([&x] { return x; }, [&x](float v) { x = v; }, end, 0.5f).SetEase(Ease::Linear);
  };
  Sequence s = Sequence::Create();
  s.AppendCallback([&] { calls.push_back("start"); })
      .Append(piece(1))
      .AppendCallback([&] { calls.push_back("top"); })
      .Append(piece(0))
      .SetLoops(2, LoopType::Restart)
      .SetAutoKill(false);
  Run(0.25f);
  EXPECT_NEAR(x, 0.5f, 1e-3f);
  Run(1.0f);  // 1.25: second loop, a quarter in
  EXPECT_NEAR(x, 0.5f, 1e-3f);
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "top", "start"}));
  Run(1.0f);
  EXPECT_EQ(x, 0.0f);
  EXPECT_TRUE(s.IsComplete());
  EXPECT_EQ(calls.size(), 4u);

  // Backwards from the end: the pieces run in reverse and callbacks fire when crossed.
  s.PlayBackwards();
  Run(0.75f);  // 1.25 on the timeline
  EXPECT_NEAR(x, 0.5f, 1e-3f);
  EXPECT_EQ(calls.back(), "top");
  Run(2.0f);
  EXPECT_EQ(x, 0.0f);
  EXPECT_TRUE(s.IsActive());
  EXPECT_FALSE(s.IsPlaying());

  // Yoyo of an inner sequence inside an outer one.
  float y = 0;
  Sequence inner = Sequence::Create();
  inner.Append(Tween::To([&y] { return y; }, [&y](float v) { y = v; }, 4.0f, 1.0f).SetEase(Ease::Linear))
      .SetLoops(3, LoopType::Yoyo);
  Sequence outer = Sequence::Create();
  outer.AppendInterval(0.5f).Append(inner);
  EXPECT_NEAR(outer.Duration(), 3.5f, 1e-5f);
  Run(2.25f);  // inner at 1.75: coming back, a quarter from the top
  EXPECT_NEAR(y, 1.0f, 1e-2f);
  Run(2.0f);
  EXPECT_EQ(y, 4.0f);
}

TEST_F(TweenTest, PieceWhoseTargetDiesIsSkippedAndTheRestPlays) {
  SceneObject& doomed = world.CreateObject("doomed");
  Transform& keep = MakeTransform("keep");
  Sequence s = Sequence::Create();
  s.Append(Tween::LocalMove(doomed.GetTransform(), {1, 0, 0}, 1.0f))
      .Join(Tween::LocalMove(keep, {2, 0, 0}, 1.0f).SetEase(Ease::Linear));
  Run(0.5f);
  Destroy(doomed);
  Run(1.0f);
  EXPECT_EQ(keep.LocalPosition().x, 2.0f);
  EXPECT_FALSE(s.IsActive());

  // A sequence bound to an object dies with it.
  SceneObject& owner = world.CreateObject("owner");
  Transform& other = MakeTransform("other");
  Sequence bound = Sequence::Create();
  bound.Append(Tween::LocalMove(other, {5, 0, 0}, 1.0f)).SetLink(owner);
  Run(0.2f);
  Destroy(owner);
  Run(0.1f);
  EXPECT_FALSE(bound.IsActive());
  const float x = other.LocalPosition().x;
  Run(1.0f);
  EXPECT_EQ(other.LocalPosition().x, x);
}

}  // namespace

namespace {

// A button that grows in, then pulses for ever through a huge finite loop count.
TEST_F(TweenTest, HugeFiniteLoopCountKeepsPulsing) {
  Transform& t = MakeTransform();
  Sequence pulse = Sequence::Create();
  pulse.Append(Tween::PunchScale(t, Vector3(-0.1f, -0.1f, -0.1f), 0.75f, 0, 1)).AppendInterval(0.1f).SetLoops(2147483647);
  Sequence s = Sequence::Create();
  s.Append(Tween::Scale(t, 1.1f, 0.2f)).Append(pulse);
  EXPECT_GT(s.Duration(), 1.8e9f);
  Run(0.2f);
  EXPECT_EQ(t.LocalScale(), Vector3(1.1f, 1.1f, 1.1f));
  for (int loop = 0; loop < 3; ++loop) {
    SCOPED_TRACE(loop);
    Run(0.375f);  // the middle of the punch: shrunk by the punch
    EXPECT_NEAR(t.LocalScale().x, 1.0f, 0.01f);
    Run(0.425f);  // in the pause: at rest
    EXPECT_NEAR(t.LocalScale().x, 1.1f, 1e-4f);
    Run(0.05f);
  }
  EXPECT_TRUE(s.IsPlaying());
}

}  // namespace

namespace {

// An ease that overshoots carries the timeline back over a callback for a moment; it still fires once.
TEST_F(TweenTest, OvershootingEaseFiresEachCallbackOnce) {
  for (Ease ease : {Ease::InBack, Ease::OutBack, Ease::InOutElastic, Ease::OutBounce}) {
    SCOPED_TRACE(EaseName(ease));
    int first = 0, middle = 0, last = 0;
    float x = 0;
    Sequence s = Sequence::Create();
    s.AppendCallback([&] { ++first; })
        .Append(Tween::To([&x] { return x; }, [&x](float v) { x = v; }, 1.0f, 0.5f))
        .AppendCallback([&] { ++middle; })
        .Append(Tween::To([&x] { return x; }, [&x](float v) { x = v; }, 0.0f, 0.5f))
        .AppendCallback([&] { ++last; })
        .SetEase(ease);
    Run(1.5f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(middle, 1);
    EXPECT_EQ(last, 1);
    EXPECT_FALSE(s.IsActive());
  }
}

}  // namespace
