// Virtual cameras and the brain: the highest priority wins, blends run their curve (halfway is
// halfway), cuts, the camera's own transform when no virtual camera is enabled, and follow and
// look-at targets with damping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 16.0f;  // exact in binary, so blend times add up exactly

struct BrainScene {
  World world;
  Camera* camera = nullptr;
  CameraBrain* brain = nullptr;
  VirtualCamera* a = nullptr;
  VirtualCamera* b = nullptr;
  std::vector<std::string> switches;

  BrainScene() {
    world.MakeCurrent();
    SceneObject& real = world.CreateObject("Main Camera");
    real.GetTransform().SetPosition({0, 5, -20});
    camera = &real.AddComponent<Camera>();
    camera->SetFieldOfView(50);
    brain = &real.AddComponent<CameraBrain>();
    a = &Vcam("A", {0, 0, 0}, 40, 10);
    b = &Vcam("B", {10, 0, 0}, 80, 20);
    b->SetEnabled(false);
    brain->onCameraActivated.AddListener([this](VirtualCamera* in, VirtualCamera* out) {
      switches.push_back((in ? in->Name() : "own") + "<-" + (out ? out->Name() : "own"));
    });
  }
  VirtualCamera& Vcam(const std::string& name, Vector3 position, float fov, int priority) {
    SceneObject& o = world.CreateObject(name);
    o.GetTransform().SetPosition(position);
    auto& v = o.AddComponent<VirtualCamera>();
    v.SetFieldOfView(fov);
    v.SetPriority(priority);
    return v;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  Vector3 Position() const { return camera->GetTransform().Position(); }
};

TEST(CameraBrain, TheFirstViewIsCutToAndAHigherPriorityBlendsInOverOneSecond) {
  BrainScene s;
  s.Frames(1);
  EXPECT_EQ(s.brain->ActiveVirtualCamera(), s.a);
  EXPECT_FALSE(s.brain->IsBlending());
  EXPECT_TRUE(s.Position() == Vector3(0, 0, 0));
  EXPECT_FLOAT_EQ(s.camera->FieldOfView(), 40);

  s.b->SetEnabled(true);
  s.Frames(8);  // 0.5 s of the default 1 s ease-in-out: halfway in place and field of view
  EXPECT_EQ(s.brain->ActiveVirtualCamera(), s.b);
  EXPECT_TRUE(s.brain->IsBlending());
  EXPECT_NEAR(s.Position().x, 5.0f, 1e-4f);
  EXPECT_NEAR(s.camera->FieldOfView(), 60.0f, 1e-3f);
  s.Frames(4);  // 0.75 s: eased, so further than three quarters
  EXPECT_NEAR(s.Position().x, 10.0f * 0.84375f, 1e-3f);
  s.Frames(4);
  EXPECT_FALSE(s.brain->IsBlending());
  EXPECT_TRUE(s.Position() == Vector3(10, 0, 0));
  EXPECT_EQ(s.switches, (std::vector<std::string>{"A<-own", "B<-A"}));

  // Disabling the shown camera blends back to the next in priority.
  s.b->SetEnabled(false);
  s.Frames(8);
  EXPECT_EQ(s.brain->ActiveVirtualCamera(), s.a);
  EXPECT_NEAR(s.Position().x, 5.0f, 1e-4f);
}

TEST(CameraBrain, BlendCurves) {
  struct Case {
    BlendStyle style;
    float time, elapsed, weight;
  };
  const Case cases[] = {
      {BlendStyle::EaseInOut, 1, 0.5f, 0.5f}, {BlendStyle::EaseInOut, 1, 0.25f, 0.15625f},
      {BlendStyle::EaseInOut, 2, 1.0f, 0.5f}, {BlendStyle::Linear, 1, 0.25f, 0.25f},
      {BlendStyle::Linear, 1, 3.0f, 1.0f},    {BlendStyle::Cut, 1, 0.0f, 1.0f},
      {BlendStyle::EaseInOut, 0, 0.0f, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ((CameraBlend{c.style, c.time}.Weight(c.elapsed)), c.weight)
        << static_cast<int>(c.style) << " " << c.time << " " << c.elapsed;
}

TEST(CameraBrain, TiesGoToTheLatestEnabledAndACutSkipsTheBlend) {
  BrainScene s;
  s.Frames(1);
  VirtualCamera& c = s.Vcam("C", {0, 10, 0}, 60, 10);  // same priority as A, enabled later
  s.brain->Cut();
  s.Frames(1);
  EXPECT_EQ(s.brain->ActiveVirtualCamera(), &c);
  EXPECT_FALSE(s.brain->IsBlending());
  EXPECT_TRUE(s.Position() == Vector3(0, 10, 0));

  // A cut asked for during a blend ends it.
  s.b->SetEnabled(true);
  s.Frames(2);
  EXPECT_TRUE(s.brain->IsBlending());
  s.brain->Cut();
  s.Frames(1);
  EXPECT_FALSE(s.brain->IsBlending());
  EXPECT_TRUE(s.Position() == Vector3(10, 0, 0));
}

TEST(CameraBrain, WithNoVirtualCameraTheCameraKeepsItsOwnTransform) {
  BrainScene s;
  s.a->SetEnabled(false);
  s.Frames(2);
  EXPECT_EQ(s.brain->ActiveVirtualCamera(), nullptr);
  EXPECT_TRUE(s.Position() == Vector3(0, 5, -20));
  EXPECT_FLOAT_EQ(s.camera->FieldOfView(), 50);

  // A virtual camera blends away from the own pose and, once disabled, blends back to it, also
  // after the game moved the camera in between (the own pose is what the game last set).
  const Quaternion ownRotation = Quaternion::Euler(20, 0, 0);
  s.camera->GetTransform().SetRotation(ownRotation);
  s.a->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
  s.a->SetEnabled(true);
  s.Frames(16);
  EXPECT_TRUE(s.Position() == Vector3(0, 0, 0));
  // The game pins the camera's position while the view is elsewhere, as a follow rig does.
  s.camera->GetTransform().SetPosition({0, 5, -20});
  s.a->SetEnabled(false);
  s.Frames(8);
  EXPECT_NEAR(s.Position().y, 2.5f, 1e-4f);
  EXPECT_NEAR(s.camera->FieldOfView(), 45.0f, 1e-3f);
  s.Frames(8);
  EXPECT_TRUE(s.Position() == Vector3(0, 5, -20));
  EXPECT_TRUE(s.camera->GetTransform().Rotation() == ownRotation);
  EXPECT_FLOAT_EQ(s.camera->FieldOfView(), 50);
  s.camera->GetTransform().SetPosition({3, 3, 3});
  s.Frames(2);
  EXPECT_TRUE(s.Position() == Vector3(3, 3, 3));
  EXPECT_EQ(s.switches, (std::vector<std::string>{"A<-own", "own<-A"}));
}

TEST(CameraBrain, BlendsInRealTimeWhenTheGameIsPausedIfAsked) {
  BrainScene s;
  s.Frames(1);
  s.world.GetTime().timeScale = 0;
  s.b->SetEnabled(true);
  s.Frames(8);
  EXPECT_NEAR(s.Position().x, 0.0f, 1e-5f);
  s.brain->SetIgnoreTimeScale(true);
  s.Frames(8);
  EXPECT_NEAR(s.Position().x, 5.0f, 1e-4f);
}

TEST(CameraBrain, ABlendBetweenCamerasThatLookAtASubjectKeepsItInView) {
  BrainScene s;
  SceneObject& subject = s.world.CreateObject("Subject");
  subject.GetTransform().SetPosition({0, 0, 10});
  s.a->GetTransform().SetPosition({-10, 0, 0});
  s.b->GetTransform().SetPosition({0, 0, -20});
  for (VirtualCamera* v : {s.a, s.b}) {
    v->SetLookAt(&subject.GetTransform());
    v->SetLookAtDamping(0);
  }
  s.Frames(1);
  s.b->SetEnabled(true);
  s.a->SetEnabled(false);  // the outgoing camera still answers for its side of the blend
  for (int frame = 1; frame <= 16; ++frame) {
    // The subject moves on during the blend; both ends follow it.
    subject.GetTransform().SetPosition({0.25f * static_cast<float>(frame), 0, 10});
    s.Frames(1);
    const Transform& t = s.camera->GetTransform();
    EXPECT_NEAR(Vector3::Angle(t.Forward(), subject.GetTransform().Position() - t.Position()), 0.0f, 0.05f) << frame;
    EXPECT_NEAR(t.Right().y, 0.0f, 1e-4f) << "no roll, frame " << frame;
  }
  EXPECT_FALSE(s.brain->IsBlending());
}

TEST(VirtualCamera, FollowAndLookAtCatchUpWithDamping) {
  BrainScene s;
  SceneObject& target = s.world.CreateObject("Target");
  target.GetTransform().SetPosition({0, 0, 10});
  s.a->SetFollow(&target.GetTransform());
  s.a->SetFollowOffset({0, 2, -6});
  s.a->SetFollowDamping(0.5f);
  s.a->SetLookAt(&target.GetTransform());
  s.a->SetLookAtDamping(0.0f);
  s.a->SetEnabled(false);
  s.a->SetEnabled(true);

  // The first update after enabling lands on the target.
  s.Frames(1);
  EXPECT_TRUE(s.Position() == Vector3(0, 2, 4));
  EXPECT_TRUE(s.camera->GetTransform().Rotation() == Quaternion::LookRotation(Vector3(0, -2, 6)));

  // Then the target jumps 10 ahead: after the damping time most (95%) of the gap is closed, at any
  // frame rate, and the camera never overshoots.
  target.GetTransform().SetPosition({0, 0, 20});
  s.Frames(8);
  EXPECT_NEAR(s.Position().z, 4.0f + 10.0f * 0.95f, 0.05f);
  s.Frames(40);
  EXPECT_NEAR(s.Position().z, 14.0f, 1e-3f);
  EXPECT_LE(s.Position().z, 14.0f);
  Vector3 forward = s.camera->GetTransform().Forward();
  EXPECT_NEAR(Vector3::Angle(forward, Vector3(0, 0, 20) - s.Position()), 0.0f, 0.1f);

  // In the target's space the offset turns with it.
  s.a->SetFollowSpace(FollowSpace::Target);
  s.a->SetFollowDamping(0.0f);
  target.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
  s.Frames(1);
  EXPECT_TRUE(s.Position() == Vector3(-6, 2, 20));
}

}  // namespace
}  // namespace engine
