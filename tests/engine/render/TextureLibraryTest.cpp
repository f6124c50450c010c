// Image textures are shared while held and let go with their last holder; registered ones stay;
// a missing file is looked for once.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/render/TextureLibrary.h"

namespace {
using namespace engine;

// Checks through shared and weak pointers who keeps a texture alive, and how failed lookups are
// answered. The library is one instance for the whole program, so it is cleared before and after
// each test to keep textures and remembered misses from leaking between them. The console log is
// silent meanwhile.
class TextureLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logging::SetConsoleEnabled(false);
    TextureLibrary::Instance().Clear();
    TextureLibrary::Instance().SetRoot("assets");  // run from the repository root
  }
  void TearDown() override {
    TextureLibrary::Instance().Clear();
    logging::SetConsoleEnabled(true);
  }
};

TEST_F(TextureLibraryTest, AnImageIsSharedWhileHeldAndGoesWithItsLastHolder) {
  TextureLibrary& library = TextureLibrary::Instance();
  std::shared_ptr<Texture> held = library.Find("suits/icons/CadetChest.png");
  ASSERT_TRUE(held) << "run from the repository root";
  EXPECT_EQ(library.Find("suits/icons/CadetChest.png"), held);
  const int width = held->Width();
  // A weak pointer holds nothing, so if it expires after the reset, the library held nothing
  // either.
  std::weak_ptr<Texture> watch = held;
  held.reset();
  EXPECT_TRUE(watch.expired()) << "the library kept an image nothing uses";
  std::shared_ptr<Texture> again = library.Find("suits/icons/CadetChest.png");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Width(), width);
}

TEST_F(TextureLibraryTest, RegisteredTexturesStayAndMissingFilesAreReadOnce) {
  TextureLibrary& library = TextureLibrary::Instance();
  std::weak_ptr<Texture> watch;
  {
    auto made = library.Find("suits/icons/CadetChest.png");
    ASSERT_TRUE(made);
    watch = made;
    // Once the scope ends and made is gone, the registration is what keeps the texture alive.
    library.Register("made/Thing", made);
  }
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(library.Find("made/Thing"), watch.lock());

  std::string reason;
  EXPECT_FALSE(library.Find("no/such/image.png", &reason));
  EXPECT_FALSE(reason.empty());
  std::string second;
  EXPECT_FALSE(library.Find("no/such/image.png", &second));
  EXPECT_TRUE(second.empty()) << "a missing file is reported once";
  // The second path leaves the root and returns to the icon loaded above, so it is refused for its
  // form, not for a missing file.
  for (const char* outside : {"/etc/passwd.png", "../assets/suits/icons/CadetChest.png", ""})
    EXPECT_FALSE(library.Find(outside)) << outside;
}

}  // namespace
