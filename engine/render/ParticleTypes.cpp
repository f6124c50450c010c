/*
 * Holds the settings of a particle effect and the random choices made from them. The Visit methods
 * pass each block's fields to a visitor and, when reading, report values out of range without
 * correcting them, so the simulation applies its own limits as well. Pick and Sample draw from the
 * caller's random stream, and a seeded effect repeats only while the number and order of those
 * draws stay the same.
 */
#include "engine/render/ParticleTypes.h"

#include <cmath>
#include <string>

#include "engine/core/MathUtil.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"

namespace engine {

// A constant range draws nothing from the stream, so giving it two different ends shifts all later
// draws of a seeded effect.
float ParticleRange::Pick(Random& random) const { return min == max ? min : random.NextRange(min, max); }

void ParticleMainModule::Visit(FieldVisitor& v) {
  v.Field("duration", duration);
  v.Field("looping", looping);
  v.Field("startDelay", startDelay);
  v.Field("startLifetime", startLifetime);
  v.Field("startSpeed", startSpeed);
  v.Field("startSize", startSize);
  v.Field("startRotation", startRotation);
  v.Field("startColor", startColor);
  v.Field("gravityModifier", gravityModifier);
  v.Field("simulationSpace", simulationSpace);
  v.Field("simulationSpeed", simulationSpeed);
  v.Field("useUnscaledTime", useUnscaledTime);
  v.Field("maxParticles", maxParticles);
  v.Field("playOnAwake", playOnAwake);
  if (v.IsReading()) {
    if (duration <= 0.0f) v.ReportError("duration", "must be above zero");
    if (maxParticles < 0 || maxParticles > kParticleLimit)
      v.ReportError("maxParticles", "must be from 0 to " + std::to_string(kParticleLimit));
  }
}

void ParticleBurst::Visit(FieldVisitor& v) {
  v.Field("time", time);
  v.Field("count", count);
  v.Field("cycles", cycles);
  v.Field("interval", interval);
  if (v.IsReading()) {
    if (count < 0 || count > kParticleLimit)
      v.ReportError("count", "must be from 0 to " + std::to_string(kParticleLimit));
    if (cycles < 1 || cycles > kParticleBurstCycleLimit)
      v.ReportError("cycles", "must be from 1 to " + std::to_string(kParticleBurstCycleLimit));
  }
}

void ParticleEmissionModule::Visit(FieldVisitor& v) {
  v.Field("enabled", enabled);
  v.Field("rateOverTime", rateOverTime);
  v.Field("rateOverDistance", rateOverDistance);
  v.Field("bursts", bursts);
  if (v.IsReading()) {
    const std::string range = "must be from 0 to " + std::to_string(static_cast<int>(kParticleRateLimit));
    // Written as a negated range test so that NaN, which fails every comparison, is reported too.
    if (!(rateOverTime >= 0.0f && rateOverTime <= kParticleRateLimit)) v.ReportError("rateOverTime", range);
    if (!(rateOverDistance >= 0.0f && rateOverDistance <= kParticleRateLimit)) v.ReportError("rateOverDistance", range);
  }
}

void ParticleShapeModule::Visit(FieldVisitor& v) {
  v.Field("enabled", enabled);
  v.Field("type", type);
  v.Field("radius", radius);
  v.Field("radiusThickness", radiusThickness);
  v.Field("angle", angle);
  v.Field("boxSize", boxSize);
  v.Field("position", position);
  v.Field("rotation", rotation);
  v.Field("randomizeDirection", randomizeDirection);
}

void ParticleShapeModule::Sample(Random& random, Vector3& outPosition, Vector3& outDirection) const {
  Vector3 p, d = Vector3::Forward();
  // The hollow share of the radius: thickness 1 fills the whole shape, 0 leaves only its surface,
  // and 0.25 uses the outer quarter.
  float inner = 1.0f - Clamp01(radiusThickness);
  if (enabled) {
    switch (type) {
      case ParticleShapeType::Sphere:
      case ParticleShapeType::Hemisphere: {
        d = random.NextOnUnitSphere();
        // Mirroring the lower half up keeps the directions even and costs no extra draws.
        if (type == ParticleShapeType::Hemisphere) d.z = std::fabs(d.z);
        // The cube root spreads points evenly through the volume rather than bunching at the centre.
        float r = radius * std::cbrt(random.NextRange(inner * inner * inner, 1.0f));
        // With thickness 0.5 the draw runs from 0.125 to 1, and its cube root puts the distance
        // between half and the full radius.
        p = d * r;
        break;
      }
      case ParticleShapeType::Cone: {
        float around = random.NextRange(0.0f, 2.0f * kPi);
        // Square root: even over the disc's area.
        float f = std::sqrt(random.NextRange(inner * inner, 1.0f));
        Vector3 radial(std::cos(around), std::sin(around), 0.0f);
        p = radial * (radius * f);
        // Particles tilt outwards with their distance from the axis, up to the cone's angle.
        float tilt = Clamp(angle, 0.0f, 90.0f) * kDeg2Rad * f;
        // With an angle of 30 a particle at the rim leaves at 30 degrees and one halfway out at
        // 15. Sine and cosine of the same angle keep the direction at unit length.
        d = radial * std::sin(tilt) + Vector3::Forward() * std::cos(tilt);
        break;
      }
      case ParticleShapeType::Box:
        // Box particles spread across the full size, centred, and all keep the forward direction.
        p = Vector3(random.NextRange(-0.5f, 0.5f) * boxSize.x, random.NextRange(-0.5f, 0.5f) * boxSize.y,
                    random.NextRange(-0.5f, 0.5f) * boxSize.z);
        break;
    }
  }
  if (randomizeDirection > 0.0f)
    d = Vector3::Lerp(d, random.NextOnUnitSphere(), randomizeDirection).Normalized();
  // Blending two opposite directions can cancel out; forward then stands in, so the particle still
  // gets a direction.
  if (d == Vector3::Zero()) d = Vector3::Forward();
  Quaternion q = Quaternion::Euler(rotation);
  // The offset is added after the rotation, so the shape turns about its own centre. Both apply
  // even when the shape is disabled, which then emits from a single point.
  outPosition = position + q * p;
  outDirection = q * d;
}

void ParticleColorOverLifetimeModule::Visit(FieldVisitor& v) {
  v.Field("enabled", enabled);
  v.Field("color", color);
}

void ParticleSizeOverLifetimeModule::Visit(FieldVisitor& v) {
  v.Field("enabled", enabled);
  v.Field("size", size);
}

}  // namespace engine
