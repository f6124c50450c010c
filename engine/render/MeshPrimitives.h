// Procedural primitives with normals and UVs, front faces wound clockwise as seen from outside:
// a unit box, a sphere of radius 0.5, a capsule and a cylinder two units tall along y, a cone one
// unit tall, a 10 x 10 ground plane facing up and a unit quad facing -z (towards a default camera).
#pragma once

#include <memory>

#include "engine/render/Mesh.h"

namespace engine {

class MeshPrimitives {
 public:
  static std::unique_ptr<Mesh> Box();
  static std::unique_ptr<Mesh> Sphere(int longitude = 24, int latitude = 16);
  static std::unique_ptr<Mesh> Capsule(int longitude = 24, int capRings = 8);
  static std::unique_ptr<Mesh> Cylinder(int segments = 24);
  static std::unique_ptr<Mesh> Cone(int segments = 24);
  static std::unique_ptr<Mesh> Plane(int divisions = 10);
  static std::unique_ptr<Mesh> Quad();
  // Turns every triangle whose winding disagrees with its vertex normals.
  static void FixWinding(Mesh& mesh);
};

}  // namespace engine
