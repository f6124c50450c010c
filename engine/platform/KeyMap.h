// Translates SDL key codes into the engine's Key: letters and digits follow the layout (the key that
// types "Z" is Key::Z), the other keys their position, so arrows and modifiers work on every layout.
#pragma once

#include <cstdint>

#include "engine/platform/Key.h"

namespace engine {

class KeyMap {
 public:
  // keycode is an SDL_Keycode, scancode an SDL_Scancode; Key::None for keys the game does not name.
  static Key FromSdl(int32_t keycode, int32_t scancode);
};

}  // namespace engine
