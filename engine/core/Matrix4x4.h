// 4x4 matrices for transforms, cameras and projection. Storage is column-major (m[col * 4 + row]) so
// the array uploads to OpenGL as is. View space is left-handed and looks along +z; Perspective and
// Ortho map it to OpenGL clip space (depth -1 at near, +1 at far).
#pragma once

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

struct Matrix4x4 {
  float m[16] = {};  // all zero by default; use Identity() for the neutral transform

  constexpr Matrix4x4() = default;

  static constexpr Matrix4x4 Zero() { return {}; }
  static constexpr Matrix4x4 Identity() {
    Matrix4x4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
  }

  float& operator()(int row, int col) { return m[col * 4 + row]; }
  float operator()(int row, int col) const { return m[col * 4 + row]; }
  const float* Data() const { return m; }

  Vector4 GetColumn(int col) const { return {m[col * 4], m[col * 4 + 1], m[col * 4 + 2], m[col * 4 + 3]}; }
  void SetColumn(int col, Vector4 v) {
    m[col * 4] = v.x;
    m[col * 4 + 1] = v.y;
    m[col * 4 + 2] = v.z;
    m[col * 4 + 3] = v.w;
  }
  Vector4 GetRow(int row) const { return {m[row], m[4 + row], m[8 + row], m[12 + row]}; }
  void SetRow(int row, Vector4 v) {
    m[row] = v.x;
    m[4 + row] = v.y;
    m[8 + row] = v.z;
    m[12 + row] = v.w;
  }

  Matrix4x4 operator*(const Matrix4x4& b) const;
  Vector4 operator*(Vector4 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
  }
  // Exact element comparison; use IsApproximately for computed matrices.
  bool operator==(const Matrix4x4& b) const;
  bool operator!=(const Matrix4x4& b) const { return !(*this == b); }
  bool IsApproximately(const Matrix4x4& b, float tolerance = 1e-5f) const;

  // Full projective transform of a point, with the divide by w.
  Vector3 MultiplyPoint(Vector3 p) const;
  // Affine transform of a point: ignores the bottom row, so it is cheaper for TRS matrices.
  Vector3 MultiplyPoint3x4(Vector3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  // Direction transform: no translation.
  Vector3 MultiplyVector(Vector3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }

  // The general inverse; the zero matrix when this one is singular.
  Matrix4x4 Inverse() const;
  Matrix4x4 Transpose() const;
  float Determinant() const;

  Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
  // Length of each basis column; the sign of a mirrored axis is not recoverable and is dropped.
  Vector3 LossyScale() const;
  // Rotation of the upper 3x3 with the scale divided out.
  Quaternion Rotation() const;

  static Matrix4x4 Translate(Vector3 t);
  static Matrix4x4 Scale(Vector3 s);
  static Matrix4x4 Rotate(Quaternion q);
  // Translate * Rotate * Scale: scales first, then rotates, then moves.
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // World-to-view matrix of a camera at eye looking at target.
  static Matrix4x4 LookAtView(Vector3 eye, Vector3 target, Vector3 up = Vector3::Up());
};

}  // namespace engine
