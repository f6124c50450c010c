/*
 * Simulates particles on the CPU and turns them into camera-facing quads. Each late frame Simulate
 * ages and moves the living particles, then walks the emission cycle, where EmitSpan works out
 * births and Spawn places each one as if it had been flying since its exact birth time. Submit
 * rebuilds one shared mesh in world space for the camera at hand and lists it once per material.
 * playing_, emitting_ and paused_ are separate: a one-shot stops emitting at the end of its cycle
 * but counts as playing until its last particle dies. Control calls can pass to child systems,
 * always with withChildren false, so no system is reached twice.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/FrameStats.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
}  // namespace

ParticleSystem::ParticleSystem() : mesh_(std::make_unique<Mesh>("Particles")) { mesh_->MarkDynamic(); }

// Zero means no fixed seed: the generator then carries on from its present state.
void ParticleSystem::SetRandomSeed(uint32_t seed) {
  randomSeed_ = seed;
  if (seed) random_.SetSeed(seed);
}

std::vector<ParticleSystem*> ParticleSystem::ChildSystems() const {
  std::vector<ParticleSystem*> all = GetComponentsInChildren<ParticleSystem>();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  return all;
}

namespace {
// The systems ChildSystems lists, in its order, visited without making the list: playing and
// stopping happen while the game runs and must not allocate. Stops at the first f that answers true.
template <class F>
bool AnyChild(const ParticleSystem& self, F&& f) {
  return self.AnyComponentInChildren<ParticleSystem>(false, [&](ParticleSystem* c) { return c != &self && f(c); });
}
}  // namespace

// Resets the cycle but leaves living particles alone. A fixed seed is set again here, so each run
// draws the same random sequence.
void ParticleSystem::Restart() {
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0.0f;
  delayLeft_ = std::max(main_.startDelay, 0.0f);
  rateCarry_ = 0.0f;
  distanceCarry_ = 0.0f;
  hasLastEmitter_ = false;
  burstsFired_.assign(emission_.bursts.size(), 0);
  if (randomSeed_) random_.SetSeed(randomSeed_);
}

void ParticleSystem::Play(bool withChildren) {
  // A system paused in mid-cycle resumes where it was, since Restart runs only when it is stopped
  // or done emitting.
  paused_ = false;
  // A finished one-shot whose particles still fly starts a new cycle: hit sparks replay at once.
  if (!playing_ || !emitting_) Restart();
  if (withChildren)
    AnyChild(*this, [](ParticleSystem* child) {
      child->Play(false);
      return false;
    });
}

void ParticleSystem::Pause(bool withChildren) {
  // An idle system does not take the pause.
  if (playing_ || !particles_.empty()) paused_ = true;
  if (withChildren)
    AnyChild(*this, [](ParticleSystem* child) {
      child->Pause(false);
      return false;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  playing_ = false;
  emitting_ = false;
  // Clearing the pause lets particles left by a plain stop fly on and die, as Simulate does
  // nothing while paused.
  paused_ = false;
  if (behavior == ParticleStopBehavior::StopEmittingAndClear) particles_.clear();
  if (withChildren)
    AnyChild(*this, [behavior](ParticleSystem* child) {
      child->Stop(false, behavior);
      return false;
    });
}

void ParticleSystem::Clear(bool withChildren) {
  particles_.clear();
  if (withChildren)
    AnyChild(*this, [](ParticleSystem* child) {
      child->Clear(false);
      return false;
    });
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count && !Full(); ++i) Spawn(0.0f);
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (playing_ || !particles_.empty()) return true;
  return withChildren && AnyChild(*this, [](ParticleSystem* child) { return child->IsAlive(false); });
}

// Works in the space the particles are stored in: for local simulation the world's downward pull
// is turned into the object's axes, so particles still fall down when the emitter is tilted.
Vector3 ParticleSystem::Gravity() const {
  Vector3 g(0.0f, -kGravity * main_.gravityModifier, 0.0f);
  if (main_.simulationSpace == ParticleSimulationSpace::Local) g = GetTransform().InverseTransformDirection(g);
  return g;
}

Vector3 ParticleSystem::ToWorld(Vector3 p) const {
  return main_.simulationSpace == ParticleSimulationSpace::Local ? GetTransform().TransformPoint(p) : p;
}

bool ParticleSystem::Full() const {
  // Code may set any number; the data limit holds here too.
  return static_cast<int>(particles_.size()) >= std::min(main_.maxParticles, kParticleLimit);
}

namespace {
// One flag for all systems. While it is set, particles are born, age and die as usual, but their
// positions and velocities are not worked out.
bool g_unseen = false;
}

void ParticleSystem::SetUnseen(bool unseen) { g_unseen = unseen; }
bool ParticleSystem::Unseen() { return g_unseen; }

// Adds a particle that is already age seconds old. One that would have died by now is dropped, so
// every stored particle has a positive lifetime greater than its age, and age / lifetime can be
// divided without a check.
void ParticleSystem::Spawn(float age) {
  if (Full()) return;
  Vector3 position, direction;
  // All random draws come before the early returns below, so the sequence is the same whether or
  // not the particle is kept or seen.
  shape_.Sample(random_, position, direction);
  Particle p;
  float speed = main_.startSpeed.Pick(random_);
  p.lifetime = main_.startLifetime.Pick(random_);
  p.size = main_.startSize.Pick(random_);
  p.rotation = main_.startRotation.Pick(random_);
  p.color = main_.startColor;
  if (p.lifetime <= 0.0f || age >= p.lifetime) return;
  if (g_unseen) {
    p.age = age;
    particles_.push_back(p);
    return;
  }
  if (main_.simulationSpace == ParticleSimulationSpace::World) {
    const Transform& t = GetTransform();
    position = t.TransformPoint(position);
    direction = t.TransformDirection(direction);
  }
  // Particles born earlier in the frame have already travelled for `age` seconds.
  Vector3 g = Gravity();
  p.velocity = direction * speed;
  p.position = position + p.velocity * age + g * (0.5f * age * age);
  p.velocity += g * age;
  p.age = age;
  particles_.push_back(p);
}

// Emits what falls due between from and to, in seconds of the cycle. after is the part of the
// frame left beyond to, and is added to each particle's age.
void ParticleSystem::EmitSpan(float from, float to, float after) {
  if (!emission_.enabled) return;
  float span = to - from;
  const float rate = std::min(emission_.rateOverTime, kParticleRateLimit);
  if (rate > 0.0f && span > 0.0f) {
    // The fraction of a particle left over is carried to the next span. At rate 10 with a carry of
    // 0.5, a span from 0 to 0.25 brings the count to 3, and the particles are born at 0.05, 0.15
    // and 0.25. Births that find the system full are lost, not postponed.
    float carry = rateCarry_;
    rateCarry_ += rate * span;
    int n = static_cast<int>(std::floor(rateCarry_));
    rateCarry_ -= static_cast<float>(n);
    // Each particle is born when the running count crosses its whole number.
    for (int k = 1; k <= n && !Full(); ++k) {
      float born = from + (static_cast<float>(k) - carry) / rate;
      Spawn(std::max(to - born, 0.0f) + after);
    }
  }
  // The burst list may have changed since Restart; added entries start as not fired.
  burstsFired_.resize(emission_.bursts.size(), 0);
  for (size_t i = 0; i < emission_.bursts.size(); ++i) {
    const ParticleBurst& b = emission_.bursts[i];
    int cycles = std::max(b.cycles, 1);
    // The fired count keeps a burst from repeating in later frames of the cycle. Time 0.5,
    // interval 0.25 and 3 cycles fire at 0.5, 0.75 and 1.0; one long span can fire several, each
    // with its own age.
    while (burstsFired_[i] < cycles) {
      float at = b.time + static_cast<float>(burstsFired_[i]) * std::max(b.interval, 0.0f);
      if (at > to) break;
      float age = std::max(to - at, 0.0f) + after;
      for (int k = 0; k < b.count && !Full(); ++k) Spawn(age);
      ++burstsFired_[i];
    }
  }
}

void ParticleSystem::Simulate(float dt) {
  if (paused_ || dt <= 0.0f) return;
  dt *= std::max(main_.simulationSpeed, 0.0f);
  if (dt <= 0.0f) return;
  // Most systems of a level wait for their moment with nothing alive: no gravity to work out.
  if (!emitting_ && particles_.empty()) {
    playing_ = false;
    return;
  }

  const bool moves = !g_unseen;
  Vector3 g = moves ? Gravity() : Vector3::Zero();
  // A dead particle is overwritten by the last one, so order is not kept, and i stays put because
  // the moved particle has not been aged yet. This loop runs before emission, as new particles
  // already carry their age.
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    if (moves) {
      // Exact under constant gravity, so the path does not depend on the frame rate.
      p.position += p.velocity * dt + g * (0.5f * dt * dt);
      p.velocity += g * dt;
    }
    ++i;
  }

  if (emitting_) {
    float run = dt;
    // The start delay uses up frame time first; only the rest reaches the cycle. A delay of 0.01
    // in a frame of 0.03 leaves 0.02 to emit in.
    if (delayLeft_ > 0.0f) {
      float wait = std::min(delayLeft_, run);
      delayLeft_ -= wait;
      run -= wait;
    }
    if (run > 0.0f && emission_.enabled && emission_.rateOverDistance > 0.0f) {
      Vector3 here = GetTransform().Position();
      // The first step after a restart only records the place, so the way from an old position
      // emits nothing.
      if (hasLastEmitter_) {
        distanceCarry_ += Vector3::Distance(here, lastEmitter_) * std::min(emission_.rateOverDistance, kParticleRateLimit);
        // A jump across the map asks for more than could ever live at once.
        float whole = std::floor(distanceCarry_);
        // At 4 per unit, a move of 0.6 gives 2.4: two particles now, and 0.4 kept for the next
        // step.
        distanceCarry_ -= whole;
        Emit(static_cast<int>(std::min(whole, static_cast<float>(kParticleLimit))));
      }
      lastEmitter_ = here;
      hasLastEmitter_ = true;
    }
    // The lower limit keeps cycles from having no length, which would leave the loop below without
    // progress.
    float duration = std::max(main_.duration, 1e-3f);
    // Splits the frame at cycle ends. With duration 1, cycle time 0.9 and 0.3 left to run, the
    // first span covers 0.9 to 1.0 with 0.2 after it, and a looping system then covers 0 to 0.2 of
    // the next cycle.
    while (run > 0.0f && emitting_) {
      float span = std::min(run, duration - cycleTime_);
      EmitSpan(cycleTime_, cycleTime_ + span, run - span);
      cycleTime_ += span;
      run -= span;
      if (cycleTime_ < duration) continue;
      if (main_.looping) {
        cycleTime_ = 0.0f;
        // Bursts become due again in each new cycle.
        std::fill(burstsFired_.begin(), burstsFired_.end(), 0);
      } else {
        cycleTime_ = duration;
        emitting_ = false;
      }
    }
  }
  // A finished cycle that does not loop stops playing once its last particle is gone.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

// Without a fixed seed, each system takes its own from the default generator.
void ParticleSystem::OnCreate() { random_.SetSeed(randomSeed_ ? randomSeed_ : Random::Default().NextUInt()); }

void ParticleSystem::OnEnable() {
  Renderer::OnEnable();
  if (main_.playOnAwake) Play(true);
}

void ParticleSystem::OnDisable() {
  Renderer::OnDisable();
  // Particles do not survive disabling. Children are left to themselves.
  Stop(false, ParticleStopBehavior::StopEmittingAndClear);
}

void ParticleSystem::OnLateFrame() {
  const TimeState& t = Object().GetWorld().GetTime();
  const float dt = main_.useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime;
  // An idle system's step is a few tests: timing it would cost more than it does.
  if (!emitting_ && particles_.empty()) return Simulate(dt);
  frame_stats::Scope scope(frame_stats::kParticles);
  Simulate(dt);
}

Bounds ParticleSystem::WorldBounds() const {
  if (particles_.empty()) return Renderer::WorldBounds();
  Matrix4x4 m = main_.simulationSpace == ParticleSimulationSpace::Local ? GetTransform().LocalToWorldMatrix()
                                                                        : Matrix4x4::Identity();
  // Starts at the first particle rather than the origin, which may lie far from all of them.
  Bounds b(m.MultiplyPoint3x4(particles_[0].position), Vector3::Zero());
  float reach = 0.0f;
  bool stretched = renderMode_ == ParticleRenderMode::StretchedBillboard;
  for (const Particle& p : particles_) {
    b.Encapsulate(m.MultiplyPoint3x4(p.position));
    float t = p.age / p.lifetime;
    float size = p.size * (sizeOverLifetime_.enabled ? sizeOverLifetime_.size.Evaluate(t) : 1.0f);
    // A square's corner is about 0.707 of its side from the centre, so 0.75 covers any rotation.
    float r = std::fabs(size) * 0.75f;  // covers a rotated square's corner
    if (stretched) r += std::fabs(size * lengthScale_) * 0.5f + p.velocity.Magnitude() * std::fabs(velocityScale_) * 0.5f;
    reach = std::max(reach, r);
  }
  b.extents += Vector3::One() * reach;
  return b;
}

// Writes four vertices and six indices per particle, already in world space. The quads face this
// camera, so the result fits only the view it was built for.
const Mesh& ParticleSystem::BuildMesh(const Camera& camera) {
  positions_.clear();
  normals_.clear();
  uvs_.clear();
  colors_.clear();
  indices_.clear();
  // Grown once (and with room to spare), not push by push, when there are more particles than ever.
  auto room = [](auto& v, size_t n) {
    // At least doubles the storage: a need of 300 with room for 200 reserves 400.
    if (v.capacity() < n) v.reserve(std::max(n, 2 * v.capacity()));
  };
  const size_t vertices = particles_.size() * 4;
  room(positions_, vertices);
  room(normals_, vertices);
  room(uvs_, vertices);
  room(colors_, vertices);
  room(indices_, particles_.size() * 6);
  const Transform& view = camera.GetTransform();
  Vector3 right = view.Right(), up = view.Up(), forward = view.Forward(), eye = view.Position();
  bool local = main_.simulationSpace == ParticleSimulationSpace::Local;
  Matrix4x4 m = local ? GetTransform().LocalToWorldMatrix() : Matrix4x4::Identity();
  bool stretched = renderMode_ == ParticleRenderMode::StretchedBillboard;

  for (const Particle& p : particles_) {
    float t = p.age / p.lifetime;
    float size = p.size * (sizeOverLifetime_.enabled ? sizeOverLifetime_.size.Evaluate(t) : 1.0f);
    Color color = colorOverLifetime_.enabled ? p.color * colorOverLifetime_.color.Evaluate(t) : p.color;
    Color32 c32 = Color32::FromColor(color);
    Vector3 at = m.MultiplyPoint3x4(p.position);
    // An orthographic view has one direction for all particles; in perspective each quad turns to
    // the eye on its own.
    Vector3 toViewer = camera.Orthographic() ? -forward : (eye - at).Normalized();
    uint32_t base = static_cast<uint32_t>(positions_.size());
    float half = size * 0.5f;

    Vector3 velocity = local ? m.MultiplyVector(p.velocity) : p.velocity;
    float speed = velocity.Magnitude();
    // The side stays zero for a particle that hardly moves or flies straight along the view line,
    // where a stretched strip has no width direction; it is drawn as a plain billboard instead.
    Vector3 side = stretched && speed > 1e-5f ? Vector3::Cross(velocity / speed, toViewer).Normalized() : Vector3::Zero();
    if (!(side == Vector3::Zero())) {
      // Along the velocity, centred on the particle; the front faces the viewer as a strip does.
      Vector3 axis = velocity / speed;
      // Size 0.2 with length scale 2, at speed 10 with velocity scale 0.05, gives 0.4 + 0.5 = 0.9.
      float length = size * lengthScale_ + speed * velocityScale_;
      Vector3 tail = at - axis * (length * 0.5f), head = at + axis * (length * 0.5f);
      Vector3 s = side * half;
      positions_.insert(positions_.end(), {tail - s, tail + s, head - s, head + s});
      uvs_.insert(uvs_.end(), {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
      indices_.insert(indices_.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    } else {
      float a = p.rotation * kDeg2Rad;
      float cs = std::cos(a), sn = std::sin(a);
      // Rotates the camera's right and up axes about the view direction, scaled to half the size,
      // so corners are plain sums of the two.
      Vector3 r = (right * cs + up * sn) * half;
      Vector3 u = (up * cs - right * sn) * half;
      // Bottom-left, top-left, top-right, bottom-right: clockwise as the camera sees it.
      positions_.insert(positions_.end(), {at - r - u, at - r + u, at + r + u, at + r - u});
      uvs_.insert(uvs_.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
      indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    for (int k = 0; k < 4; ++k) {
      normals_.push_back(toViewer);
      colors_.push_back(c32);
    }
  }
  if (positions_.empty()) {
    // Swapping in empty arrays is avoided; clearing also drops the old bounds.
    mesh_->Clear();
  } else {
    // Swapped in: the mesh's last arrays come back as next frame's scratch.
    mesh_->SwapVertices(positions_);
    mesh_->SwapNormals(normals_);
    mesh_->SwapUvs(uvs_);
    mesh_->SwapColors(colors_);
    mesh_->SwapIndices(indices_);
  }
  return *mesh_;
}

void ParticleSystem::Submit(DrawList& list, const Camera& camera) {
  if (particles_.empty()) return;
  const Mesh& mesh = BuildMesh(camera);
  if (mesh.IndexCount() == 0) return;
  // The vertices are in world space even for local simulation, so the matrix must be the identity
  // or the transform would apply twice.
  for (auto& material : materials_)
    if (material) list.Add(*mesh_, *material, Matrix4x4::Identity());
}

void ParticleSystem::Visit(FieldVisitor& v) {
  v.Field("main", main_);
  v.Field("emission", emission_);
  v.Field("shape", shape_);
  v.Field("colorOverLifetime", colorOverLifetime_);
  v.Field("sizeOverLifetime", sizeOverLifetime_);
  v.Field("renderMode", renderMode_);
  v.Field("lengthScale", lengthScale_);
  v.Field("velocityScale", velocityScale_);
  // Read through a wider signed type, so that negative or too large numbers can be reported
  // instead of wrapping. A rejected value leaves the old seed in place.
  int64_t seed = randomSeed_;
  v.Field("randomSeed", seed);
  if (v.IsReading()) {
    if (seed < 0 || seed > 0xFFFFFFFFll) {
      v.ReportError("randomSeed", "must be a whole number from 0 to 4294967295");
    } else {
      randomSeed_ = static_cast<uint32_t>(seed);
    }
  }
  Renderer::Visit(v);
}

}  // namespace engine
