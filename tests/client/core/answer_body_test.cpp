#include "client/core/answer_body.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>
#include "tests/support/address_sanitizer.h"
#include "tests/support/fresh_thread.h"

namespace velto {
namespace {

using testing::onFreshThread;

constexpr std::size_t kPadding = AnswerBody::padding;

// Whether the room after `body`'s text is all zero bytes.
bool zeroedAfter(const AnswerBody& body) {
  const char* const end = body.data() + body.size();
  return std::all_of(end, end + kPadding, [](char c) { return c == '\0'; });
}


TEST(AnswerBody, HoldsItsTextWithZeroedRoomAfterIt) {
  for (const std::size_t size : {0, 1, 15, 16, 17, 63, 64, 65, 4096}) {
    SCOPED_TRACE(size);
    std::string text(size, 'x');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
    const AnswerBody body(text);
    EXPECT_EQ(body, text);
    EXPECT_EQ(body.empty(), size == 0);
    EXPECT_TRUE(zeroedAfter(body));

    // Copies are independent; a move leaves the source empty.
    AnswerBody copy = body;
    EXPECT_EQ(copy, body);
    if (size > 0) {
      EXPECT_NE(copy.data(), body.data());
    }
    const AnswerBody moved = std::move(copy);
    EXPECT_EQ(moved, text);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): moved from on purpose
    EXPECT_TRUE(zeroedAfter(copy));
  }
}

TEST(AnswerBody, AppendedPiecesKeepTheRoomAfterThemZeroed) {
  // Pieces that fit, that overflow a reserved capacity, and that arrive into no room at all.
  struct Case {
    const char* name;
    std::size_t reserved;
    std::vector<std::size_t> pieces;
  };
  const Case cases[] = {
      {"into reserved room", 300, {100, 100, 100}},
      {"past the reserved room", 10, {7, 7, 100, 1}},
      {"with no room reserved", 0, {1, 64, 65, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerBody body;
    body.reserve(c.reserved);
    EXPECT_GE(body.capacity(), c.reserved);
    std::string expected;
    for (const std::size_t size : c.pieces) {
      // A 0xFF filler, so a padding that is not rewritten after a piece shows.
      std::string piece(size + kPadding, '\xFF');
      for (std::size_t i = 0; i < size; ++i) piece[i] = static_cast<char>('0' + expected.size() % 10);
      body.append(std::string_view(piece).substr(0, size));
      expected.append(piece, 0, size);
      EXPECT_EQ(body, expected);
      EXPECT_TRUE(zeroedAfter(body));
      EXPECT_GE(body.capacity(), body.size());
    }
    // Growing keeps the text; a smaller reserve changes nothing.
    const char* const before = body.data();
    body.reserve(1);
    EXPECT_EQ(body.data(), before);
    body.reserve(body.capacity() + 1);
    EXPECT_EQ(body, expected);
    EXPECT_TRUE(zeroedAfter(body));
  }
}

TEST(AnswerBody, AThreadKeepsTheLargestMemoryWithinTheCapForItsNextBody) {
  constexpr std::size_t kLarge = 1 << 20;
  struct Kept {
    std::size_t afterLarge, whileReused, afterSmall, afterOverCap, afterAtCap;
    bool reusedTheMemory;
  };
  const Kept kept = onFreshThread([] {
    Kept seen{};
    const char* large = nullptr;
    {
      AnswerBody body;
      body.reserve(kLarge);
      large = body.data();
    }
    seen.afterLarge = AnswerBody::keptBytes();
    {
      // A body that needs half the kept memory reads into it, which the thread no longer
      // holds.
      AnswerBody body;
      body.reserve(kLarge / 2);
      seen.reusedTheMemory = body.data() == large;
      seen.whileReused = AnswerBody::keptBytes();
    }
    {
      // A smaller body dropped while the large memory is kept is freed.
      AnswerBody body("{\"small\":true}");
      AnswerBody other = body;
    }
    seen.afterSmall = AnswerBody::keptBytes();
    {
      AnswerBody body;
      body.reserve(AnswerBody::keptCapacity - kPadding + 1);
    }
    seen.afterOverCap = AnswerBody::keptBytes();
    {
      AnswerBody body;
      body.reserve(AnswerBody::keptCapacity - kPadding);
    }
    seen.afterAtCap = AnswerBody::keptBytes();
    return seen;
  });
  EXPECT_EQ(kept.afterLarge, kLarge + kPadding);
  EXPECT_TRUE(kept.reusedTheMemory);
  EXPECT_EQ(kept.whileReused, 0u);
  EXPECT_EQ(kept.afterSmall, kLarge + kPadding);
  EXPECT_EQ(kept.afterOverCap, kLarge + kPadding) << "memory past the cap is never kept";
  EXPECT_EQ(kept.afterAtCap, AnswerBody::keptCapacity);
}

// A small body kept while the thread keeps a large one's memory has room of its own size,
// however it grows, and leaves the large memory to the thread for its next large body.
TEST(AnswerBody, ASmallBodyNeverTakesTheMemoryOfALargeOne) {
  constexpr std::size_t kLarge = 8 << 20;
  constexpr std::size_t kSmallRoom = 64 * 1024;
  struct Seen {
    std::size_t reserved = 0, appended = 0, grown = 0, keptMeanwhile = 0, keptAfter = 0;
    bool largeReused = false;
  };
  const Seen seen = onFreshThread([] {
    Seen s;
    const char* large = nullptr;
    {
      AnswerBody body;
      body.reserve(kLarge);
      body.append(std::string(kLarge, 'a'));
      large = body.data();
    }
    AnswerBody reserved;
    reserved.reserve(11);
    reserved.append("hello world");
    AnswerBody appended;
    appended.append("hello world");
    // Grown piece by piece to a quarter of the large memory: still room of its own.
    AnswerBody grown;
    const std::string piece(16 * 1024, 'b');
    while (grown.size() < kLarge / 4) grown.append(piece);
    s.reserved = reserved.capacity();
    s.appended = appended.capacity();
    s.grown = grown.capacity();
    s.keptMeanwhile = AnswerBody::keptBytes();
    AnswerBody next;
    next.reserve(kLarge);
    s.largeReused = next.data() == large;
    s.keptAfter = AnswerBody::keptBytes();
    return s;
  });
  EXPECT_LE(seen.reserved, kSmallRoom);
  EXPECT_LE(seen.appended, kSmallRoom);
  EXPECT_LE(seen.grown, kLarge / 2);
  EXPECT_EQ(seen.keptMeanwhile, kLarge + kPadding);
  EXPECT_TRUE(seen.largeReused);
  EXPECT_EQ(seen.keptAfter, 0u);
}

TEST(AnswerBody, MemoryGrownOutOfIsKeptAndTheThreadsMemoryIsItsOwn) {
  // A body that outgrows its memory leaves it to the thread; another thread's memory is
  // never handed out here.
  const std::size_t keptHere = AnswerBody::keptBytes();
  const std::size_t kept = onFreshThread([] {
    AnswerBody body;
    body.reserve(1000);
    body.append(std::string(5000, 'a'));
    return AnswerBody::keptBytes();
  });
  EXPECT_EQ(kept, 1000 + kPadding);
  EXPECT_EQ(AnswerBody::keptBytes(), keptHere);
}

#ifdef VELTO_TEST_ASAN
// The memory past a body's room, and memory the thread keeps, is poisoned: a read there by
// a one-pass reader that went too far is reported.
TEST(AnswerBodyDeathTest, AReadPastTheRoomOrIntoKeptMemoryIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto readAt = [](const char* at) {
    volatile char c = *at;
    static_cast<void>(c);
  };
  EXPECT_DEATH(
      {
        AnswerBody body;
        body.reserve(4096);
        body.append("{}");
        readAt(body.data() + body.size() + kPadding - 1);
        readAt(body.data() + body.size() + kPadding);
      },
      "use-after-poison");
  EXPECT_DEATH(
      {
        const char* dropped = nullptr;
        {
          AnswerBody body;
          body.reserve(4096);
          body.append("{}");
          dropped = body.data();
        }
        readAt(dropped);
      },
      "use-after-poison");
}
#endif

}  // namespace
}  // namespace velto
