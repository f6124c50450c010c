// Keyboard keys as game code names them, and their names as scripts and settings write them
// ("Z", "Space", "LeftArrow", "F1"). Backends translate their own key codes into these.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class Key : uint8_t {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  LeftArrow, RightArrow, UpArrow, DownArrow,
  Space, Escape, Return, Backspace, Tab,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  Count
};

constexpr int kKeyCount = static_cast<int>(Key::Count);

// The canonical name ("A", "0", "LeftArrow"); "None" for Key::None and out-of-range values.
std::string_view KeyName(Key key);
// Case-insensitive; also takes the aliases "Enter", "Esc", "Left"/"Right"/"Up"/"Down", "Alpha5", "Ctrl"/"Shift"/"Alt"
// (the left key). Returns nothing for an unknown name.
std::optional<Key> KeyFromName(std::string_view name);

}  // namespace engine
