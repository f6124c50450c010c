// The platforms the game can run on, as Application::Platform() reports them; game code branches on
// it for store links, back-button handling and the like.
#pragma once

#include <string_view>

namespace engine {

enum class RuntimePlatform { Headless, Linux, Windows, MacOS, Android, IPhone };

// "Headless", "Linux", ... as the trace writes them.
std::string_view RuntimePlatformName(RuntimePlatform platform);

}  // namespace engine
