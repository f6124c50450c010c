/*
 * Generates the primitive shapes, centred on the origin, as triangle lists with normals and UVs.
 * Each shape fills its own Builder, mostly by passing Grid() a function from (u, v) to position
 * and normal, with Disc() closing open ends. Build() then moves the arrays into a Mesh, which
 * leaves the Builder spent, and has FixWinding() turn triangles to agree with their normals.
 * Shapes can thus list corners without regard to winding, but their normals must be right.
 */
#include "engine/render/MeshPrimitives.h"

#include <cmath>

#include "engine/core/MathUtil.h"

namespace engine {

namespace {

struct Builder {
  std::vector<Vector3> p, n;
  std::vector<Vector2> uv;
  std::vector<uint32_t> idx;

  uint32_t Vertex(Vector3 pos, Vector3 normal, Vector2 t) {
    p.push_back(pos);
    n.push_back(normal);
    uv.push_back(t);
    return static_cast<uint32_t>(p.size() - 1);
  }
  void Tri(uint32_t a, uint32_t b, uint32_t c) { idx.insert(idx.end(), {a, b, c}); }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  // A grid of (cols+1) x (rows+1) vertices from a parametric surface.
  template <class F>
  void Grid(int cols, int rows, F&& surface) {
    // Indices count from the vertices already present, so several parts can share one Builder.
    uint32_t base = static_cast<uint32_t>(p.size());
    for (int r = 0; r <= rows; ++r) {
      for (int c = 0; c <= cols; ++c) {
        // Needs at least one column and one row, since both counts are divisors. The first and
        // last columns of a round shape coincide but keep u of 0 and 1, so a texture wraps without
        // a smeared seam.
        float u = static_cast<float>(c) / cols, v = static_cast<float>(r) / rows;
        Vector3 pos, normal;
        surface(u, v, pos, normal);
        Vertex(pos, normal, {u, v});
      }
    }
    uint32_t stride = static_cast<uint32_t>(cols + 1);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        // With 2 columns the stride is 3, so the cell at row 1, column 0 has corners 3, 4, 7 and
        // 6.
        uint32_t a = base + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(c);
        Quad(a, a + 1, a + stride + 1, a + stride);
      }
    }
  }
  // A flat disc at height y facing up (+1) or down (-1).
  void Disc(int segments, float radius, float y, float facing) {
    // Discs have vertices of their own, which keeps the edge to the side hard: rim normals point
    // straight up or down.
    uint32_t centre = Vertex({0, y, 0}, {0, facing, 0}, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(p.size());
    for (int i = 0; i <= segments; ++i) {
      float a = kTwoPi * static_cast<float>(i) / segments;
      float x = std::sin(a), z = std::cos(a);
      Vertex({x * radius, y, z * radius}, {0, facing, 0}, {0.5f + x * 0.5f, 0.5f + z * 0.5f});
    }
    for (int i = 0; i < segments; ++i) Tri(centre, first + static_cast<uint32_t>(i), first + static_cast<uint32_t>(i) + 1);
  }
  std::unique_ptr<Mesh> Build(const char* name) {
    auto mesh = std::make_unique<Mesh>(name);
    mesh->SetVertices(std::move(p));
    mesh->SetNormals(std::move(n));
    mesh->SetUvs(std::move(uv));
    mesh->SetIndices(std::move(idx));
    MeshPrimitives::FixWinding(*mesh);
    return mesh;
  }
  static constexpr float kTwoPi = 6.28318530718f;
};

}  // namespace

void MeshPrimitives::FixWinding(Mesh& mesh) {
  const auto& p = mesh.Vertices();
  const auto& n = mesh.Normals();
  // Without a normal for each vertex there is nothing to judge the winding by.
  if (n.size() != p.size()) return;
  std::vector<uint32_t> idx = mesh.Indices();
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
    Vector3 face = Vector3::Cross(p[b] - p[a], p[c] - p[a]);
    // A negative dot product means the face looks away from its normals, and swapping two corners
    // turns it. A one-cell Plane starts with the cross product (0, -100, 0) against normals
    // pointing up, so it is swapped.
    if (Vector3::Dot(face, n[a] + n[b] + n[c]) < 0) std::swap(idx[t + 1], idx[t + 2]);
  }
  mesh.SetIndices(std::move(idx));
}

std::unique_ptr<Mesh> MeshPrimitives::Box() {
  Builder b;
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& nrm : normals) {
    // Two axes spanning the face.
    Vector3 u = std::fabs(nrm.y) > 0.5f ? Vector3(1, 0, 0) : Vector3::Cross(Vector3::Up(), nrm);
    Vector3 v = Vector3::Cross(nrm, u);
    Vector3 c = nrm * 0.5f;
    uint32_t i0 = b.Vertex(c - u * 0.5f - v * 0.5f, nrm, {0, 0});
    uint32_t i1 = b.Vertex(c + u * 0.5f - v * 0.5f, nrm, {1, 0});
    uint32_t i2 = b.Vertex(c + u * 0.5f + v * 0.5f, nrm, {1, 1});
    uint32_t i3 = b.Vertex(c - u * 0.5f + v * 0.5f, nrm, {0, 1});
    b.Quad(i0, i1, i2, i3);
  }
  return b.Build("Box");
}

std::unique_ptr<Mesh> MeshPrimitives::Sphere(int lon, int lat) {
  Builder b;
  b.Grid(lon, lat, [](float u, float v, Vector3& pos, Vector3& nrm) {
    // v runs from the bottom pole to the top one, phi from -90 to 90 degrees. Each pole is a whole
    // row of vertices at one point, with differing u.
    float theta = u * Builder::kTwoPi, phi = (v - 0.5f) * 3.14159265f;
    nrm = {std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta)};
    pos = nrm * 0.5f;
  });
  return b.Build("Sphere");
}

std::unique_ptr<Mesh> MeshPrimitives::Capsule(int lon, int capRings) {
  Builder b;
  // One surface: the lower cap, the straight middle (the rows at v of 0.5 meet) and the upper cap.
  int rows = capRings * 2 + 1;
  b.Grid(lon, rows, [&](float u, float v, Vector3& pos, Vector3& nrm) {
    // Rounding recovers the row that Grid() divided by rows; truncating could land one row too
    // low. With 8 cap rings, rows 0 to 8 form the lower cap and 9 to 17 the upper. Rows 8 and 9
    // both have phi 0 and span the straight part from y -0.5 to 0.5.
    int row = static_cast<int>(std::lround(v * rows));
    float theta = u * Builder::kTwoPi;
    float phi;
    float yOffset;
    if (row <= capRings) {
      phi = (static_cast<float>(row) / capRings - 1.0f) * 1.5707963f;
      yOffset = -0.5f;
    } else {
      phi = (static_cast<float>(row - capRings - 1) / capRings) * 1.5707963f;
      yOffset = 0.5f;
    }
    nrm = {std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta)};
    pos = nrm * 0.5f + Vector3(0, yOffset, 0);
  });
  return b.Build("Capsule");
}

std::unique_ptr<Mesh> MeshPrimitives::Cylinder(int segments) {
  Builder b;
  b.Grid(segments, 1, [](float u, float v, Vector3& pos, Vector3& nrm) {
    float theta = u * Builder::kTwoPi;
    nrm = {std::sin(theta), 0, std::cos(theta)};
    // Radius 0.5 and y from -1 to 1, so the height is 2, as for the capsule.
    pos = nrm * 0.5f + Vector3(0, v * 2.0f - 1.0f, 0);
  });
  b.Disc(segments, 0.5f, 1.0f, 1.0f);
  b.Disc(segments, 0.5f, -1.0f, -1.0f);
  return b.Build("Cylinder");
}

std::unique_ptr<Mesh> MeshPrimitives::Cone(int segments) {
  Builder b;
  // The side's normal leans up by the slope: radius 0.5 over height 1.
  b.Grid(segments, 1, [](float u, float v, Vector3& pos, Vector3& nrm) {
    float theta = u * Builder::kTwoPi;
    Vector3 out{std::sin(theta), 0, std::cos(theta)};
    // In (outward, up) terms the side runs along (-0.5, 1), and (1, 0.5) is perpendicular to it:
    // -0.5 + 0.5 = 0.
    nrm = (out + Vector3(0, 0.5f, 0)).Normalized();
    pos = out * (0.5f * (1.0f - v)) + Vector3(0, v - 0.5f, 0);
  });
  b.Disc(segments, 0.5f, -0.5f, -1.0f);
  return b.Build("Cone");
}

std::unique_ptr<Mesh> MeshPrimitives::Plane(int divisions) {
  Builder b;
  b.Grid(divisions, divisions, [](float u, float v, Vector3& pos, Vector3& nrm) {
    // The size stays 10 by 10 whatever the divisions; 10 divisions give 121 vertices and 200
    // triangles.
    pos = {(u - 0.5f) * 10.0f, 0, (v - 0.5f) * 10.0f};
    nrm = Vector3::Up();
  });
  return b.Build("Plane");
}

std::unique_ptr<Mesh> MeshPrimitives::Quad() {
  Builder b;
  b.Grid(1, 1, [](float u, float v, Vector3& pos, Vector3& nrm) {
    pos = {u - 0.5f, v - 0.5f, 0};
    nrm = Vector3::Back();
  });
  return b.Build("Quad");
}

}  // namespace engine
