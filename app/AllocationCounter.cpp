/*
 * Replaces the global operator new forms so that each call first adds one to a counter of the
 * calling thread, then forwards to the next definition in the library search order. Operator
 * delete is not replaced here, so the memory has to come from an allocator whose delete can free
 * it.
 */
#include "AllocationCounter.h"

#include <dlfcn.h>

#include <cstdlib>
#include <new>

namespace {

// Constant-initialized, so an allocation made by another file's static constructor already finds a
// valid counter; being per thread, it needs no lock.
constinit thread_local uint64_t t_allocations = 0;

// The definition this one replaces, looked up once: the next object after the executable that has it.
template <class F>
F Next(const char* symbol) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, symbol));
}

using Plain = void* (*)(std::size_t);
using Nothrow = void* (*)(std::size_t, const std::nothrow_t&);
using Aligned = void* (*)(std::size_t, std::align_val_t);
using AlignedNothrow = void* (*)(std::size_t, std::align_val_t, const std::nothrow_t&);

// Should a lookup ever fail, plain malloc serves: the matching delete frees it.
void* Fallback(std::size_t size) {
  // malloc(0) may return null without having failed; asking for one byte keeps null meaning out of
  // memory.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

uint64_t ThreadAllocations() { return t_allocations; }

void* operator new(std::size_t size) {
  ++t_allocations;
  // Looked up on the first call only. The name is the mangled one, where "m" is an unsigned long
  // size.
  static const Plain next = Next<Plain>("_Znwm");
  return next ? next(size) : Fallback(size);
}

void* operator new[](std::size_t size) {
  ++t_allocations;
  static const Plain next = Next<Plain>("_Znam");
  return next ? next(size) : Fallback(size);
}

void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
  ++t_allocations;
  static const Nothrow next = Next<Nothrow>("_ZnwmRKSt9nothrow_t");
  // Not Fallback: its throw would leave a noexcept function and terminate the program.
  return next ? next(size, tag) : std::malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  ++t_allocations;
  static const Nothrow next = Next<Nothrow>("_ZnamRKSt9nothrow_t");
  return next ? next(size, tag) : std::malloc(size ? size : 1);
}

void* operator new(std::size_t size, std::align_val_t align) {
  ++t_allocations;
  static const Aligned next = Next<Aligned>("_ZnwmSt11align_val_t");
  // Plain malloc cannot promise the requested alignment, so a failed lookup is reported as a
  // failed allocation.
  if (!next) throw std::bad_alloc();
  return next(size, align);
}

void* operator new[](std::size_t size, std::align_val_t align) {
  ++t_allocations;
  static const Aligned next = Next<Aligned>("_ZnamSt11align_val_t");
  if (!next) throw std::bad_alloc();
  return next(size, align);
}

void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
  ++t_allocations;
  static const AlignedNothrow next = Next<AlignedNothrow>("_ZnwmSt11align_val_tRKSt9nothrow_t");
  return next ? next(size, align, tag) : nullptr;
}

void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
  ++t_allocations;
  static const AlignedNothrow next = Next<AlignedNothrow>("_ZnamSt11align_val_tRKSt9nothrow_t");
  return next ? next(size, align, tag) : nullptr;
}
