/*
 * Holds one process-wide size and density, starting at the defaults; the setters ignore values
 * that are not positive, and a size changes whole or not at all.
 */
#include "engine/platform/Screen.h"

namespace engine {
namespace {
int width = Screen::kDefaultWidth;
int height = Screen::kDefaultHeight;
float dpi = Screen::kDefaultDpi;
}  // namespace

int Screen::Width() { return width; }
int Screen::Height() { return height; }
float Screen::Dpi() { return dpi; }

void Screen::SetSize(int w, int h) {
  if (w > 0 && h > 0) {
    width = w;
    height = h;
  }
}

void Screen::SetDpi(float d) {
  if (d > 0) dpi = d;
}

}  // namespace engine
