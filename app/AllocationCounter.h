// The game's binary counts its heap allocations for --stats: every operator new of a thread adds one
// to that thread's count and hands on to the allocator it replaces (the C++ library's, or the
// sanitizer's in a sanitizer build), so nothing else about allocation changes.
#pragma once

#include <cstdint>

// Allocations made so far by the calling thread.
uint64_t ThreadAllocations();
