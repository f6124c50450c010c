// Draw ordering without GL.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace engine
