// The offscreen backend: a GL 3.3 context without a display, a screen framebuffer of the asked size,
// and screenshots of the finished frame as PNG files of that size, the right way up.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

// Has to stand before the include: the header declares the GL functions as callable prototypes
// only when this is defined, and the painter calls them directly.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/EglBackend.h"
#include "engine/platform/Screen.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Paints the frame as a renderer would: frame colour everywhere, green in the bottom-left quarter.
class Painter : public WorldSystem {
 public:
  // The full clear comes first, with the scissor test off, and the partial one paints over it. The
  // test is switched off again at the end because glClear obeys it: left on, the next frame's full
  // clear would reach just the quarter.
  void OnRender() override {
    // llvmpipe keeps what it compiles for a partial clear until exit; the sanitizer pass must not blame us.
    DriverAllocationScope driver;
    int64_t frame = Time::FrameCount();
    // Frame 2 is red and the others are blue, so a screenshot taken one frame early or late shows
    // the wrong colour.
    glClearColor(frame == 2 ? 1.0f : 0.0f, 0.0f, frame == 2 ? 0.0f : 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL counts from the bottom-left corner. On the 64x48 screen this covers x 0 to 31 and the
    // lowest 24 rows.
    glScissor(0, 0, Screen::Width() / 2, Screen::Height() / 2);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
};

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// GoogleTest finds this overload through the argument's type and uses it in failure messages,
// which would otherwise show the struct as raw bytes.
void PrintTo(const Rgb& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

class EglBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logging::SetConsoleEnabled(false);
    // The process id keeps test processes that run at the same time out of each other's folder,
    // which TearDown deletes whole.
    dir = fs::temp_directory_path() / ("skyrail-egl-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    logging::SetConsoleEnabled(true);
  }
  fs::path dir;
};

TEST_F(EglBackendTest, RendersIntoAFramebufferOfTheAskedSizeAndScreenshotsIt) {
  auto backend = std::make_unique<EglBackend>();
  // Kept because ownership moves to the application below. It stays valid until app is destroyed,
  // so the failure count can still be read after Finish.
  EglBackend* egl = backend.get();
  std::vector<ScreenTarget> targets;
  int contexts = 0;
  // Both listeners and all the screenshot requests are set before Start, which is when the context
  // and its target come into being.
  egl->Gl().SetContextListener([&] { ++contexts; });
  egl->Gl().SetTargetListener([&](const ScreenTarget& t) {
    EXPECT_EQ(contexts, 1) << "the renderer hears of the context before its target";
    targets.push_back(t);
  });
  egl->Gl().AddScreenshot({(dir / "two.png").string(), 2});
  egl->Gl().AddScreenshot({(dir / "three.png").string(), 3});
  // Nobody creates this folder, so writing the file has to fail, and that failure must not stop
  // the run.
  egl->Gl().AddScreenshot({(dir / "missing-folder" / "x.png").string(), 3});
  // The run ends after frame 3, so this request is never due: no file appears, and it is not
  // counted as a failure either.
  egl->Gl().AddScreenshot({(dir / "late.png").string(), 99});

  ApplicationConfig config;
  config.backend.width = 64;
  config.backend.height = 48;
  config.frames = 3;
  Painter painter;
  World world;
  world.AddSystem(&painter);
  std::string error;
  Application app(std::move(backend), config);
  if (!app.Start(world, &error)) {
    // One reason alone excuses the test: a machine whose EGL offers no surfaceless platform. Any
    // other error from Start is a real failure.
    if (error.find("no surfaceless platform") != std::string::npos) GTEST_SKIP() << error;
    FAIL() << error;
  }
  EXPECT_TRUE(app.Backend().HasGraphics());
  EXPECT_TRUE(app.Backend().FixedDelta());
  EXPECT_EQ(Screen::Width(), 64);
  EXPECT_EQ(Screen::Height(), 48);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_NE(targets[0].framebuffer, 0u);
  EXPECT_EQ(targets[0].width, 64);
  EXPECT_EQ(targets[0].height, 48);
  // Step does all the work and returns false once the three configured frames are over, so the
  // body stays empty.
  while (app.Step()) {
  }
  app.Finish();
  world.RemoveSystem(&painter);

  struct Shot {
    const char* file;
    Rgb frameColour;
  } shots[] = {{"two.png", {255, 0, 0}}, {"three.png", {0, 0, 255}}};
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.file);
    int w = 0, h = 0, channels = 0;
    // Asking for four channels makes stb return four bytes a pixel whatever the file holds; the
    // file's own count goes to channels. That is why the lookup below multiplies by 4.
    stbi_uc* p = stbi_load((dir / shot.file).string().c_str(), &w, &h, &channels, 4);
    ASSERT_TRUE(p);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    auto at = [&](int x, int y) {
      const stbi_uc* px = p + (static_cast<size_t>(y) * w + x) * 4;
      EXPECT_EQ(px[3], 255);
      return Rgb{px[0], px[1], px[2]};
    };
    // Image rows run from the top: the green quarter is at the bottom left.
    EXPECT_EQ(at(0, 0), shot.frameColour);
    EXPECT_EQ(at(63, 47), shot.frameColour);
    EXPECT_EQ(at(0, 47), (Rgb{0, 255, 0}));
    // Counted from the top, the green quarter fills rows 24 to 47 and columns 0 to 31. This is its
    // top-right pixel, and the next check is the first pixel beyond its right edge, so a quarter
    // off by one column fails one of the two.
    EXPECT_EQ(at(31, 24), (Rgb{0, 255, 0}));
    EXPECT_EQ(at(32, 24), shot.frameColour);
    stbi_image_free(p);
  }
  EXPECT_EQ(egl->Gl().ScreenshotFailures(), 1);  // the missing folder; the run went on
  EXPECT_FALSE(fs::exists(dir / "late.png"));
}

TEST_F(EglBackendTest, RefusesSizesItCannotMake) {
  // Zero, negative and too large. The message has to repeat the size as asked, such as "64x-1",
  // and the backend must be left without graphics.
  for (auto [w, h] : {std::pair{0, 48}, {64, -1}, {20000, 10}}) {
    EglBackend backend;
    BackendConfig config;
    config.width = w;
    config.height = h;
    std::string error;
    EXPECT_FALSE(backend.Create(config, &error));
    EXPECT_NE(error.find(std::to_string(w) + "x" + std::to_string(h)), std::string::npos) << error;
    EXPECT_FALSE(backend.HasGraphics());
  }
}

// The frame is what follows the last @, so "shots@v2/a.png@5" gives the path "shots@v2/a.png" and
// frame 5. The path may not be empty, and the frame must be a whole number of at least 1 with
// nothing after it.
TEST(ScreenshotRequestTest, ParsesFileAtFrame) {
  struct Case {
    const char* text;
    const char* path;  // null: an error naming the value
    int64_t frame;
  } cases[] = {
      {"end.png@120", "end.png", 120},
      {"shots@v2/a.png@5", "shots@v2/a.png", 5},
      {"end.png", nullptr, 0},
      {"@3", nullptr, 0},
      {"end.png@", nullptr, 0},
      {"end.png@x1", nullptr, 0},
      {"end.png@12x", nullptr, 0},
      {"end.png@0", nullptr, 0},
      {"end.png@-4", nullptr, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<ScreenshotRequest> r = ScreenshotRequest::Parse(c.text, &error);
    if (c.path) {
      ASSERT_TRUE(r) << c.text << ": " << error;
      EXPECT_EQ(r->path, c.path);
      EXPECT_EQ(r->frame, c.frame);
    } else {
      EXPECT_FALSE(r) << c.text;
      // The message must quote the whole argument, not just the part that was wrong, so that a
      // user who passed several can find it.
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }
  }
}

}  // namespace
