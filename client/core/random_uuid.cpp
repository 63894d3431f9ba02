#include "client/core/random_uuid.h"

#include <openssl/rand.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>

namespace velto {

namespace {

// OpenSSL's generator costs thousands of instructions a call, whatever the size asked for,
// so each thread draws the bytes of many UUIDs at once and hands them out in turn.
constexpr std::size_t kUUIDBytes = 16;
constexpr std::size_t kBatchBytes = 256 * kUUIDBytes;

// Forks seen by this process. A child starts with a copy of its parent's batches, whose
// unused bytes the parent goes on handing out, so a batch drawn before the latest fork is
// never used again.
std::atomic<std::uint64_t> forks{0};

void countFork() noexcept { forks.fetch_add(1, std::memory_order_relaxed); }

struct RandomBatch {
  std::array<unsigned char, kBatchBytes> bytes;
  std::size_t next = kBatchBytes;  // empty until first drawn
  std::uint64_t drawnAfterFork = 0;
};

thread_local RandomBatch batch;

void draw(unsigned char* out, std::size_t count) {
  if (RAND_bytes(out, static_cast<int>(count)) != 1) {
    // OpenSSL's generator failed to seed; the kernel's generator behind random_device
    // still gives unpredictable bytes.
    std::random_device device;
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(device());
  }
}

// Fills `out` with 16 random bytes that no other call, thread or forked child gets.
void randomBytesOfOneUUID(unsigned char* out) {
  // Registered before the first batch is drawn, so every fork after it is counted.
  static const bool forksCounted = pthread_atfork(nullptr, nullptr, &countFork) == 0;
  RandomBatch& mine = batch;
  const std::uint64_t forksNow = forks.load(std::memory_order_relaxed);
  if (!forksCounted) {
    draw(out, kUUIDBytes);
    return;
  }
  if (mine.next + kUUIDBytes > kBatchBytes || mine.drawnAfterFork != forksNow) {
    draw(mine.bytes.data(), kBatchBytes);
    mine.next = 0;
    mine.drawnAfterFork = forksNow;
  }
  std::memcpy(out, mine.bytes.data() + mine.next, kUUIDBytes);
  // Bytes handed out are not kept.
  std::memset(mine.bytes.data() + mine.next, 0, kUUIDBytes);
  mine.next += kUUIDBytes;
}

}  // namespace

std::string randomUUID() {
  std::array<unsigned char, kUUIDBytes> bytes{};
  randomBytesOfOneUUID(bytes.data());
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char hex[] = "0123456789abcdef";
  std::string out(36, '-');
  std::size_t at = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) ++at;  // the "-" already there
    out[at++] = hex[bytes[i] >> 4];
    out[at++] = hex[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace velto
