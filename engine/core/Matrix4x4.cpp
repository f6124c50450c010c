/*
 * Builds, combines and takes apart 4x4 transforms for column vectors. Translation sits in m[12] to
 * m[14], and in a * b the right-hand matrix acts first. The projections take a camera looking
 * along +z and map depth to -1..1; LookAtView brings world space into that camera's space, so a
 * projection goes on its left.
 */
#include "engine/core/Matrix4x4.h"

#include <cmath>

namespace engine {

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const {
  Matrix4x4 r;
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      // Row of the left matrix times column of the right. The sums go into r, so a = a * b still
      // reads unchanged inputs.
      for (int k = 0; k < 4; ++k) sum += (*this)(row, k) * b(k, col);
      r(row, col) = sum;
    }
  }
  return r;
}

bool Matrix4x4::operator==(const Matrix4x4& b) const {
  for (int i = 0; i < 16; ++i) {
    if (m[i] != b.m[i]) return false;
  }
  return true;
}

bool Matrix4x4::IsApproximately(const Matrix4x4& b, float tolerance) const {
  for (int i = 0; i < 16; ++i) {
    // The tolerance is absolute and applies to each element, so large translations are held to the
    // same margin as rotation terms.
    if (std::fabs(m[i] - b.m[i]) > tolerance) return false;
  }
  return true;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4(p, 1.0f);
  // Dividing by w makes projection matrices work too; w = 0 has no finite point and gives the zero
  // vector.
  float inv = r.w != 0.0f ? 1.0f / r.w : 0.0f;
  return {r.x * inv, r.y * inv, r.z * inv};
}

Matrix4x4 Matrix4x4::Transpose() const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) r(row, col) = (*this)(col, row);
  }
  return r;
}

namespace {
// Cofactor expansion shared by Inverse and Determinant; returns the determinant.
float Adjugate(const float* a, float* inv) {
  // Writes the transposed cofactors, not yet divided by the determinant. inv must not be the same
  // array as a, since later statements still read a. For a scale of (2, 3, 4), inv[0] is 3 * 4 =
  // 12.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Continuing that scale, only the first term is non-zero: 2 * 12 = 24, and Inverse then gets 12
  // / 24 = 0.5 for x.
  return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}
}  // namespace

Matrix4x4 Matrix4x4::Inverse() const {
  Matrix4x4 r;
  float det = Adjugate(m, r.m);
  // A singular matrix, such as a scale with a zero axis, has no inverse; callers get the zero
  // matrix instead of infinities.
  if (det == 0.0f || !std::isfinite(det)) return Zero();
  float inv = 1.0f / det;
  for (float& v : r.m) v *= inv;
  return r;
}

float Matrix4x4::Determinant() const {
  float scratch[16];
  return Adjugate(m, scratch);
}

Vector3 Matrix4x4::LossyScale() const {
  // Column lengths carry no sign: a scale of (-2, 1, 1) reads back as (2, 1, 1).
  return {GetColumn(0).XYZ().Magnitude(), GetColumn(1).XYZ().Magnitude(), GetColumn(2).XYZ().Magnitude()};
}

Quaternion Matrix4x4::Rotation() const {
  Vector3 right = GetColumn(0).XYZ().Normalized();
  Vector3 up = GetColumn(1).XYZ().Normalized();
  Vector3 forward = GetColumn(2).XYZ().Normalized();
  // An axis scaled to zero has lost its direction, so there is no full set of axes to build a
  // rotation from.
  if (right.SqrMagnitude() == 0.0f || up.SqrMagnitude() == 0.0f || forward.SqrMagnitude() == 0.0f) {
    return Quaternion::Identity();
  }
  return Quaternion::FromAxes(right, up, forward);
}

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
  Matrix4x4 r = Identity();
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
  // Only the diagonal is written below, so the default constructor has to leave the rest zero.
  Matrix4x4 r;
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  r.m[15] = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
  // q must have unit length, or the result is not a pure rotation. For 90 degrees about y, y and w
  // are both 0.707, so r(0, 2) = 1 and r(2, 0) = -1, turning +z into +x.
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 r = Identity();
  r(0, 0) = 1.0f - 2.0f * (yy + zz);
  r(0, 1) = 2.0f * (xy - wz);
  r(0, 2) = 2.0f * (xz + wy);
  r(1, 0) = 2.0f * (xy + wz);
  r(1, 1) = 1.0f - 2.0f * (xx + zz);
  r(1, 2) = 2.0f * (yz - wx);
  r(2, 0) = 2.0f * (xz - wy);
  r(2, 1) = 2.0f * (yz + wx);
  r(2, 2) = 1.0f - 2.0f * (xx + yy);
  return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
  Matrix4x4 r = Rotate(rotation);
  // Scaling the columns equals Rotate * Scale without a full product; a point is scaled, then
  // rotated, then moved. With no rotation, scale 2 and position (5, 0, 0), the point (1, 0, 0)
  // lands at (7, 0, 0).
  for (int row = 0; row < 3; ++row) {
    r(row, 0) *= scale.x;
    r(row, 1) *= scale.y;
    r(row, 2) *= scale.z;
  }
  r.m[12] = position.x;
  r.m[13] = position.y;
  r.m[14] = position.z;
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
  float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
  float depth = zFar - zNear;
  Matrix4x4 r;
  r(0, 0) = f / aspect;
  r(1, 1) = f;
  // The camera looks along +z, so clip w is +z (not -z as in a right-handed view).
  r(2, 2) = (zFar + zNear) / depth;
  // After the divide by w, zNear lands at -1 and zFar at 1: with 1 and 3 this row is 2z - 3,
  // giving -1 / 1 at z = 1 and 3 / 3 at z = 3.
  r(2, 3) = -2.0f * zFar * zNear / depth;
  r(3, 2) = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 r = Identity();
  // Each range maps to -1..1 and must not be empty: left 0 and right 10 give 0.2x - 1.
  r(0, 0) = 2.0f / (right - left);
  r(1, 1) = 2.0f / (top - bottom);
  r(2, 2) = 2.0f / (zFar - zNear);
  r(0, 3) = -(right + left) / (right - left);
  r(1, 3) = -(top + bottom) / (top - bottom);
  r(2, 3) = -(zFar + zNear) / (zFar - zNear);
  return r;
}

Matrix4x4 Matrix4x4::LookAtView(Vector3 eye, Vector3 target, Vector3 up) {
  Quaternion rotation = Quaternion::LookRotation(target - eye, up);
  Quaternion inverse = Quaternion::Inverse(rotation);
  // Moves the eye to the origin first, then undoes the camera's rotation; in the other order the
  // offset would stay in world axes.
  return Rotate(inverse) * Translate(-eye);
}

}  // namespace engine
