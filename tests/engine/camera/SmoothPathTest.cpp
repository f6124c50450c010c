// Smooth paths: length and positions by distance, path units and normalised units on open and
// looped paths, the path's transform, a follower, the debug line, and a path with too few points.
#include <gtest/gtest.h>

#include "engine/camera/CameraTypes.h"
#include "engine/camera/PathFollower.h"
#include "engine/camera/SmoothPath.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneManager.h"
#include "engine/render/LineRenderer.h"

namespace engine {
namespace {

// Checks axis by axis, so a failure shows which coordinate is off. The tolerance bounds a single
// axis, not the straight distance between the two points.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what = {}) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A world holding one path. The component belongs to the world, so `path` is valid only as long as
// this scene lives. The object keeps its starting transform unless a test moves it, which lets the
// tests below give expected world positions in the waypoints' own numbers.
struct PathScene {
  World world;
  SmoothPath* path = nullptr;
  explicit PathScene(std::vector<Vector3> points, bool looped = false) {
    world.MakeCurrent();
    path = &world.CreateObject("Path").AddComponent<SmoothPath>();
    path->SetWaypoints(std::move(points));
    path->SetLooped(looped);
  }
};

TEST(SmoothPath, AStraightTwoPointPathIsItsChordAtEvenSpeed) {
  PathScene s({{0, 0, 0}, {0, 3, 4}});
  // The chord from (0,0,0) to (0,3,4) is sqrt(9 + 16) = 5 long, so distance d lies at d / 5 of it
  // and the unit tangent is (0, 0.6, 0.8).
  EXPECT_NEAR(s.path->Length(), 5.0f, 1e-4f);
  EXPECT_FLOAT_EQ(s.path->MaxPathPosition(), 1.0f);
  struct Case {
    float position;
    PathUnits units;
    Vector3 expected;
  };
  // Two points make one segment: 1 in path units, 1 normalised and 5 in distance. Normalised 0.25
  // is therefore 1.25 units along, at (0, 0.75, 1).
  const Case cases[] = {
      {0.0f, PathUnits::Distance, {0, 0, 0}},   {2.5f, PathUnits::Distance, {0, 1.5f, 2}},
      {1.0f, PathUnits::Distance, {0, 0.6f, 0.8f}},
      {0.5f, PathUnits::PathUnits, {0, 1.5f, 2}}, {0.25f, PathUnits::Normalized, {0, 0.75f, 1}},
      // An open path clamps at both ends.
      {7.0f, PathUnits::Distance, {0, 3, 4}},   {-1.0f, PathUnits::Distance, {0, 0, 0}},
      {3.0f, PathUnits::PathUnits, {0, 3, 4}},  {1.5f, PathUnits::Normalized, {0, 3, 4}},
  };
  for (const Case& c : cases) {
    ExpectNear(s.path->EvaluatePosition(c.position, c.units), c.expected, 1e-4f,
               "at " + std::to_string(c.position) + " units " + std::to_string(static_cast<int>(c.units)));
    // This also runs for the clamped rows, so past either end the tangent must still be the unit
    // direction and not fall to zero.
    ExpectNear(s.path->EvaluateTangent(c.position, c.units), {0, 0.6f, 0.8f}, 1e-4f);
  }
}

TEST(SmoothPath, AnOpenCurveGoesThroughItsWaypointsAndIsMeasuredAlongTheCurve) {
  const std::vector<Vector3> points{{0, 0, 0}, {0, 2, 4}, {0, 0, 8}, {0, -1, 12}};
  PathScene s(points);
  const float length = s.path->Length();
  // Longer than the chords' sum is impossible; much longer would mean a loopy curve.
  float chords = 0;
  // The chords are about 4.47, 4.47 and 4.12 long, 13.07 in all, so the measured length has to lie
  // between roughly 13.07 and 14.37.
  for (size_t i = 1; i < points.size(); ++i) chords += Vector3::Distance(points[i - 1], points[i]);
  EXPECT_GE(length, chords - 1e-3f);
  EXPECT_LT(length, chords * 1.1f);

  // A round trip: waypoint i sits at path unit i, FromPathUnits gives the distance to it, the
  // position at that distance must be the waypoint, and ToPathUnits must lead back to i.
  for (size_t i = 0; i < points.size(); ++i) {
    float d = s.path->FromPathUnits(static_cast<float>(i), PathUnits::Distance);
    ExpectNear(s.path->EvaluatePosition(d), points[i], 1e-3f, "waypoint " + std::to_string(i));
    EXPECT_NEAR(s.path->ToPathUnits(d, PathUnits::Distance), static_cast<float>(i), 1e-3f);
  }
  // Distance units are even: equal steps in distance are equal steps along the curve.
  const int steps = 200;
  for (int k = 1; k < steps; ++k) {
    float d0 = length * static_cast<float>(k - 1) / steps, d1 = length * static_cast<float>(k) / steps;
    // The straight line between two neighbouring samples stands in for the arc between them. With
    // steps of about 0.07 units the two hardly differ, and the 3 percent allowance covers what
    // bending and measuring add.
    EXPECT_NEAR(Vector3::Distance(s.path->EvaluatePosition(d0), s.path->EvaluatePosition(d1)), length / steps,
                length / steps * 0.03f)
        << "step " << k;
  }
  ExpectNear(s.path->EvaluatePosition(length + 3.0f), points.back(), 1e-4f);
  // Half in normalised units means half the length, not half the waypoints, so it has to agree
  // with the distance reading.
  ExpectNear(s.path->EvaluatePosition(0.5f, PathUnits::Normalized),
             s.path->EvaluatePosition(length * 0.5f, PathUnits::Distance), 1e-4f);
}

TEST(SmoothPath, ALoopedPathClosesSmoothlyAndWrapsPastEitherEnd) {
  // A square: the loop returns to its first point with a tangent that does not jump.
  PathScene s({{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}}, true);
  // The segment from the last point back to the first counts too, so four points give 4 path units
  // here, where an open path would have 3.
  EXPECT_FLOAT_EQ(s.path->MaxPathPosition(), 4.0f);
  const float length = s.path->Length();
  // Four straight sides add up to 16 and three to 12. The bound of 13.6 shows that the closing
  // side is measured as well.
  EXPECT_GT(length, 4 * 4 * 0.85f);
  ExpectNear(s.path->EvaluatePosition(length), {0, 0, 0}, 1e-3f);
  // The sample is taken just short of the seam so that it uses the closing segment's own tangent.
  // At the full length, wrapping could turn this into a comparison of the start with itself.
  ExpectNear(s.path->EvaluateTangent(length - 1e-3f), s.path->EvaluateTangent(0.0f), 1e-2f);
  for (float d : {0.7f, 3.0f, 9.5f}) {
    ExpectNear(s.path->EvaluatePosition(d + length), s.path->EvaluatePosition(d), 1e-3f, "lap at " + std::to_string(d));
    // Going back two laps checks that negative distances wrap into the lap too, which a plain
    // remainder would leave negative.
    ExpectNear(s.path->EvaluatePosition(d - 2 * length), s.path->EvaluatePosition(d), 1e-3f);
    EXPECT_NEAR(s.path->Standardize(d + 3 * length, PathUnits::Distance), d, 1e-3f);
  }
  // A lap is 4 path units, so 4.5 wraps to 0.5. In normalised units a lap is 1, so -0.25 below
  // wraps to 0.75.
  ExpectNear(s.path->EvaluatePosition(4.5f, PathUnits::PathUnits), s.path->EvaluatePosition(0.5f, PathUnits::PathUnits),
             1e-5f);
  ExpectNear(s.path->EvaluatePosition(-0.25f, PathUnits::Normalized),
             s.path->EvaluatePosition(0.75f, PathUnits::Normalized), 1e-4f);
}

TEST(SmoothPath, WaypointsAreLocalToThePathsObject) {
  PathScene s({{0, 0, 0}, {0, 0, 10}});
  Transform& t = s.path->GetTransform();
  // A yaw of 90 degrees turns local +Z into world +X. Four units along the path from (5, 1, 0) is
  // then (9, 1, 0), while the local reading stays at (0, 0, 4).
  t.SetPositionAndRotation({5, 1, 0}, Quaternion::Euler(0, 90, 0));
  ExpectNear(s.path->EvaluatePosition(4.0f), {9, 1, 0}, 1e-4f);
  ExpectNear(s.path->EvaluateTangent(4.0f), {1, 0, 0}, 1e-4f);
  EXPECT_TRUE(s.path->EvaluateOrientation(4.0f) == Quaternion::Euler(0, 90, 0));
  ExpectNear(s.path->EvaluateLocalPosition(4.0f), {0, 0, 4}, 1e-4f);

  // Changing the points rebuilds the measure.
  s.path->SetWaypoints({{0, 0, 0}, {0, 0, 2}});
  // The path has already been evaluated with its first points, so a measure kept from then would
  // still say 10.
  EXPECT_NEAR(s.path->Length(), 2.0f, 1e-4f);
}

TEST(PathFollower, TravelsAtItsSpeedFacingAlongThePathAndLapsALoop) {
  PathScene s({{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}}, true);
  auto& follower = s.world.CreateObject("Cart").AddComponent<PathFollower>();
  follower.SetPath(s.path);
  follower.SetSpeed(4);
  const Transform& t = follower.GetTransform();
  for (int i = 0; i < 8; ++i) s.world.Frame(0.125f);  // 4 units
  // Eight frames of 0.125 s at speed 4 make 4 units. Both the frame time and the step of 0.5 are
  // exact in binary, so the sum gathers no rounding.
  EXPECT_NEAR(follower.Distance(), 4.0f, 1e-4f);
  ExpectNear(t.Position(), s.path->EvaluatePosition(4.0f), 1e-5f);
  ExpectNear(t.Forward(), s.path->EvaluateTangent(4.0f), 1e-4f);
  // A whole lap later it is back in the same place, its distance kept within one lap.
  const float length = s.path->Length();
  // No frame runs between this call and the checks, so SetDistance itself has to wrap the distance
  // and move the transform.
  follower.SetDistance(4.0f + length);
  EXPECT_NEAR(follower.Distance(), 4.0f, 1e-3f);
  ExpectNear(t.Position(), s.path->EvaluatePosition(4.0f), 1e-3f);

  // On an open path it stops at the end.
  s.path->SetLooped(false);
  // Opening the path removes the closing segment, so its end is now the last waypoint, (4, 0, 0).
  // The 100 is clamped to the new, shorter length and not wrapped.
  follower.SetDistance(100.0f);
  EXPECT_NEAR(follower.Distance(), s.path->Length(), 1e-4f);
  ExpectNear(t.Position(), {4, 0, 0}, 1e-4f);
}

// Loads scenes from JSON held in memory. The camera types are registered and the project is loaded
// before a test asks for a scene, and the console is silent meanwhile because some loads are meant
// to fail. `scenes` is built from `world` and `database`, so it must stay declared after them.
class SmoothPathData : public ::testing::Test {
 protected:
  SmoothPathData() {
    RegisterCameraTypes();
    logging::SetConsoleEnabled(false);
    database.SetMemoryFile("project.json", R"({"layers": ["Default"], "firstScene": "Main"})");
    std::vector<DataError> errors;
    EXPECT_TRUE(database.LoadProject(errors));
  }
  ~SmoothPathData() override { logging::SetConsoleEnabled(true); }
  World world;
  AssetDatabase database{"/nonexistent-asset-root"};
  SceneManager scenes{world, database};
};

TEST_F(SmoothPathData, APathWithFewerThanTwoPointsIsALoadErrorNamingFileAndField) {
  struct Case {
    const char* fields;
    const char* message;
  };
  // The messages are searched for as substrings. The last one stops after the lower limit, so the
  // test does not depend on the upper limit for the resolution.
  const Case cases[] = {
      {R"("waypoints": [])", "/objects/0/components/0/waypoints: a path needs at least two points, found 0"},
      {R"("waypoints": [[0, 0, 0]])", "/objects/0/components/0/waypoints: a path needs at least two points, found 1"},
      {R"("waypoints": [[0, 0, 0], [1, 0, 0]], "resolution": 0)", "/objects/0/components/0/resolution: must be from 1"},
  };
  for (const Case& c : cases) {
    database.SetMemoryFile("scenes/Bad.json", std::string(R"({"objects": [{"name": "Track", "components": [
      {"type": "SmoothPath", )") + c.fields + "}]}]}");
    std::vector<DataError> errors;
    EXPECT_FALSE(scenes.LoadScene("Bad", &errors)) << c.fields;
    // An assertion, not an expectation, because errors[0] is read next and the list must not be
    // empty.
    ASSERT_EQ(errors.size(), 1u) << c.fields;
    EXPECT_NE(errors[0].Message().find(std::string("scenes/Bad.json: ") + c.message), std::string::npos)
        << errors[0].Message();
  }
}

TEST_F(SmoothPathData, TheDebugLineTracesTheCurveWhenAsked) {
  database.SetMemoryFile("scenes/Main.json", R"({"objects": [
    {"name": "Loop", "transform": {"position": [0, 2, 0]}, "components": [{"type": "SmoothPath", "looped": true,
      "drawDebugLine": true, "waypoints": [[0, 0, 0], [0, 0, 4], [4, 0, 4], [4, 0, 0]]}]},
    {"name": "Quiet", "components": [{"type": "SmoothPath", "waypoints": [[0, 0, 0], [0, 0, 4]]}]}]})");
  std::vector<DataError> errors;
  ASSERT_TRUE(scenes.LoadScene("Main", &errors));
  SceneObject* loop = world.Find("Loop");
  auto* path = loop->GetComponent<SmoothPath>();
  auto* line = loop->GetComponent<LineRenderer>();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->Enabled());
  EXPECT_TRUE(line->Loop());
  // The points are in the object's own space, so the line moves with the object, here raised to y
  // = 2. That is why they are compared with EvaluateLocalPosition below.
  EXPECT_FALSE(line->UseWorldSpace());
  ASSERT_GE(line->PositionCount(), 16);
  // Every point of the line lies on the curve: it starts at the first waypoint and passes the others.
  ExpectNear(line->GetPosition(0), {0, 0, 0}, 1e-5f);
  for (int k = 0; k < line->PositionCount(); ++k) {
    Vector3 p = line->GetPosition(k);
    // The line closes itself, so N points split the 4 path units into N steps and the start is not
    // repeated at the end. With 16 points, point 4 would be at path unit 1, the waypoint (0, 0,
    // 4).
    float d = path->FromPathUnits(4.0f * static_cast<float>(k) / static_cast<float>(line->PositionCount()),
                                  PathUnits::Distance);
    ExpectNear(p, path->EvaluateLocalPosition(d), 2e-2f, "line point " + std::to_string(k));
  }
  // A path that never asked for the line gets no renderer at all. Switching the line off later, as
  // below, keeps the renderer and only disables it.
  EXPECT_EQ(world.Find("Quiet")->GetComponent<LineRenderer>(), nullptr);
  path->SetDrawDebugLine(false);
  EXPECT_FALSE(line->Enabled());
}

}  // namespace
}  // namespace engine
