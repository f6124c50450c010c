/*
 * Resolves a key in order of preference: the character the layout gives it, then its physical
 * position, then a table of named keys. The first match wins, so the keycode tests have to stay
 * ahead of the scancode tests.
 */
#include "engine/platform/KeyMap.h"

#include <SDL2/SDL_keyboard.h>

namespace engine {
namespace {

struct ScancodeKey {
  SDL_Scancode scancode;
  Key key;
};

constexpr ScancodeKey kByScancode[] = {
    {SDL_SCANCODE_LEFT, Key::LeftArrow},     {SDL_SCANCODE_RIGHT, Key::RightArrow},
    {SDL_SCANCODE_UP, Key::UpArrow},         {SDL_SCANCODE_DOWN, Key::DownArrow},
    {SDL_SCANCODE_SPACE, Key::Space},        {SDL_SCANCODE_ESCAPE, Key::Escape},
    {SDL_SCANCODE_RETURN, Key::Return},      {SDL_SCANCODE_KP_ENTER, Key::Return},
    {SDL_SCANCODE_BACKSPACE, Key::Backspace}, {SDL_SCANCODE_TAB, Key::Tab},
    {SDL_SCANCODE_LSHIFT, Key::LeftShift},   {SDL_SCANCODE_RSHIFT, Key::RightShift},
    {SDL_SCANCODE_LCTRL, Key::LeftControl},  {SDL_SCANCODE_RCTRL, Key::RightControl},
    {SDL_SCANCODE_LALT, Key::LeftAlt},       {SDL_SCANCODE_RALT, Key::RightAlt},
    // The Android back button arrives as AC Back: the game treats it as Escape ("Cancel").
    {SDL_SCANCODE_AC_BACK, Key::Escape},
};

// Relies on the enumerators after first being consecutive, as letters, digits and function keys
// must be in Key.
Key Offset(Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); }

}  // namespace

Key KeyMap::FromSdl(int32_t keycode, int32_t scancode) {
  if (keycode >= SDLK_a && keycode <= SDLK_z) return Offset(Key::A, keycode - SDLK_a);
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return Offset(Key::Alpha0, keycode - SDLK_0);
  // Layouts whose letters are not Latin still have the keys at their usual places.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z && keycode > 0x7f) {
    // A Cyrillic layout sends 0x444 for the key at the A position, which becomes Key::A; ASCII
    // punctuation on a letter position is left alone.
    return Offset(Key::A, scancode - SDL_SCANCODE_A);
  }
  // Reached when the digit row types something else unshifted, as on French layouts.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return Offset(Key::Alpha1, scancode - SDL_SCANCODE_1);
  // SDL numbers the 0 key after 9, so it cannot share the range above.
  if (scancode == SDL_SCANCODE_0) return Key::Alpha0;
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return Offset(Key::F1, scancode - SDL_SCANCODE_F1);
  for (const ScancodeKey& entry : kByScancode) {
    if (entry.scancode == scancode) return entry.key;
  }
  return Key::None;
}

}  // namespace engine
