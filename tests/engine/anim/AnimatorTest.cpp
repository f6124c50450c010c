/*
 * Drives an animator by hand on a small rig and checks the poses, events, root motion and state
 * info that come out. The fixture builds a body with hips and a left thigh, and puts a listener on
 * the body. A test adds its states, attaches the animator with Start and then steps it, through
 * Update or through whole world frames. Clips from Held keep one angle, so an expected pose is
 * plain arithmetic on the blend weights.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

using namespace engine;

namespace {

// Counts the clip events that reach it, with their arguments.
class StepListener : public Component {
 public:
  void Step() { ++steps; }
  void Count(int n) { args.push_back(n); }
  // Counts each hand-over of root motion and applies it only when moveObject is set, since the
  // animator itself does not move the object.
  void OnAnimatorMove() override {
    ++moves;
    if (moveObject) GetTransform().SetPosition(GetTransform().Position() + GetComponent<Animator>()->DeltaPosition());
  }
  int steps = 0;
  int moves = 0;
  bool moveObject = false;
  std::vector<int> args;
};

// The size of the turn from no rotation, without a sign: a leg at -80 degrees reads 80. Where
// direction matters, tests compare with a full quaternion instead.
float AngleX(const Transform& t) { return Quaternion::Angle(Quaternion::Identity(), t.LocalRotation()); }

// One key at time 0 holds the thigh at the given angle for the whole clip, whatever time is
// sampled.
std::shared_ptr<AnimationClip> Held(float degrees, float duration = 1, bool loop = true) {
  auto clip = std::make_shared<AnimationClip>();
  clip->SetDuration(duration);
  clip->SetLoop(loop);
  clip->AddRotationKey(HumanBone::LeftUpperLeg, 0, Quaternion::Euler(degrees, 0, 0));
  return clip;
}

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() {
    RegisterAnimTypes();
    // The fixture is built anew for each test, but the listener type is registered once for the
    // whole process. Step and Count are exposed because clip events call methods by name.
    static bool registered = false;
    if (!registered) {
      registered = true;
      TypeBuilder<StepListener>("AnimTestStepListener").Base<Component>().Expose("Step", &StepListener::Step).Expose(
          "Count", &StepListener::Count);
    }
    logging::SetConsoleEnabled(false);
    world.MakeCurrent();
    // The objects carry humanoid bone names, which is how the animator finds them under the body.
    body = &world.CreateObject("Body");
    hips = &world.CreateObject("Hips", &body->GetTransform());
    hips->GetTransform().SetLocalPosition({0, 1, 0});
    leg = &world.CreateObject("LeftUpperLeg", &hips->GetTransform());
    listener = &body->AddComponent<StepListener>();
  }
  ~AnimatorTest() override { logging::SetConsoleEnabled(true); }

  AnimatorState& AddState(const std::string& name, std::shared_ptr<AnimationClip> clip) {
    // The state holds only a reference to the clip, so the fixture keeps it alive.
    clips.push_back(clip);
    if (controller.Layers().empty()) controller.Layers().emplace_back();
    AnimatorState s;
    s.name = name;
    s.clip.Reset(clip.get());
    controller.Layers()[0].states.push_back(std::move(s));
    controller.Prepare();
    return controller.Layers()[0].states.back();
  }
  Animator& Start() {
    animator = &body->AddComponent<Animator>();
    animator->SetController(&controller);
    return *animator;
  }
  Transform& Leg() { return leg->GetTransform(); }

  World world;
  SceneObject* body;
  SceneObject* hips;
  SceneObject* leg;
  StepListener* listener;
  Animator* animator = nullptr;
  AnimatorController controller;
  std::vector<std::shared_ptr<AnimationClip>> clips;
};

TEST_F(AnimatorTest, CrossFadeBlendsByElapsedTimeAndAnInterruptedFadeStartsFromThePoseShown) {
  AddState("Straight", Held(0));
  AddState("Bent", Held(80));
  Animator& a = Start();
  a.Update(0.1f);
  EXPECT_NEAR(AngleX(Leg()), 0, 0.01);

  a.CrossFadeInFixedTime("Bent", 0.5f);
  // Half of the 0.5 s fade: halfway from 0 to 80 degrees is 40. The incoming state already counts
  // as the current one.
  a.Update(0.25f);
  EXPECT_TRUE(a.IsInTransition(0));
  EXPECT_NEAR(a.TransitionProgress(0), 0.5f, 1e-5);
  EXPECT_NEAR(AngleX(Leg()), 40, 0.05);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Bent"));

  // Back before the fade ends: the new fade leaves from 40 degrees, not from 0 or 80.
  a.CrossFadeInFixedTime("Straight", 0.5f);
  a.Update(0.001f);
  EXPECT_NEAR(AngleX(Leg()), 40, 0.2);
  // 0.251 s of 0.5 s leaves about half of the 40 degrees, so about 20; the next step passes the
  // end of the fade.
  a.Update(0.25f);
  EXPECT_NEAR(AngleX(Leg()), 20, 0.3);
  a.Update(0.3f);
  EXPECT_FALSE(a.IsInTransition(0));
  EXPECT_NEAR(AngleX(Leg()), 0, 0.01);

  // The normalised form takes its duration from the current state's length (2 s here).
  clips[1]->SetDuration(2);
  a.Play("Bent");
  a.CrossFade("Straight", 0.25f);
  a.Update(0.25f);
  EXPECT_NEAR(a.TransitionProgress(0), 0.5f, 1e-5);
}

TEST_F(AnimatorTest, DampedParametersApproachTheirTargetWithoutJumpingOrOvershooting) {
  AddState("Idle", Held(0));
  controller.Parameters().push_back({"Blend_X", AnimatorParameterType::Float, 0, false});
  Animator& a = Start();
  int id = Animator::StringToHash("Blend_X");
  float previous = 0;
  // 120 frames of 1/60 s make 2 s, eight times the 0.25 s damping time, enough to come within 0.01
  // of the target.
  for (int frame = 1; frame <= 120; ++frame) {
    a.SetFloat(id, 1, 0.25f, 1 / 60.0f);
    float v = a.GetFloat(id);
    if (frame == 1) {
      EXPECT_LT(v, 0.1f);
    }
    EXPECT_GE(v, previous);
    EXPECT_LE(v, 1.0f);
    previous = v;
  }
  EXPECT_NEAR(a.GetFloat("Blend_X"), 1, 0.01);
  a.SetFloat("Blend_X", -3);
  EXPECT_EQ(a.GetFloat(id), -3);
}

TEST_F(AnimatorTest, EventsFireOncePerCrossingAcrossLoopsAndLongFrames) {
  struct Case {
    const char* name;
    bool loop;
    std::vector<float> deltas;
    int expected;
  };
  // The event sits at 0.5 s of a 1 s clip. 160 steps of 1/60 s reach 2.67 s and cross 0.5, 1.5 and
  // 2.5; the long frame goes from 0.4 to 2.6 and crosses the same three. Stopping exactly on 0.5
  // must count the event once, not again on the next frame. Without looping, time past the end
  // adds nothing.
  const std::vector<Case> cases = {
      {"small steps over one crossing", true, std::vector<float>(40, 1 / 60.0f), 1},
      {"small steps over three loops", true, std::vector<float>(160, 1 / 60.0f), 3},
      {"one long frame over three crossings", true, {0.4f, 2.2f}, 3},
      {"a frame ending exactly on the event", true, {0.5f, 0.1f}, 1},
      {"a clip that does not loop, run long", false, {0.3f, 5.0f, 1.0f}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto clip = Held(10, 1, c.loop);
    clip->AddEvent(0.5f, "Step");
    auto own = std::make_unique<AnimatorController>();
    own->Layers().emplace_back();
    AnimatorState run;
    run.name = "Run";
    run.clip.Reset(clip.get());
    own->Layers()[0].states.push_back(run);
    own->Prepare();
    Animator& a = animator ? *animator : Start();
    // A new controller starts from the beginning, so each case counts from time 0 although the
    // animator is shared.
    a.SetController(own.get());
    listener->steps = 0;
    for (float dt : c.deltas) a.Update(dt);
    EXPECT_EQ(listener->steps, c.expected);
    // The controller and the clip die at the end of this pass, so the animator lets go of them
    // first.
    a.SetController(nullptr);
  }
}

TEST_F(AnimatorTest, TheIncomingStateOfACrossFadeFiresItsEventsWithTheirArguments) {
  AddState("Run", Held(0));
  auto land = Held(30, 0.5f, false);
  land->AddEvent(0, "Count", "7");
  land->AddEvent(0.2f, "Count", "9");
  land->AddEvent(0.3f, "NobodyListens");
  AddState("Land", land);
  Animator& a = Start();
  a.Update(0.1f);
  a.CrossFadeInFixedTime("Land", 0.25f);
  // 30 steps of 1/60 s run the half-second clip through, past the end of the 0.25 s fade. The
  // event at time 0 must fire as the state comes in, and 7 and 9 show the text arguments turned
  // into ints.
  for (int i = 0; i < 30; ++i) a.Update(1 / 60.0f);
  EXPECT_EQ(listener->args, (std::vector<int>{7, 9}));
}

TEST_F(AnimatorTest, RootMotionIsHandedOverOnlyWhenAskedAndNeverAppliedByTheAnimator) {
  auto step = std::make_shared<AnimationClip>();
  step->SetDuration(1);
  step->SetRootMotion(true);
  step->AddHipsKey(0, {0, 1, 0});
  // Travels 2 units forward in a second, so half a second gives 1 and a quarter of a second gives
  // 0.5.
  step->AddHipsKey(1, {0, 1, 2});
  AddState("TakeOff", step);
  body->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));

  Animator& a = Start();
  a.Update(0.5f);
  EXPECT_EQ(listener->moves, 0);
  EXPECT_EQ(a.DeltaPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(hips->GetTransform().LocalPosition(), Vector3(0, 1, 1));  // travel stays in the pose

  a.SetApplyRootMotion(true);
  a.Play("TakeOff");
  a.Update(0.25f);
  EXPECT_EQ(listener->moves, 1);
  EXPECT_EQ(a.DeltaPosition(), Vector3(0.5f, 0, 0));  // local +z turned to world +x
  EXPECT_EQ(hips->GetTransform().LocalPosition(), Vector3(0, 1, 0));  // held at the first key
  // The listener has not been told to move the object yet, so the body stays put: the animator
  // only offers the delta.
  EXPECT_EQ(body->GetTransform().Position(), Vector3(0, 0, 0));

  listener->moveObject = true;
  a.Update(0.25f);
  EXPECT_EQ(body->GetTransform().Position(), Vector3(0.5f, 0, 0));
}

TEST_F(AnimatorTest, RebindGoesBackToTheDefaultStateRestPoseAndParametersAndFindsNewBones) {
  AddState("Idle", Held(0));
  AddState("Bent", Held(60));
  controller.Parameters().push_back({"Speed", AnimatorParameterType::Float, 0.5f, false});
  Animator& a = Start();
  a.Play("Bent");
  a.Update(0.3f);
  a.SetFloat("Speed", 3);
  EXPECT_NEAR(AngleX(Leg()), 60, 0.01);
  EXPECT_EQ(a.GetBoneTransform(HumanBone::Head), nullptr);

  // Created after the animator bound its bones, so it is found only after Rebind.
  SceneObject& head = world.CreateObject("Head", &hips->GetTransform());
  a.Rebind();
  AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Idle"));
  EXPECT_EQ(info.normalizedTime, 0);
  // No update has run since Rebind, which therefore poses the rig itself.
  EXPECT_NEAR(AngleX(Leg()), 0, 0.01);
  EXPECT_EQ(a.GetFloat("Speed"), 0.5f);
  EXPECT_EQ(a.GetBoneTransform(HumanBone::Head), &head.GetTransform());
}

TEST_F(AnimatorTest, PlayingAnUnknownStateWarnsOnceAndChangesNothing) {
  AddState("Idle", Held(0));
  AddState("Bent", Held(60));
  Animator& a = Start();
  a.Play("Bent");
  a.Update(0.3f);
  std::vector<std::string> warnings;
  int id = logging::AddListener([&](LogType type, std::string_view m) {
    if (type == LogType::Warning) warnings.emplace_back(m);
  });
  a.Play("Nope");
  a.CrossFadeInFixedTime(Animator::StringToHash("Nope"), 0.2f);
  // Removed before the checks: the listener writes to a local list, and a failed ASSERT leaves the
  // test early.
  logging::RemoveListener(id);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("'Nope'"), std::string::npos);
  AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Bent"));
  EXPECT_NEAR(info.normalizedTime, 0.3f, 1e-6);
  EXPECT_FALSE(a.IsInTransition(0));
}

TEST_F(AnimatorTest, TheFrameAdvancesEnabledAnimatorsInScaledOrUnscaledTime) {
  auto clip = Held(10, 1, true);
  clip->AddEvent(0.5f, "Step");
  AddState("Run", clip);
  Animator& a = Start();
  for (int i = 0; i < 6; ++i) world.Frame(0.1f);
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-4);
  EXPECT_EQ(listener->steps, 1);

  // Disabled: holds where it is and fires nothing.
  a.SetEnabled(false);
  for (int i = 0; i < 20; ++i) world.Frame(0.1f);
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-4);
  EXPECT_EQ(listener->steps, 1);

  a.SetEnabled(true);
  world.GetTime().timeScale = 0;
  world.Frame(0.1f);
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-4);
  // With time scale 0 the scaled delta is zero, while unscaled time still advances by 0.1, from
  // 0.6 to 0.7.
  a.SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
  world.Frame(0.1f);
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.7f, 1e-4);
}

TEST_F(AnimatorTest, TwoDimensionalBlendIsWholeAtEachMotionAndSharedBetween) {
  controller.Parameters().push_back({"X", AnimatorParameterType::Float, 0, false});
  controller.Parameters().push_back({"Y", AnimatorParameterType::Float, 0, false});
  AnimatorState& aim = AddState("Aim", nullptr);
  aim.clip.Reset();
  aim.blend.dimensions = 2;
  aim.blend.parameter = "X";
  aim.blend.parameterY = "Y";
  const float angles[] = {0, 40, -40, 80, -80};
  const Vector2 spots[] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int i = 0; i < 5; ++i) {
    clips.push_back(Held(angles[i]));
    BlendMotion m;
    m.clip.Reset(clips.back().get());
    m.position = spots[i];
    aim.blend.motions.push_back(m);
  }
  Animator& a = Start();
  struct Case {
    Vector2 at;
    float degrees;
  };
  // At (0, -1) the leg is at -80, which AngleX reads as 80. (0.5, 0) lies midway between 0 and 40
  // degrees; (3, 0) lies beyond the outermost motion and stays at 40 rather than extrapolating.
  for (Case c : {Case{{0, 0}, 0}, Case{{1, 0}, 40}, Case{{0, -1}, 80}, Case{{0.5f, 0}, 20}, Case{{3, 0}, 40}}) {
    a.SetFloat("X", c.at.x);
    a.SetFloat("Y", c.at.y);
    a.Update(0.01f);
    EXPECT_NEAR(AngleX(Leg()), c.degrees, 0.1) << c.at.x << ", " << c.at.y;
  }
}

TEST_F(AnimatorTest, UpperLayersLayOnlyTheBonesTheyKeyByTheirWeight) {
  SceneObject& spine = world.CreateObject("Spine", &hips->GetTransform());
  AddState("Bent", Held(60));
  auto lean = std::make_shared<AnimationClip>();
  // This clip keys the spine alone, so the leg keeps its 60 degrees; at weight 0.5 the spine gets
  // half of 30.
  lean->AddRotationKey(HumanBone::Spine, 0, Quaternion::Euler(30, 0, 0));
  AnimatorLayer upper;
  upper.weight = 0.5f;
  upper.states.emplace_back();
  upper.states[0].name = "Lean";
  upper.states[0].clip.Reset(lean.get());
  controller.Layers().push_back(upper);
  controller.Prepare();
  Animator& a = Start();
  a.Update(0.1f);
  EXPECT_NEAR(AngleX(Leg()), 60, 0.01);
  EXPECT_NEAR(AngleX(spine.GetTransform()), 15, 0.05);
  a.SetLayerWeight(1, 0);
  a.Update(0.1f);
  EXPECT_NEAR(AngleX(spine.GetTransform()), 0, 0.01);
}

TEST_F(AnimatorTest, AClipOverrideLaysItsPoseOverTheStatesUntilCleared) {
  AddState("Bent", Held(60));
  auto kick = std::make_shared<AnimationClip>();
  kick->SetDuration(1);
  kick->AddRotationKey(HumanBone::LeftUpperLeg, 0, Quaternion::Identity());
  kick->AddRotationKey(HumanBone::LeftUpperLeg, 1, Quaternion::Euler(-80, 0, 0));
  Animator& a = Start();
  a.SetClipOverride(kick.get(), 0.5f);
  EXPECT_NEAR(AngleX(Leg()), 40, 0.1);  // at once, before any update
  a.Update(0.1f);
  EXPECT_NEAR(AngleX(Leg()), 40, 0.1);  // the states do not win it back
  // The third argument is the weight: the clip's end pose of -80 at half weight over the state's
  // 60 gives -10.
  a.SetClipOverride(kick.get(), 1, 0.5f);
  EXPECT_NEAR(Quaternion::Angle(Leg().LocalRotation(), Quaternion::Euler(-10, 0, 0)), 0, 0.1);
  a.ClearClipOverride();
  EXPECT_NEAR(Quaternion::Angle(Leg().LocalRotation(), Quaternion::Euler(60, 0, 0)), 0, 0.01);
}

TEST_F(AnimatorTest, PartsOnBonesAndSkinnedMeshesFollowThePose) {
  AddState("Kick", Held(-90));  // the leg swings straight forward
  // A rigid part hangs under the bone; a skinned box rides the same bone from beside the rig.
  SceneObject& shin = world.CreateObject("Shin", &Leg());
  shin.GetTransform().SetLocalPosition({0, -0.4f, 0});
  SceneObject& skin = world.CreateObject("Skin", &body->GetTransform());
  auto& skinned = skin.AddComponent<SkinnedMeshRenderer>();
  skinned.SetSharedMesh(MeshLibrary::Instance().Find("Box"));
  // Skin is a child of the body, not of the leg, so only its bone list makes it follow.
  skinned.SetBones({&Leg()});
  Vector3 before = skinned.WorldBounds().center;
  EXPECT_EQ(shin.GetTransform().Position(), Vector3(0, 0.6f, 0));

  Start().Update(0.1f);
  // The leg's pivot is at height 1 and the part hangs 0.4 below it; the quarter turn carries that
  // offset to +z.
  EXPECT_EQ(shin.GetTransform().Position(), Vector3(0, 1, 0.4f));
  Vector3 after = skinned.WorldBounds().center;
  // The box turned a quarter about the hip (at y = 1) with the leg.
  Vector3 arm = before - Vector3(0, 1, 0);
  EXPECT_EQ(after - Vector3(0, 1, 0), Quaternion::Euler(-90, 0, 0) * arm);
}

}  // namespace
