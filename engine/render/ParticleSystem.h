// Particle effects (sparks, smoke, explosions): emission by rate and bursts from a shape, motion
// under gravity in local or world space, camera-facing quads in one dynamic mesh per system. Play,
// Stop and Clear reach child systems; randomness comes from a stream seeded by the world's.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleTypes.h"
#include "engine/render/Renderer.h"

namespace engine {

class ParticleSystem : public Renderer {
 public:
  struct Particle {
    Vector3 position;  // in the simulation space
    Vector3 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 1.0f;
    float rotation = 0.0f;  // degrees
    Color color;
  };

  ParticleSystem();

  ParticleMainModule& Main() { return main_; }
  const ParticleMainModule& Main() const { return main_; }
  ParticleEmissionModule& Emission() { return emission_; }
  ParticleShapeModule& Shape() { return shape_; }
  ParticleColorOverLifetimeModule& ColorOverLifetime() { return colorOverLifetime_; }
  ParticleSizeOverLifetimeModule& SizeOverLifetime() { return sizeOverLifetime_; }
  // Stretched billboards point along the velocity: length = size × lengthScale + speed × velocityScale.
  ParticleRenderMode RenderMode() const { return renderMode_; }
  void SetRenderMode(ParticleRenderMode m) { renderMode_ = m; }
  float LengthScale() const { return lengthScale_; }
  void SetLengthScale(float s) { lengthScale_ = s; }
  float VelocityScale() const { return velocityScale_; }
  void SetVelocityScale(float s) { velocityScale_ = s; }
  // 0 draws a seed from the world's random stream when the system wakes; any other value makes
  // every Play from stopped repeat the same pattern.
  uint32_t RandomSeed() const { return randomSeed_; }
  void SetRandomSeed(uint32_t seed);

  // Starts a cycle from the beginning; resumes when paused, and does nothing while a cycle emits.
  void Play(bool withChildren = true);
  // Freezes emission and particles until Play.
  void Pause(bool withChildren = true);
  // Ends emission; the particles live out their lifetimes unless the behaviour clears them.
  void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void Clear(bool withChildren = true);
  // Emits now, whatever the state (up to maxParticles).
  void Emit(int count);

  // From Play until Stop, or until a cycle that does not loop has ended and its particles died.
  bool IsPlaying() const { return playing_ && !paused_; }
  bool IsEmitting() const { return emitting_ && !paused_; }
  bool IsPaused() const { return paused_; }
  bool IsStopped() const { return !playing_ && !paused_ && particles_.empty(); }
  // Playing or holding particles (children included when asked).
  bool IsAlive(bool withChildren = true) const;
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& Particles() const { return particles_; }
  // Seconds into the current cycle.
  float Time() const { return cycleTime_; }
  // The systems on active child objects (this object's own other systems too), not this one.
  std::vector<ParticleSystem*> ChildSystems() const;

  // Advances emission and particles by dt seconds of effect time (OnLateFrame does it each frame).
  void Simulate(float dt);
  // A process that never draws (headless) keeps each particle's birth, age and death, which game
  // code reads through IsAlive and ParticleCount, and skips where it is and how it moves.
  static void SetUnseen(bool unseen);
  static bool Unseen();
  // The quads as seen by `camera` (Submit does this for each camera).
  const Mesh& BuildMesh(const Camera& camera);
  const Mesh& GeometryMesh() const { return *mesh_; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override;
  Bounds WorldBounds() const override;
  void Submit(DrawList& list, const Camera& camera) override;
  // Designer fields: "main", "emission", "shape", "colorOverLifetime", "sizeOverLifetime" (blocks
  // as in ParticleTypes.h), renderMode, lengthScale, velocityScale, randomSeed, and the renderer's.
  void Visit(FieldVisitor& v) override;

 private:
  void Restart();
  void EmitSpan(float from, float to, float after);
  bool Full() const;
  void Spawn(float age);
  Vector3 ToWorld(Vector3 p) const;
  Vector3 Gravity() const;

  ParticleMainModule main_;
  ParticleEmissionModule emission_;
  ParticleShapeModule shape_;
  ParticleColorOverLifetimeModule colorOverLifetime_;
  ParticleSizeOverLifetimeModule sizeOverLifetime_;
  ParticleRenderMode renderMode_ = ParticleRenderMode::Billboard;
  float lengthScale_ = 2.0f;
  float velocityScale_ = 0.0f;
  uint32_t randomSeed_ = 0;

  std::vector<Particle> particles_;
  Random random_;
  bool playing_ = false;
  bool emitting_ = false;
  bool paused_ = false;
  float cycleTime_ = 0.0f;
  float delayLeft_ = 0.0f;
  float rateCarry_ = 0.0f;
  float distanceCarry_ = 0.0f;
  Vector3 lastEmitter_;
  bool hasLastEmitter_ = false;
  std::vector<int> burstsFired_;

  std::unique_ptr<Mesh> mesh_;
  std::vector<Vector3> positions_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uvs_;
  std::vector<Color32> colors_;
  std::vector<uint32_t> indices_;
};

}  // namespace engine
