/*
 * Checks 4x4 matrices from storage layout up to camera projections. Points are treated as columns,
 * so in a product the rightmost matrix applies first. The tests build matrices with the factory
 * functions, push known points through them and compare with results worked out by hand. Float
 * results use tolerances, since rotations and inverses do not come out exact.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/MathExpect.h"

#include "engine/core/Matrix4x4.h"

namespace engine {
namespace {

using test::ExpectNear;

// An element sits at row + 4 * column: the translation fills 12 to 14, and (2, 1) is index 6.
// Transposing turns the column that was set into a row.
TEST(MathMatrixTest, ColumnMajorLayout) {
  Matrix4x4 t = Matrix4x4::Translate(Vector3(1, 2, 3));
  EXPECT_EQ(t.m[12], 1);
  EXPECT_EQ(t.m[13], 2);
  EXPECT_EQ(t.m[14], 3);
  EXPECT_EQ(t(0, 3), 1);
  EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
  Matrix4x4 m = Matrix4x4::Identity();
  m.SetColumn(1, Vector4(5, 6, 7, 8));
  EXPECT_EQ(m(2, 1), 7);
  EXPECT_EQ(m.m[6], 7);
  EXPECT_EQ(m.Transpose().GetRow(1), Vector4(5, 6, 7, 8));
}

TEST(MathMatrixTest, TRSTransformsPointScaleThenRotateThenMove) {
  Matrix4x4 m = Matrix4x4::TRS(Vector3(10, 0, 0), Quaternion::Euler(0, 90, 0), Vector3(2, 2, 2));
  // (0,0,1) scales to (0,0,2), yaws right to (2,0,0), moves to (12,0,0).
  ExpectNear(m.MultiplyPoint3x4(Vector3::Forward()), Vector3(12, 0, 0));
  ExpectNear(m.MultiplyPoint(Vector3::Forward()), Vector3(12, 0, 0));
  // A direction is scaled and turned but not moved, so the 10 is absent.
  ExpectNear(m.MultiplyVector(Vector3::Forward()), Vector3(2, 0, 0));
  EXPECT_TRUE(m.IsApproximately(Matrix4x4::Translate(Vector3(10, 0, 0)) * Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0)) *
                                Matrix4x4::Scale(Vector3(2, 2, 2))));
}

// Multiplying on both sides catches an inverse that holds on one side alone. The perspective case
// has a last row other than (0, 0, 0, 1), so a shortcut for plain transforms would fail here.
TEST(MathMatrixTest, InverseTimesMatrixIsIdentity) {
  Matrix4x4 cases[] = {
      Matrix4x4::TRS(Vector3(1, -2, 3), Quaternion::Euler(10, 20, 30), Vector3(0.5f, 2, 3)),
      Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000),
      Matrix4x4::Ortho(-4, 4, -3, 3, 0.1f, 50),
      Matrix4x4::LookAtView(Vector3(0, 5, -10), Vector3::Zero()),
  };
  for (const Matrix4x4& m : cases) {
    EXPECT_TRUE((m.Inverse() * m).IsApproximately(Matrix4x4::Identity(), 1e-4f));
    EXPECT_TRUE((m * m.Inverse()).IsApproximately(Matrix4x4::Identity(), 1e-4f));
  }
  // A scale of 0 on one axis cannot be undone; the result is the zero matrix, which callers can
  // test for.
  EXPECT_EQ(Matrix4x4::Scale(Vector3(1, 0, 1)).Inverse(), Matrix4x4::Zero());
  EXPECT_NEAR(Matrix4x4::Scale(Vector3(2, 3, 4)).Determinant(), 24, 1e-5f);
}

// Three different scales make a mix-up of axes visible.
TEST(MathMatrixTest, DecomposesTRS) {
  Vector3 position(4, 5, 6);
  Quaternion rotation = Quaternion::Euler(35, 120, -15);
  Vector3 scale(1, 2, 3);
  Matrix4x4 m = Matrix4x4::TRS(position, rotation, scale);
  EXPECT_EQ(m.GetPosition(), position);
  EXPECT_EQ(m.Rotation(), rotation);
  ExpectNear(m.LossyScale(), scale);
}

TEST(MathMatrixTest, PerspectiveMapsViewDepthToClipRange) {
  Matrix4x4 p = Matrix4x4::Perspective(90, 2, 1, 100);
  // The camera looks along +z: near maps to -1, far to +1, and the frustum edge to the clip edge.
  ExpectNear(p.MultiplyPoint(Vector3(0, 0, 1)), Vector3(0, 0, -1));
  ExpectNear(p.MultiplyPoint(Vector3(0, 0, 100)), Vector3(0, 0, 1));
  // With a 90 degree field of view the half height equals the depth, here 1, and the aspect of 2
  // makes the half width 2. This point is therefore the top right corner of the near plane.
  ExpectNear(p.MultiplyPoint(Vector3(2, 1, 1)), Vector3(1, 1, -1));
  EXPECT_GT((p * Vector4(0, 0, 5, 1)).w, 0);
  Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -3, 3, 0, 10);
  // Orthographic projection accepts a near plane at 0, and x and y do not depend on depth.
  ExpectNear(o.MultiplyPoint(Vector3(4, -3, 0)), Vector3(1, -1, -1));
  ExpectNear(o.MultiplyPoint(Vector3(0, 0, 10)), Vector3(0, 0, 1));
}

TEST(MathMatrixTest, LookAtViewPutsTargetAheadOfCamera) {
  // View space measures from the camera along its gaze, so the origin, 10 ahead, lands at z = 10.
  Matrix4x4 view = Matrix4x4::LookAtView(Vector3(0, 0, -10), Vector3(0, 0, 0));
  ExpectNear(view.MultiplyPoint3x4(Vector3::Zero()), Vector3(0, 0, 10));
  ExpectNear(view.MultiplyPoint3x4(Vector3(1, 1, 0)), Vector3(1, 1, 10));
  // The side view: a camera on +x looking back at the track sees +z to the right and +y up.
  Matrix4x4 side = Matrix4x4::LookAtView(Vector3(10, 0, 0), Vector3::Zero());
  // World z = 2 becomes 2 to the right, y stays 1, and the depth is the camera's distance of 10.
  ExpectNear(side.MultiplyPoint3x4(Vector3(0, 1, 2)), Vector3(2, 1, 10));
}

}  // namespace
}  // namespace engine
