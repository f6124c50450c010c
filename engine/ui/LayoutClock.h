// One counter for every layout change, so a cached rect knows whether anything it depends on moved.
#pragma once

#include <cstdint>

namespace engine {

uint64_t NextLayoutStamp();

}  // namespace engine
