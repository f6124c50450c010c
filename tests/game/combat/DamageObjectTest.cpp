// The damage model's own rules: the ≤ 0 death test, immunity, and the white flash's cycle.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/Block.h"
#include "game/combat/DamageReceiver.h"

namespace {

struct Fixture {
  engine::World world;
  engine::SceneObject& object = world.CreateObject("Block");
  engine::MeshRenderer& renderer = object.AddComponent<engine::MeshRenderer>();
  Block* block = nullptr;
  DamageReceiver* hitBox = nullptr;

  explicit Fixture(float hp) {
    renderer.SetSharedMaterial(std::make_shared<engine::Material>("Lit"));
    // Without a game manager the flash timings are the defaults (0.05 s on, 0.1 s off).
    block = new Block;
    block->objToFlashDamage.Reset(&object);
    object.AddComponent(std::unique_ptr<engine::Component>(block), engine::TraitsOf<Block>());
    block->SetHP(hp);
    hitBox = new DamageReceiver;
    hitBox->objToReceiveDamage.Reset(&object);
    object.AddComponent(std::unique_ptr<engine::Component>(hitBox), engine::TraitsOf<DamageReceiver>());
  }
  bool Flashing() { return renderer.Material()->IsKeywordEnabled("_EMISSION"); }
};

TEST(DamageObjectTest, HitPointsReachingExactlyZeroDestroy) {
  // Binary fractions, so the hit points land on exactly zero.
  Fixture f(0.5f);
  f.hitBox->TryReceivePureDamage(0.25f);
  EXPECT_FALSE(f.block->IsDead());
  f.hitBox->TryReceiveDamage(2, 0.125f);  // 0.25: exactly what is left
  EXPECT_TRUE(f.block->IsDead());
  EXPECT_TRUE(f.object.Destroyed());
}

TEST(DamageObjectTest, TheFlashRunsItsCycleOnceAndImmunityBlocksEverything) {
  Fixture f(10);
  f.block->SetImmune(true);
  f.hitBox->TryReceivePureDamage(1);
  EXPECT_FLOAT_EQ(f.block->HP(), 10);
  EXPECT_FALSE(f.Flashing()) << "an immune object neither flashes nor takes damage";

  f.block->SetImmune(false);
  f.hitBox->TryReceivePureDamage(1);
  EXPECT_TRUE(f.Flashing());
  EXPECT_EQ(f.renderer.Material()->GetColor("_EmissionColor").r, 1);
  for (int i = 0; i < 3; ++i) f.world.Frame(0.02f);  // 0.06 s: the flash is over, the pause runs
  EXPECT_FALSE(f.Flashing());
  f.hitBox->TryReceivePureDamage(1);
  EXPECT_FALSE(f.Flashing()) << "a hit during the cycle's pause does not restart it";
  EXPECT_FLOAT_EQ(f.block->HP(), 8) << "but it still takes damage";
  for (int i = 0; i < 6; ++i) f.world.Frame(0.02f);  // past the 0.1 s pause
  f.hitBox->TryReceivePureDamage(1);
  EXPECT_TRUE(f.Flashing()) << "the next cycle starts with the next hit";
}

}  // namespace
