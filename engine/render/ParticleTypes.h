// The settings blocks of a particle system, as designers author them: the main block (lifetime,
// speed, size, colour, gravity, space, limits), emission (rate and bursts), the emitter shape, and
// colour and size over a particle's life. Plain data; ParticleSystem reads them every frame.
#pragma once

#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Color.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Gradient.h"
#include "engine/core/Vector3.h"

namespace engine {

class Random;

enum class ParticleSimulationSpace { Local, World };
enum class ParticleShapeType { Sphere, Hemisphere, Cone, Box };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };
enum class ParticleRenderMode { Billboard, StretchedBillboard };

// The most one particle system may ask for. Data above these is refused (the validator lists it),
// so a typing slip cannot take the memory and the minutes a billion particles would.
inline constexpr int kParticleLimit = 100000;        // maxParticles, and the count of one burst
inline constexpr int kParticleBurstCycleLimit = 10000;
inline constexpr float kParticleRateLimit = 100000.0f;  // per second, and per metre

// A value picked at random between min and max for each particle; data: [min, max].
struct ParticleRange {
  float min = 0.0f;
  float max = 0.0f;
  constexpr ParticleRange() = default;
  // Implicit, so a constant reads as a range of one value.
  constexpr ParticleRange(float constant) : min(constant), max(constant) {}
  constexpr ParticleRange(float lo, float hi) : min(lo), max(hi) {}
  float Pick(Random& random) const;
  float Largest() const { return min > max ? min : max; }
};

struct ParticleMainModule {
  float duration = 5.0f;  // seconds of one emission cycle
  bool looping = true;
  float startDelay = 0.0f;
  ParticleRange startLifetime{5.0f};
  ParticleRange startSpeed{5.0f};
  ParticleRange startSize{1.0f};
  ParticleRange startRotation{0.0f};  // degrees, in the view plane
  Color startColor = Color::White();
  float gravityModifier = 0.0f;  // times 9.81 m/s² downwards
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  float simulationSpeed = 1.0f;
  bool useUnscaledTime = false;  // interface effects that run while the game is paused
  int maxParticles = 1000;
  bool playOnAwake = true;
  void Visit(FieldVisitor& v);
};

// `count` particles at `time` seconds into the cycle, repeated `cycles` times `interval` apart.
struct ParticleBurst {
  float time = 0.0f;
  int count = 30;
  int cycles = 1;
  float interval = 0.01f;
  void Visit(FieldVisitor& v);
};

struct ParticleEmissionModule {
  bool enabled = true;
  float rateOverTime = 10.0f;     // particles per second
  float rateOverDistance = 0.0f;  // particles per metre the emitter moves
  std::vector<ParticleBurst> bursts;
  void Visit(FieldVisitor& v);
};

// Where particles start and which way they fly. Sphere and hemisphere (the +z half) throw them
// outwards, a cone along +z within `angle` of the axis from a disc of `radius`, a box along +z.
// radiusThickness 1 fills the volume, 0 uses only the surface.
struct ParticleShapeModule {
  bool enabled = true;
  ParticleShapeType type = ParticleShapeType::Cone;
  float radius = 1.0f;
  float radiusThickness = 1.0f;
  float angle = 25.0f;  // degrees
  Vector3 boxSize = Vector3::One();
  Vector3 position;
  Vector3 rotation;  // Euler degrees, relative to the system
  float randomizeDirection = 0.0f;  // 0 the shape's direction, 1 any direction
  void Visit(FieldVisitor& v);
  // A start position and unit direction in the system's space.
  void Sample(Random& random, Vector3& position, Vector3& direction) const;
};

// Multiplies the start colour by the gradient at the particle's age (0 born, 1 dead).
struct ParticleColorOverLifetimeModule {
  bool enabled = false;
  Gradient color;
  void Visit(FieldVisitor& v);
};

// Multiplies the start size by the curve at the particle's age (0 born, 1 dead).
struct ParticleSizeOverLifetimeModule {
  bool enabled = false;
  AnimationCurve size = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f);
  void Visit(FieldVisitor& v);
};

}  // namespace engine

template <>
struct engine::FieldTraits<engine::ParticleRange> {
  static void Visit(FieldVisitor& v, std::string_view name, ParticleRange& r) {
    float pair[2] = {r.min, r.max};
    v.VisitFloats(name, pair, 2);
    r.min = pair[0];
    r.max = pair[1];
  }
};

SKYRAIL_ENUM(engine::ParticleSimulationSpace, Local, World);
SKYRAIL_ENUM(engine::ParticleShapeType, Sphere, Hemisphere, Cone, Box);
SKYRAIL_ENUM(engine::ParticleStopBehavior, StopEmitting, StopEmittingAndClear);
SKYRAIL_ENUM(engine::ParticleRenderMode, Billboard, StretchedBillboard);
