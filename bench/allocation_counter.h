// Counts the heap allocations of a benchmark program and tracks the bytes live and their
// peak, per thread: include it in exactly one source file of the program, which then has its
// global operator new and delete replaced by counting ones over malloc.
//
// Not for tests or the library: it changes the whole program's allocator.
#ifndef VELTO_BENCH_ALLOCATION_COUNTER_H_
#define VELTO_BENCH_ALLOCATION_COUNTER_H_

#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace velto::bench {

// What the replaced operators have seen on the calling thread while an AllocationScope is
// open there (a loopback server in the same program allocates on threads of its own, which
// are not counted). Outside a scope nothing is counted, so the loops that time work pay
// nothing for the counting. Memory freed on another thread than the one that took it is not
// subtracted.
struct AllocationCounter {
  static inline thread_local std::uint64_t allocations = 0;
  static inline thread_local std::int64_t liveBytes = 0;
  static inline thread_local std::int64_t peakBytes = 0;
  static inline thread_local int openScopes = 0;

  static void added(void* memory) noexcept {
    if (openScopes == 0) return;
    ++allocations;
    liveBytes += static_cast<std::int64_t>(malloc_usable_size(memory));
    if (liveBytes > peakBytes) peakBytes = liveBytes;
  }
  static void removed(void* memory) noexcept {
    if (openScopes == 0 || memory == nullptr) return;
    liveBytes -= static_cast<std::int64_t>(malloc_usable_size(memory));
  }

  // Starts a measurement: the peak becomes the bytes live now.
  static void resetPeak() noexcept { peakBytes = liveBytes; }
};

// Allocations and the peak of live bytes above the start, over one piece of work on this
// thread:
//   const AllocationScope scope;  ... work ...  scope.allocations(); scope.peakBytes();
class AllocationScope {
 public:
  AllocationScope() noexcept
      : allocations_(AllocationCounter::allocations), live_(AllocationCounter::liveBytes) {
    ++AllocationCounter::openScopes;
    AllocationCounter::resetPeak();
  }
  ~AllocationScope() { --AllocationCounter::openScopes; }
  AllocationScope(const AllocationScope&) = delete;
  AllocationScope& operator=(const AllocationScope&) = delete;
  [[nodiscard]] std::uint64_t allocations() const noexcept {
    return AllocationCounter::allocations - allocations_;
  }
  [[nodiscard]] std::int64_t peakBytes() const noexcept {
    return AllocationCounter::peakBytes - live_;
  }

 private:
  std::uint64_t allocations_;
  std::int64_t live_;
};

namespace allocation_counter_internal {

inline void* allocate(std::size_t size, bool nothrow) {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  AllocationCounter::added(memory);
  return memory;
}

inline void* allocateAligned(std::size_t size, std::align_val_t align, bool nothrow) {
  const auto alignment = static_cast<std::size_t>(align);
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  void* memory = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
  if (memory == nullptr) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  AllocationCounter::added(memory);
  return memory;
}

inline void release(void* memory) noexcept {
  AllocationCounter::removed(memory);
  std::free(memory);
}

}  // namespace allocation_counter_internal
}  // namespace velto::bench

namespace counted = velto::bench::allocation_counter_internal;

void* operator new(std::size_t size) { return counted::allocate(size, false); }
void* operator new[](std::size_t size) { return counted::allocate(size, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return counted::allocate(size, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return counted::allocate(size, true);
}
void* operator new(std::size_t size, std::align_val_t align) {
  return counted::allocateAligned(size, align, false);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return counted::allocateAligned(size, align, false);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return counted::allocateAligned(size, align, true);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return counted::allocateAligned(size, align, true);
}
void operator delete(void* memory) noexcept { counted::release(memory); }
void operator delete[](void* memory) noexcept { counted::release(memory); }
void operator delete(void* memory, std::size_t) noexcept { counted::release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { counted::release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { counted::release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { counted::release(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { counted::release(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { counted::release(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  counted::release(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  counted::release(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  counted::release(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  counted::release(memory);
}

#endif  // VELTO_BENCH_ALLOCATION_COUNTER_H_
