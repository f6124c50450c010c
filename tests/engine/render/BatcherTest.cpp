// Draw ordering without GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/render/Batcher.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
namespace {

TEST(Batcher, DrawOrderIsOpaqueFrontToBackInBatchesThenTransparentBackToFront) {
  Mesh a, b;
  Material mat1, mat2;
  Material* m1 = &mat1;
  Material* m2 = &mat2;
  auto item = [](Mesh* mesh, Material* mat, int queue, float depth, int order = 0) {
    DrawItem d;
    d.mesh = mesh;
    d.material = mat;
    d.queue = queue;
    d.depth = depth;
    d.sortingOrder = order;
    return d;
  };
  std::vector<DrawItem> items = {
      item(&a, m1, 3000, 5),  item(&a, m1, 2000, 9), item(&b, m2, 2000, 1), item(&a, m1, 2000, 3),
      item(&a, m1, 3000, 20), item(&a, m1, 3000, 1, 1), item(&b, m1, 1000, 50),
  };
  size_t split = Batcher::Sort(items);
  ASSERT_EQ(split, 4u);
  EXPECT_EQ(items[0].queue, 1000);
  // Nearest first, and the two a/m1 draws side by side for one batch.
  EXPECT_EQ(items[1].depth, 1);
  EXPECT_EQ(items[2].depth, 3);
  EXPECT_EQ(items[3].depth, 9);
  // Transparent: far to near, a higher sorting order last.
  EXPECT_EQ(items[4].depth, 20);
  EXPECT_EQ(items[5].depth, 5);
  EXPECT_EQ(items[6].sortingOrder, 1);
}

// Many draws, sorted frame after frame: the sort's lookup tables start empty each time and grow
// as needed, so the order always matches one worked out plainly (opaque: by queue, each queue's
// batches in order of their nearest draw, alike materials batched together; transparent: by
// queue, sorting order, then back to front).
TEST(Batcher, ManyBatchesSortAlikeFrameAfterFrame) {
  std::vector<Mesh> meshes(40);
  std::vector<Material> materials(12);
  // Materials i and i + 6 have the same content: they batch together.
  for (size_t i = 0; i < materials.size(); ++i) materials[i].SetFloat("_Shade", static_cast<float>(i % 6));
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  auto frame = [&](size_t count, uint32_t meshCount) {
    std::vector<DrawItem> items(count);
    for (size_t k = 0; k < count; ++k) {
      DrawItem& d = items[k];
      d.mesh = &meshes[next(meshCount)];
      d.material = &materials[next(12)];
      d.pass = static_cast<int>(next(2));
      d.queue = next(8) == 0 ? 3000 : next(3) == 0 ? 2450 : 2000;
      d.sortingOrder = static_cast<int>(next(3));
      d.depth = static_cast<float>(next(50));  // ties on purpose
      d.layer = static_cast<int>(k);           // which draw it is
    }
    return items;
  };
  auto reference = [&](std::vector<DrawItem> items) {
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
      const bool ta = a.queue >= 3000;
      if (a.queue != b.queue) return a.queue < b.queue;
      if (ta && a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
      return ta ? a.depth > b.depth : a.depth < b.depth;
    });
    auto group = [&](const DrawItem& d) {
      return std::tuple(d.mesh, (d.material - materials.data()) % 6, d.pass);
    };
    std::vector<DrawItem> out;
    for (size_t i = 0; i < items.size();) {
      size_t j = i;
      while (j < items.size() && items[j].queue == items[i].queue) ++j;
      if (items[i].queue >= 3000) {
        out.insert(out.end(), items.begin() + static_cast<long>(i), items.begin() + static_cast<long>(j));
      } else {
        std::vector<bool> taken(j - i, false);
        for (size_t a = i; a < j; ++a) {
          if (taken[a - i]) continue;
          for (size_t b = a; b < j; ++b) {
            if (!taken[b - i] && group(items[b]) == group(items[a])) {
              out.push_back(items[b]);
              taken[b - i] = true;
            }
          }
        }
      }
      i = j;
    }
    return out;
  };
  for (auto [count, meshCount] : {std::pair{400, 40u}, {30, 3u}, {600, 40u}, {5, 1u}}) {
    std::vector<DrawItem> items = frame(static_cast<size_t>(count), meshCount);
    std::vector<DrawItem> want = reference(items);
    size_t split = Batcher::Sort(items);
    ASSERT_EQ(items.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) ASSERT_EQ(items[k].layer, want[k].layer) << count << " draws, place " << k;
    size_t transparent = 0;
    while (transparent < want.size() && want[transparent].queue < 3000) ++transparent;
    EXPECT_EQ(split, transparent);
  }
}

}  // namespace
}  // namespace engine
