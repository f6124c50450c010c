// Camera maths without GL: screen points and rays round-trip, viewports offset them, and the main
// camera is the tagged one.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {

// Projects world points to the screen and back under several camera set-ups, then checks which
// camera counts as the main one. Each case changes the projection and viewport of one shared
// camera, whose moved and tilted transform keeps axis mix-ups from cancelling out.
struct CameraCase {
  const char* name;
  bool orthographic;
  ViewportRect rect;
};

TEST(Camera, ScreenPointsAndRaysRoundTrip) {
  World world;
  world.MakeCurrent();
  Camera::SetScreenSize(540, 960);
  SceneObject& o = world.CreateObject("Camera");
  o.GetTransform().SetPosition({1, 3, -6});
  o.GetTransform().SetEulerAngles({20, -15, 0});
  Camera& cam = o.AddComponent<Camera>();
  const CameraCase cases[] = {
      {"perspective", false, {}},
      {"orthographic", true, {}},
      {"right half viewport", false, {0.5f, 0, 0.5f, 1}},
  };
  const Vector3 points[] = {{0, 0, 5}, {2, -1, 10}, {-3, 4, 25}};
  for (const CameraCase& c : cases) {
    cam.SetOrthographic(c.orthographic);
    cam.SetRect(c.rect);
    // Inside this loop the name world means the point and hides the World above.
    for (Vector3 world : points) {
      Vector3 screen = cam.WorldToScreenPoint(world);
      EXPECT_GT(screen.z, 0) << c.name;
      Vector3 back = cam.ScreenToWorldPoint(screen);
      EXPECT_NEAR(Vector3::Distance(back, world), 0, 1e-3f) << c.name;
      Ray ray = cam.ScreenPointToRay(screen);
      Vector3 toPoint = world - ray.origin;
      // Taking away the part of toPoint that runs along the ray leaves the sideways miss, which is
      // zero when the ray passes through the point.
      Vector3 off = toPoint - ray.direction * Vector3::Dot(toPoint, ray.direction);
      EXPECT_NEAR(off.Magnitude(), 0, 1e-3f) << c.name << " ray misses the point";
    }
  }
  // The centre of the screen is straight ahead; the bottom-left corner is pixel 0, 0.
  cam.SetOrthographic(false);
  // The last case left the viewport on the right half. Without this reset, (270, 480), the middle
  // of 540 by 960, would not be straight ahead.
  cam.SetRect({});
  Ray centre = cam.ScreenPointToRay(Vector2(270, 480));
  EXPECT_NEAR(Vector3::Dot(centre.direction, o.GetTransform().Forward()), 1, 1e-5f);
  Vector3 corner = cam.ViewportToWorldPoint({0, 0, 10});
  Vector3 s = cam.WorldToScreenPoint(corner);
  EXPECT_NEAR(s.x, 0, 1e-2f);
  EXPECT_NEAR(s.y, 0, 1e-2f);
}

TEST(Camera, MainIsTheTaggedEnabledCameraElseTheFirst) {
  World world;
  world.MakeCurrent();
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera& first = world.CreateObject("A").AddComponent<Camera>();
  SceneObject& tagged = world.CreateObject("B");
  tagged.SetTag(Camera::kMainCameraTag);
  Camera& main = tagged.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), &main);
  main.SetEnabled(false);
  // A disabled camera is passed over even with the tag, so the untagged one takes its place.
  EXPECT_EQ(Camera::Main(), &first);
}

}  // namespace
}  // namespace engine
