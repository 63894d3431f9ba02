#include "client/core/answer_body.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

// Under AddressSanitizer the bytes of a body's memory past its padding, and the whole of the
// memory a thread keeps, are poisoned: a read past the room a body owns, or through a body
// already dropped, is reported.
#if defined(__SANITIZE_ADDRESS__)
#define VELTO_ANSWER_BODY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTO_ANSWER_BODY_ASAN 1
#endif
#endif
#ifdef VELTO_ANSWER_BODY_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace velto {

namespace {

#ifdef VELTO_ANSWER_BODY_ASAN
void poison(const char* bytes, std::size_t size) noexcept {
  if (size != 0) ASAN_POISON_MEMORY_REGION(bytes, size);
}
void unpoison(const char* bytes, std::size_t size) noexcept {
  if (size != 0) ASAN_UNPOISON_MEMORY_REGION(bytes, size);
}
#else
void poison(const char*, std::size_t) noexcept {}
void unpoison(const char*, std::size_t) noexcept {}
#endif

// The memory the thread keeps for its next answer: at most one block, the largest dropped
// that is within AnswerBody::keptCapacity. Plain thread-locals, so they stay usable while
// the thread's other objects are destroyed at its end.
struct Kept {
  char* bytes;
  std::size_t capacity;
};
thread_local Kept kept{nullptr, 0};
thread_local bool threadEnding = false;

void freeBytes(char* bytes, std::size_t capacity) noexcept {
  unpoison(bytes, capacity);
  delete[] bytes;
}

struct KeptRelease {
  KeptRelease() = default;
  KeptRelease(const KeptRelease&) = delete;
  KeptRelease& operator=(const KeptRelease&) = delete;
  ~KeptRelease() {
    threadEnding = true;
    freeBytes(std::exchange(kept.bytes, nullptr), std::exchange(kept.capacity, 0));
  }
};

// Takes `bytes` of `capacity` into the thread's keeping, or frees them.
void giveBack(char* bytes, std::size_t capacity) noexcept {
  if (bytes == nullptr) return;
  if (threadEnding || capacity > AnswerBody::keptCapacity || capacity <= kept.capacity) {
    freeBytes(bytes, capacity);
    return;
  }
  thread_local KeptRelease release;
  poison(bytes, capacity);
  freeBytes(std::exchange(kept.bytes, bytes), kept.capacity);
  kept.capacity = capacity;
}

}  // namespace

AnswerBody::AnswerBody(std::string_view text) {
  if (text.empty()) return;
  if (text.size() > std::numeric_limits<std::size_t>::max() - padding) throw std::bad_alloc();
  bytes_ = new char[text.size() + padding];
  capacity_ = text.size() + padding;
  std::memcpy(bytes_, text.data(), text.size());
  std::memset(bytes_ + text.size(), 0, padding);
  size_ = text.size();
}

AnswerBody::AnswerBody(const AnswerBody& other) : AnswerBody(other.view()) {}

AnswerBody& AnswerBody::operator=(const AnswerBody& other) {
  if (this != &other) *this = AnswerBody(other);
  return *this;
}

AnswerBody::AnswerBody(AnswerBody&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

AnswerBody& AnswerBody::operator=(AnswerBody&& other) noexcept {
  if (this != &other) {
    giveBack(bytes_, capacity_);
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

AnswerBody::~AnswerBody() { giveBack(bytes_, capacity_); }

void AnswerBody::reserve(std::size_t size) {
  if (size > std::numeric_limits<std::size_t>::max() - padding) throw std::bad_alloc();
  if (size + padding > capacity_) moveTo(size + padding);
}

void AnswerBody::append(std::string_view piece) {
  if (piece.empty()) return;
  if (piece.size() > capacity() - size_) {
    if (piece.size() > std::numeric_limits<std::size_t>::max() - padding - size_) {
      throw std::bad_alloc();
    }
    const std::size_t wanted = std::max(size_ + piece.size(), 2 * capacity());
    moveTo(std::min(wanted, std::numeric_limits<std::size_t>::max() - padding) + padding);
  }
  char* const end = bytes_ + size_;
  unpoison(end + padding, piece.size());
  std::memcpy(end, piece.data(), piece.size());
  size_ += piece.size();
  std::memset(end + piece.size(), 0, padding);
}

void AnswerBody::moveTo(std::size_t capacity) {
  char* memory = nullptr;
  std::size_t held = 0;
  // The kept memory serves a body that needs at least half of it: a small answer that took
  // a large answer's memory would carry it away for as long as the host keeps the answer.
  // A body that grows by doubling still reaches it once it is half as large.
  if (!threadEnding && kept.capacity >= capacity && kept.capacity - capacity <= capacity) {
    memory = std::exchange(kept.bytes, nullptr);
    held = std::exchange(kept.capacity, 0);
  } else {
    memory = new char[capacity];  // the only step that throws; nothing is held yet
    held = capacity;
  }
  const std::size_t used = size_ + padding;
  unpoison(memory, used);
  poison(memory + used, held - used);
  if (size_ != 0) std::memcpy(memory, bytes_, size_);
  std::memset(memory + size_, 0, padding);
  giveBack(std::exchange(bytes_, memory), std::exchange(capacity_, held));
}

std::size_t AnswerBody::keptBytes() noexcept { return kept.capacity; }

}  // namespace velto
