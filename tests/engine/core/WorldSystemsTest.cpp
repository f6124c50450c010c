// The systems of a world: one of each type, reached through the world that owns it, made on first
// request and destroyed with the world after its objects, newest first. The frame walks them in
// order without copying the list, and a walk is safe against systems joining and leaving during it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

std::vector<std::string> journal;

// A system the world owns; it notes its phase 7 and, as it goes, which systems it can still reach.
template <int N>
struct Owned : WorldSystem {
  explicit Owned(World& w) : world(w) {}
  ~Owned() override;
  void OnAfterFrame() override { journal.push_back("owned" + std::to_string(N)); }
  void OnComponentDestroyed(Component&) override { journal.push_back("owned" + std::to_string(N) + ".heard"); }
  World& world;
  int value = 0;
};

std::string Reachable(const World& w) {
  return std::string(w.FindSystem<Owned<0>>() ? "0" : "-") + (w.FindSystem<Owned<1>>() ? "1" : "-");
}

template <int N>
Owned<N>::~Owned() {
  journal.push_back("owned" + std::to_string(N) + ".gone sees " + Reachable(world));
}

// A component that notes which systems it can reach as it ends.
struct Leaver : Component {
  void OnDestroy() override { journal.push_back("leaver.destroy sees " + Reachable(Object().GetWorld())); }
};

// A system owned by the test; `act` runs in its phase 7.
struct Borrowed : WorldSystem {
  Borrowed(std::string n, int o) : name(std::move(n)), order(o) {}
  int SystemOrder() const override { return order; }
  void OnAfterFrame() override {
    journal.push_back(name);
    if (act) {
      auto once = std::move(act);
      act = nullptr;
      once();
    }
  }
  std::string name;
  int order;
  std::function<void()> act;
};

class WorldSystemsTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
};

TEST_F(WorldSystemsTest, OneOfEachTypePerWorldReachedThroughIt) {
  World a;
  World b;
  EXPECT_EQ(a.FindSystem<Owned<0>>(), nullptr);
  Owned<0>& first = a.System<Owned<0>>();
  EXPECT_EQ(&a.System<Owned<0>>(), &first);
  EXPECT_EQ(a.FindSystem<Owned<0>>(), &first);
  EXPECT_EQ(a.FindSystem<Owned<1>>(), nullptr);
  EXPECT_EQ(b.FindSystem<Owned<0>>(), nullptr) << "another world has its own";
  EXPECT_NE(&b.System<Owned<0>>(), &first);
  a.Frame(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"owned0"})) << "a world runs only its own systems";
}

TEST_F(WorldSystemsTest, TheyGoAfterTheObjectsNewestFirstAndHearNothingOfTheTeardown) {
  auto world = std::make_unique<World>();
  world->System<Owned<0>>();
  world->System<Owned<1>>();
  world->CreateObject("thing").AddComponent<Leaver>();
  world.reset();
  EXPECT_EQ(journal, (std::vector<std::string>{"leaver.destroy sees 01", "owned1.gone sees 0-", "owned0.gone sees --"}));
}

TEST_F(WorldSystemsTest, AWorldMadeWhereAnotherWasGetsFreshSystems) {
  alignas(World) unsigned char place[sizeof(World)];
  World* first = new (place) World;
  first->System<Owned<0>>().value = 7;
  first->~World();
  World* second = new (place) World;
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
  EXPECT_EQ(second->FindSystem<Owned<0>>(), nullptr);
  EXPECT_EQ(second->System<Owned<0>>().value, 0);
  second->~World();
}

TEST_F(WorldSystemsTest, AWalkCallsTheSystemsThatWereInTheFrameWhenItBeganEachOnce) {
  World world;
  Borrowed a("a", 0), b("b", 0), c("c", 0), early("early", -1);
  world.AddSystem(&a);
  world.AddSystem(&b);
  // During a's turn: a system of a lower order joins (it lands before a), b leaves before its turn,
  // and c joins behind it.
  a.act = [&] {
    world.AddSystem(&early);
    world.RemoveSystem(&b);
    world.AddSystem(&c);
  };
  world.Frame(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"a"}));
  journal.clear();
  world.Frame(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"early", "a", "c"}));
  journal.clear();
  // A system may take itself and one behind it out of the frame in its own turn.
  world.AddSystem(&b);
  early.act = [&] {
    world.RemoveSystem(&early);
    world.RemoveSystem(&a);
  };
  world.Frame(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"early", "c", "b"}));
  journal.clear();
  world.Frame(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"c", "b"}));
  world.RemoveSystem(&b);
  world.RemoveSystem(&c);
}

}  // namespace
