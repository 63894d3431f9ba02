#include "client/core/json_value.h"

#include <simdjson.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "client/core/byte_words.h"
#include "client/core/internal/utf8.h"
#include "client/core/json_writer.h"
#include "client/core/text.h"
#include "contract/check.h"

// Under AddressSanitizer the arena keeps no freed chunk and poisons the bytes it has not
// handed out (the text a compact parse has passed among them), so a read through a value of a
// freed document, or past a block into the rest of its chunk, is reported.
#if defined(__SANITIZE_ADDRESS__)
#define VELTO_JSON_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTO_JSON_ARENA_ASAN 1
#endif
#endif
#ifdef VELTO_JSON_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace velto {

// ---------------------------------------------------------------------------------------
// Errors

std::string codingPathText(const std::vector<CodingKey>& path) {
  std::string out;
  for (const auto& step : path) {
    if (step.index) {
      out += '[';
      out += std::to_string(*step.index);
      out += ']';
    } else {
      if (!out.empty()) out += '.';
      out += step.key;
    }
  }
  return out;
}

namespace {

std::string_view kindName(DecodingError::Kind kind) {
  switch (kind) {
    case DecodingError::Kind::typeMismatch:
      return "typeMismatch";
    case DecodingError::Kind::valueNotFound:
      return "valueNotFound";
    case DecodingError::Kind::keyNotFound:
      return "keyNotFound";
    case DecodingError::Kind::dataCorrupted:
      return "dataCorrupted";
  }
  return "dataCorrupted";
}

}  // namespace

DecodingError::DecodingError(Kind kind, std::vector<CodingKey> codingPath,
                             std::string debugDescription)
    : kind_(kind), path_(std::move(codingPath)), description_(std::move(debugDescription)) {
  what_ = std::string(kindName(kind_));
  const std::string where = codingPathText(path_);
  if (!where.empty()) what_ += " at " + where;
  what_ += ": " + description_;
}

// ---------------------------------------------------------------------------------------
// Text bytes

using json_internal::DocumentHead;
using json_internal::KeyBytes;
using json_internal::KeyRecord;
using json_internal::TextBytes;

namespace {

static_assert(alignof(std::size_t) >= std::atomic_ref<std::size_t>::required_alignment);

// The count of roots sharing a document, changed atomically.
std::atomic_ref<std::size_t> referencesOf(const DocumentHead* head) noexcept {
  return std::atomic_ref<std::size_t>(head->references);
}

std::uint32_t checkedSize(std::size_t size, std::size_t limit) {
  if (size >= limit) throw std::length_error("a JSON string or key of 4 GiB or more");
  return static_cast<std::uint32_t>(size);
}

static_assert(sizeof(JSONValue) == 16 && sizeof(JSONValue::Object::Member) == 24);

}  // namespace

namespace {

// Memory that a key's word can point to (see KeyBytes); Linux gives no other.
void* checkedAddress(void* memory) {
  if ((reinterpret_cast<std::uintptr_t>(memory) & ~KeyBytes::kAddress) != 0) throw std::bad_alloc();
  return memory;
}

// Copies `bytes` into memory of their own.
TextBytes ownedText(std::string_view bytes) {
  static_cast<void>(checkedSize(bytes.size(), 0xFFFF'FFFFu));
  TextBytes text;
  text.setInfo(TextBytes::kOwned);
  if (bytes.empty()) return text;
  char* memory = static_cast<char*>(::operator new(bytes.size()));
  std::memcpy(memory, bytes.data(), bytes.size());
  text.data = memory;
  text.size = static_cast<std::uint32_t>(bytes.size());
  return text;
}

void freeText(TextBytes& text) noexcept {
  if (text.owned() && text.data != nullptr) ::operator delete(const_cast<char*>(text.data));
  text = TextBytes();
}

// A key's word for `size` bytes at `bytes`, which are their own canonical form and fewer
// than KeyBytes::kInlineSize.
KeyBytes inlineKey(const char* bytes, std::size_t size, std::uint64_t flags = 0) noexcept {
  return KeyBytes{reinterpret_cast<std::uintptr_t>(bytes) | std::uint64_t{size} << KeyBytes::kSizeShift |
                  flags};
}

// The canonical form of a key when it differs from the key's bytes, else empty.
std::string_view differingCanonical(const KeyBytes& key) noexcept {
  return key.isRecord() && key.record().canonicalSize != 0 ? key.canonical() : std::string_view();
}

// The memory a key of `bytes` with canonical form `canonical` (empty: the bytes are canonical)
// takes, laid out as KeyBytes reads it.
std::size_t keyBytesFor(std::string_view bytes, std::string_view canonical) noexcept {
  if (canonical.empty() && bytes.size() < KeyBytes::kInlineSize) return bytes.size();
  return sizeof(KeyRecord) + bytes.size() + canonical.size();
}

// Writes a key of `bytes` and `canonical` (as for keyBytesFor) into `memory`, which has
// keyBytesFor bytes aligned for a KeyRecord where it needs one; the key's word, with `flags`.
KeyBytes writeKey(char* memory, std::string_view bytes, std::string_view canonical,
                  std::uint64_t flags) noexcept {
  if (canonical.empty() && bytes.size() < KeyBytes::kInlineSize) {
    if (!bytes.empty()) std::memcpy(memory, bytes.data(), bytes.size());
    return inlineKey(bytes.empty() ? nullptr : memory, bytes.size(), flags);
  }
  auto* record = new (memory) KeyRecord{bytes.size(), canonical.size()};
  char* at = memory + sizeof(KeyRecord);
  std::memcpy(at, bytes.data(), bytes.size());
  if (!canonical.empty()) std::memcpy(at + bytes.size(), canonical.data(), canonical.size());
  return KeyBytes{reinterpret_cast<std::uintptr_t>(record) | KeyBytes::kRecord | flags};
}

// A key of its own: `bytes`, then `canonical` when it is given.
KeyBytes ownedKeyText(std::string_view bytes, std::string_view canonical) {
  static_cast<void>(checkedSize(bytes.size(), 0xFFFF'FFFFu));
  const std::size_t total = keyBytesFor(bytes, canonical);
  if (total == 0) return KeyBytes{KeyBytes::kOwned};
  char* memory = static_cast<char*>(checkedAddress(::operator new(total)));
  return writeKey(memory, bytes, canonical, KeyBytes::kOwned);
}

// An owned copy of a key with its canonical form.
KeyBytes ownedKeyCopy(const KeyBytes& key) { return ownedKeyText(key.view(), differingCanonical(key)); }

// A key of its own for `key` as given, with its canonical form when that differs.
KeyBytes ownedKey(std::string_view key) {
  if (text::isNFC(key)) return ownedKeyText(key, {});
  const std::string canonical = text::nfc(key);
  return ownedKeyText(key, canonical == key ? std::string_view() : std::string_view(canonical));
}

void freeKey(KeyBytes& key) noexcept {
  if (key.owned() && key.address() != nullptr) ::operator delete(const_cast<char*>(key.address()));
  key = KeyBytes();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Documents, the builder of their arenas, and the parser

namespace od = simdjson::ondemand;

struct JSONValue::Internal {
  // One block of a document's arena; its bytes follow.
  struct Chunk {
    Chunk* next;
    std::size_t size;
  };
  static constexpr std::size_t kChunkHeader = (sizeof(Chunk) + 15) & ~std::size_t{15};

  // A freed chunk a thread keeps for its next document (see Document), with the new chunks
  // asked for in a row that it did not suit.
  struct Spare {
    Chunk* chunk = nullptr;
    std::uint32_t unused = 0;
  };
  // What a thread keeps between documents (below).
  struct ThreadKept;

#ifdef VELTO_JSON_ARENA_ASAN
  static constexpr bool kKeepsSpareChunk = false;
  static void poison(const void* bytes, std::size_t size) noexcept {
    ASAN_POISON_MEMORY_REGION(bytes, size);
  }
  static void unpoison(const void* bytes, std::size_t size) noexcept {
    ASAN_UNPOISON_MEMORY_REGION(bytes, size);
  }
#else
  static constexpr bool kKeepsSpareChunk = true;
  static void poison(const void*, std::size_t) noexcept {}
  static void unpoison(const void*, std::size_t) noexcept {}
#endif

  // A parsed document: the head, then the arena that holds every string and child block.
  // Lives at the start of its first chunk.
  struct Document : DocumentHead {
    Chunk* chunks = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
    std::size_t reserved = 0;
    // While a compact parse builds into the text it has passed ([cursor, end), see
    // reuseText), where blocks that do not fit there go: the rest of the first chunk, then
    // new chunks. Null otherwise.
    char* overflowCursor = nullptr;
    char* overflowEnd = nullptr;

    // A document whose first chunk holds `estimate` bytes.
    static Document* make(std::size_t estimate) {
      Chunk* chunk = newChunk(std::max<std::size_t>(estimate + sizeof(Document), 4096));
      char* bytes = reinterpret_cast<char*>(chunk) + kChunkHeader;
      auto* document = new (bytes) Document();
      document->chunks = chunk;
      document->cursor = bytes + sizeof(Document);
      document->end = bytes + chunk->size;
      document->reserved = chunk->size;
      poison(document->cursor, chunk->size - sizeof(Document));
      return document;
    }

    static void destroy(Document* document) noexcept {
      Chunk* chunk = document->chunks;
      document->~Document();
      while (chunk != nullptr) {
        Chunk* next = chunk->next;
        freeChunk(chunk);
        chunk = next;
      }
    }

    void* allocate(std::size_t bytes, std::size_t align) {
      const auto at = (reinterpret_cast<std::uintptr_t>(cursor) + align - 1) & ~(align - 1);
      const auto limit = reinterpret_cast<std::uintptr_t>(end);
      if (at <= limit && bytes <= limit - at) {
        cursor = reinterpret_cast<char*>(at + bytes);
        unpoison(reinterpret_cast<void*>(at), bytes);
        return reinterpret_cast<void*>(at);
      }
      if (overflowCursor != nullptr) return allocateOverflow(bytes, align);
      // Each new chunk is at least half as large as all before it together.
      Chunk* chunk = newChunk(std::max(bytes + align, reserved / 2));
      chunk->next = chunks;
      chunks = chunk;
      reserved += chunk->size;
      cursor = reinterpret_cast<char*>(chunk) + kChunkHeader;
      end = cursor + chunk->size;
      poison(cursor, chunk->size);
      return allocate(bytes, align);
    }

    // From here on, blocks go first into [text, text), which extendReuse grows over text that
    // nothing reads again, and those that do not fit there into the rest of the arena.
    void reuseText(char* text) noexcept {
      overflowCursor = std::exchange(cursor, text);
      overflowEnd = std::exchange(end, text);
    }
    // Adds the bytes up to `to` (past the end of the reused text) to it.
    void extendReuse(char* to) noexcept {
      poison(end, static_cast<std::size_t>(to - end));
      end = to;
    }
    // Blocks go into the rest of the arena alone again.
    void endReuse() noexcept {
      cursor = std::exchange(overflowCursor, nullptr);
      end = std::exchange(overflowEnd, nullptr);
    }

    // allocate() while the reused text is full.
    void* allocateOverflow(std::size_t bytes, std::size_t align) {
      const auto at = (reinterpret_cast<std::uintptr_t>(overflowCursor) + align - 1) & ~(align - 1);
      const auto limit = reinterpret_cast<std::uintptr_t>(overflowEnd);
      if (at <= limit && bytes <= limit - at) {
        overflowCursor = reinterpret_cast<char*>(at + bytes);
        unpoison(reinterpret_cast<void*>(at), bytes);
        return reinterpret_cast<void*>(at);
      }
      Chunk* chunk = newChunk(std::max(bytes + align, reserved / 2));
      chunk->next = chunks;
      chunks = chunk;
      reserved += chunk->size;
      overflowCursor = reinterpret_cast<char*>(chunk) + kChunkHeader;
      overflowEnd = overflowCursor + chunk->size;
      poison(overflowCursor, chunk->size);
      return allocateOverflow(bytes, align);
    }

    // Frees the spare chunk and spare mapping that `kept` holds, and the parser kept with the
    // mapping.
    static void releaseSpare(ThreadKept& kept) noexcept {
      if (kept.chunk.chunk != nullptr) deallocateChunk(std::exchange(kept.chunk.chunk, nullptr));
      kept.chunk.unused = 0;
      releaseSpareMapping(kept);
    }

    // The size of the calling thread's spare chunk, 0 for none.
    static std::size_t spareBytes() noexcept {
      const ThreadKept* kept = threadKept;
      return kept == nullptr || kept->chunk.chunk == nullptr ? 0 : kept->chunk.chunk->size;
    }

    // The parser for a huge document, held in `own` while it parses: the one `kept` holds
    // with its spare mapping, or a new one.
    static od::parser* largeParser(ThreadKept& kept, std::unique_ptr<od::parser>& own) {
      own = kept.mappingParser != nullptr ? std::move(kept.mappingParser)
                                          : std::make_unique<od::parser>();
      return own.get();
    }
    // Keeps the parser in `own` in `kept` once its document is parsed, where spare memory is
    // kept.
    static void keepLargeParser(ThreadKept& kept, std::unique_ptr<od::parser>& own) noexcept {
      if (own == nullptr || !kKeepsSpareChunk) return;
      kept.mappingParser = std::move(own);
    }

    // The size of the calling thread's spare mapping, 0 for none.
    static std::size_t spareMappingBytes() noexcept {
      const ThreadKept* kept = threadKept;
      return kept == nullptr || kept->mapping.chunk == nullptr ? 0 : kept->mapping.chunk->size;
    }

   private:
    // One freed chunk is kept per thread for the next document of about its size, so reading
    // answer after answer reuses memory already in place instead of faulting in fresh pages
    // each time. Up to the size a page of about 5 MB takes (its first chunk); a larger
    // document is rare and its memory goes back at once. A thread whose documents no longer
    // fit the spare chunk (it now reads small answers) frees it after kSpareUnusedLimit of
    // them.
    //
    // A chunk larger than kKeptChunkBytes is a mapping of its own. One freed mapping is kept
    // per thread for the next document of about its size, its pages given back lazily
    // (MADV_FREE: the system takes them only when it needs the memory, and until then the
    // next document writes into them without a fault). Given back whole by the same rule as
    // the spare chunk, and at releaseSpareMemory(), together with the parser of the last huge
    // document. Its first page, with the chunk's header, stays as it is.
    //
    // Both are held in the thread's ThreadKept.
    static constexpr std::size_t kKeptChunkBytes = 17 * 1024 * 1024;
    static constexpr std::uint32_t kSpareUnusedLimit = 8;

    // Chunks of this size and more ask for huge pages where the system offers them (only
    // advice: where huge pages are off, the chunk is used as it is). A large document is
    // built once and freed, and faulting its memory in 4 KB at a time would cost more than
    // building it.
    static constexpr std::size_t kHugeChunkBytes = 8 * 1024 * 1024;

    static constexpr std::size_t kPage = 4096;

    static std::size_t mappingLength(std::size_t size) noexcept {
      return (kChunkHeader + size + kPage - 1) & ~(kPage - 1);
    }

    // Whether a chunk of `size` bytes is a mapping of its own. Sanitizer builds keep no spare
    // and take every chunk from the heap, where freed memory is watched.
    static bool isMapping(std::size_t size) noexcept {
      return kKeepsSpareChunk && size > kKeptChunkBytes;
    }

    static void releaseSpareMapping(ThreadKept& kept) noexcept {
      if (kept.mapping.chunk != nullptr) deallocateChunk(std::exchange(kept.mapping.chunk, nullptr));
      kept.mapping.unused = 0;
      kept.mappingParser.reset();
    }

    static void deallocateChunk(Chunk* chunk) noexcept {
      if (isMapping(chunk->size)) {
        static_cast<void>(munmap(chunk, mappingLength(chunk->size)));
      } else {
        ::operator delete(chunk);
      }
    }

    // Whether every byte of `bytes` at `memory` has an address a key's word can hold.
    static bool keysReach(const void* memory, std::size_t bytes) noexcept {
      return ((reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~KeyBytes::kAddress) == 0;
    }

    // A chunk of `size` bytes after its header.
    static void* allocateChunk(std::size_t size) {
      const std::size_t bytes = kChunkHeader + size;
      if (isMapping(size)) {
        const std::size_t length = mappingLength(size);
        void* memory = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        if (!keysReach(memory, length)) {
          static_cast<void>(munmap(memory, length));
          throw std::bad_alloc();
        }
        static_cast<void>(madvise(memory, length, MADV_HUGEPAGE));
        return memory;
      }
      void* memory = ::operator new(bytes);
      if (!keysReach(memory, bytes)) {
        ::operator delete(memory);
        throw std::bad_alloc();
      }
      if (bytes >= kHugeChunkBytes) {
        const auto start = (reinterpret_cast<std::uintptr_t>(memory) + kPage - 1) & ~(kPage - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~(kPage - 1);
        static_cast<void>(madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE));
      }
      return memory;
    }

    // A chunk of at least `size` bytes: a spare one of the calling thread's when it is not
    // much larger.
    static Chunk* newChunk(std::size_t size) {
      const auto suits = [size](const Chunk* spare) {
        return spare->size >= size && spare->size <= std::max(2 * size, size + 64 * 1024);
      };
      if (ThreadKept* kept = threadKept) {
        if (kept->mapping.chunk != nullptr) {
          if (suits(kept->mapping.chunk)) {
            Chunk* chunk = std::exchange(kept->mapping.chunk, nullptr);
            kept->mapping.unused = 0;
            chunk->next = nullptr;
            return chunk;
          }
          if (++kept->mapping.unused >= kSpareUnusedLimit) releaseSpareMapping(*kept);
        }
        if (kept->chunk.chunk != nullptr) {
          if (suits(kept->chunk.chunk)) {
            Chunk* chunk = std::exchange(kept->chunk.chunk, nullptr);
            chunk->next = nullptr;
            return chunk;
          }
          if (++kept->chunk.unused >= kSpareUnusedLimit) {
            deallocateChunk(std::exchange(kept->chunk.chunk, nullptr));
            kept->chunk.unused = 0;
          }
        }
      }
      auto* chunk = static_cast<Chunk*>(allocateChunk(size));
      chunk->next = nullptr;
      chunk->size = size;
      return chunk;
    }

    // Keeps `chunk` as the calling thread's spare when it is larger than the one there (which
    // is then freed), else frees it; frees it at once where no spare is kept.
    static void freeChunk(Chunk* chunk) noexcept {
      ThreadKept* kept = kKeepsSpareChunk ? keeper() : nullptr;
      if (kept != nullptr) {
        Spare& spare = isMapping(chunk->size) ? kept->mapping : kept->chunk;
        if (spare.chunk == nullptr || spare.chunk->size < chunk->size) {
          if (&spare == &kept->mapping) {
            const std::size_t length = mappingLength(chunk->size);
            if (madvise(reinterpret_cast<char*>(chunk) + kPage, length - kPage, MADV_FREE) != 0) {
              static_cast<void>(
                  madvise(reinterpret_cast<char*>(chunk) + kPage, length - kPage, MADV_DONTNEED));
            }
          }
          std::swap(chunk, spare.chunk);
          spare.unused = 0;
          if (chunk == nullptr) return;
        }
      }
      deallocateChunk(chunk);
    }

   public:
    template <typename T>
    T* allocateArray(std::size_t count) {
      if (count == 0) return nullptr;
      return static_cast<T*>(allocate(count * sizeof(T), alignof(T)));
    }

    // `bytes`, as a view into the arena.
    TextBytes text(std::string_view bytes) {
      TextBytes out;
      if (bytes.empty()) return out;
      char* memory = static_cast<char*>(allocate(bytes.size(), 1));
      std::memcpy(memory, bytes.data(), bytes.size());
      out.data = memory;
      out.size = static_cast<std::uint32_t>(bytes.size());
      return out;
    }

    // A key of `bytes`, then `canonical` when given, as a view into the arena.
    KeyBytes keyText(std::string_view bytes, std::string_view canonical) {
      const std::size_t total = keyBytesFor(bytes, canonical);
      if (total == 0) return KeyBytes();
      const bool inWord = canonical.empty() && bytes.size() < KeyBytes::kInlineSize;
      return writeKey(static_cast<char*>(allocate(total, inWord ? 1 : alignof(KeyRecord))), bytes,
                      canonical, 0);
    }

    // A key as given, with its canonical form when that differs.
    KeyBytes key(std::string_view bytes) {
      if (text::isNFC(bytes)) return keyText(bytes, {});
      const std::string canonical = text::nfc(bytes);
      return keyText(bytes, canonical == bytes ? std::string_view() : std::string_view(canonical));
    }

    // A copy of a key that already knows its canonical form.
    KeyBytes keyCopy(const KeyBytes& key) { return keyText(key.view(), differingCanonical(key)); }
  };

  // Owns a document while it is built; frees it unless finish() handed it over.
  class DocumentBuilder {
   public:
    explicit DocumentBuilder(std::size_t estimate) : document_(Document::make(estimate)) {}
    ~DocumentBuilder() {
      if (document_ != nullptr) Document::destroy(document_);
    }
    DocumentBuilder(const DocumentBuilder&) = delete;
    DocumentBuilder& operator=(const DocumentBuilder&) = delete;

    [[nodiscard]] Document& document() noexcept { return *document_; }

    // The root value of the document, whose root slot becomes `root`.
    JSONValue finish(JSONValue&& root) {
      JSONValue out;
      const Kind kind = root.kind();
      document_->root = std::move(root);
      out.payload_.scalar.document = std::exchange(document_, nullptr);
      out.payload_.scalar.head = tagOf(kind) | kDocument;
      return out;
    }

   private:
    Document* document_;
  };

  static void release(const DocumentHead* head) noexcept {
    if (referencesOf(head).fetch_sub(1, std::memory_order_acq_rel) == 1) {
      Document::destroy(static_cast<Document*>(const_cast<DocumentHead*>(head)));
    }
  }

  // ---- Slots that view a document
  //
  // Each is written field by field into a null slot where it stays (set*), or made as a
  // value (view*) where one is returned.

  // Field by field: see Parse's slots.
  static void setString(JSONValue& out, const char* data, std::uint32_t size,
                        std::uint32_t info) noexcept {
    new (&out.payload_.text) TextBytes();
    out.payload_.text.data = data;
    out.payload_.text.size = size;
    out.payload_.text.head = info << 8 | tagOf(Kind::string);
  }
  static void setString(JSONValue& out, const TextBytes& text) noexcept {
    setString(out, text.data, text.size, text.info());
  }

  static void setArray(JSONValue& out, JSONValue* items, std::size_t count) noexcept {
    new (&out.payload_.array) Array();
    out.payload_.array.data_ = items;
    out.payload_.array.size_ = static_cast<std::uint32_t>(count);
    out.payload_.array.head_ = Array::kView << 8 | tagOf(Kind::array);
  }

  static void setObject(JSONValue& out, Object::Member* members, std::size_t count) noexcept {
    new (&out.payload_.object) Object();
    out.payload_.object.data_ = members;
    out.payload_.object.size_ = static_cast<std::uint32_t>(count);
    out.payload_.object.head_ = Object::kView << 8 | tagOf(Kind::object);
  }

  static JSONValue viewString(const TextBytes& text) noexcept {
    JSONValue out;
    setString(out, text);
    return out;
  }

  static JSONValue viewArray(JSONValue* items, std::size_t count) noexcept {
    JSONValue out;
    setArray(out, items, count);
    return out;
  }

  // The block for `count` members of an object in `document`, with room for its key summary
  // just before it where it keeps one (Object::mayHold reads it there); nullptr for none.
  static Object::Member* allocateMembers(Document& document, std::size_t count) {
    if (count == 0) return nullptr;
    static_assert(alignof(Object::Member) >= alignof(Object::KeySummary) &&
                  sizeof(Object::KeySummary) % alignof(Object::Member) == 0);
    const std::size_t summary = Object::summarized(count) ? sizeof(Object::KeySummary) : 0;
    char* bytes = static_cast<char*>(
        document.allocate(summary + count * sizeof(Object::Member), alignof(Object::Member)));
    return reinterpret_cast<Object::Member*>(bytes + summary);
  }

  static void storeSummary(Object::Member* block, std::size_t count,
                           Object::KeySummary summary) noexcept {
    if (!Object::summarized(count)) return;
    std::memcpy(reinterpret_cast<char*>(block) - sizeof summary, &summary, sizeof summary);
  }

  static JSONValue viewObject(Object::Member* members, std::size_t count) noexcept {
    JSONValue out;
    setObject(out, members, count);
    return out;
  }

  // ---- Objects being built: members collect on a per-thread stack, then one block each

  // A member read or rewritten, before the object's order and repeated keys are settled.
  struct PendingMember {
    KeyBytes key;  // the key as kept, in the arena (or the text)
    JSONValue value;
  };
  // How a key was rewritten: the canonical form of the key as it came, and whether the
  // rewrite changed it. Kept only while keys are rewritten.
  struct PendingRewrite {
    std::string_view source;
    bool rewritten = false;
  };

  // The first eight bytes of a key as a number that orders as the bytes do (zeros after a
  // shorter key), so most comparisons of keys need no memcmp.
  static std::uint64_t keyPrefix(std::string_view key) noexcept {
    std::uint64_t word = 0;
    if (key.size() >= sizeof word) {
      std::memcpy(&word, key.data(), sizeof word);
      if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
      return word;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
      word |= std::uint64_t{static_cast<unsigned char>(key[i])} << (56 - 8 * i);
    }
    return word;
  }

  // Elements and members being read, for every open array and object: each container
  // collects on top of the stacks and moves its part into its block at its end. `prefixes`
  // (keyPrefix of the key as it came) runs beside `members`, and so does `rewrites` while
  // keys are rewritten. Kept per thread (ThreadKept), so the capacity is kept between
  // documents.
  struct Scratch {
    std::vector<JSONValue> items;
    std::vector<PendingMember> members;
    std::vector<std::uint64_t> prefixes;
    std::vector<PendingRewrite> rewrites;
    std::vector<std::uint32_t> order;
    std::vector<std::uint32_t> rank;
    std::string key;
  };
  // The stacks of the state lent to the running parse or copy (KeptLease).
  static Scratch& scratch() noexcept { return threadKept->scratch; }

  // The orders of the object shapes met in one parse. The objects of an array mostly repeat
  // the keys of the one before, in the same order: such an object takes the order and key
  // summary its shape got the first time instead of being sorted again. A shape is the
  // canonical keys in the order they came, checked key by key on every hit, so a clash of
  // hashes only misses. The keys it holds are views into the document being parsed.
  class ShapeCache {
   public:
    // What finishObject settles for a shape: the indices of the members kept, in key order,
    // and their key summary.
    struct Shape {
      const std::uint32_t* order = nullptr;
      std::uint32_t kept = 0;
      Object::KeySummary summary = 0;
    };

    // An object of one or two keys is settled at once; more keys than kMaxKeys are rarely a
    // shape that repeats.
    static constexpr std::uint32_t kMinKeys = 3;
    static constexpr std::uint32_t kMaxKeys = 32;

    void clear() noexcept {
      forgetShapes();
      hits_ = 0;
      misses_ = 0;
    }

    // Whether shapes still pay in this document: one whose objects seldom repeat the keys of
    // an earlier one (a map of ids, say) stops looking them up.
    [[nodiscard]] bool active() const noexcept { return misses_ < kTrialMisses + 4 * hits_; }

    [[nodiscard]] static bool holds(std::uint32_t count) noexcept {
      return count >= kMinKeys && count <= kMaxKeys;
    }

    // The shape of `count` members (holds(count)) with canonical keys `key(i)`, whose
    // keyPrefix values are `prefix`, when one was remembered; counted as a hit.
    template <typename Key>
    [[nodiscard]] std::optional<Shape> find(const std::uint64_t* prefix, std::uint32_t count,
                                            Key key) noexcept {
      const std::uint64_t hash = hashOf(prefix, count);
      const Slot& slot = slots_[hash >> kSlotShift];
      if (slot.hash != hash || slot.count != count) return std::nullopt;
      const ShapeKey* known = keys_.data() + slot.at;
      for (std::uint32_t i = 0; i < count; ++i) {
        // Equal prefixes and sizes are equal keys up to eight bytes; up to sixteen, the last
        // eight bytes (inside the key) decide the rest.
        if (known[i].prefix != prefix[i]) return std::nullopt;
        const std::string_view canonical = key(i);
        const std::size_t size = canonical.size();
        if (size != known[i].size) return std::nullopt;
        constexpr std::size_t kWord = sizeof(std::uint64_t);
        if (size <= kWord) continue;
        if (size <= 2 * kWord) {
          if (byte_words::load(canonical.data() + size - kWord) !=
              byte_words::load(known[i].data + size - kWord)) {
            return std::nullopt;
          }
        } else if (std::memcmp(canonical.data() + kWord, known[i].data + kWord, size - kWord) != 0) {
          return std::nullopt;
        }
      }
      ++hits_;
      return Shape{orders_.data() + slot.at, slot.kept, slot.summary};
    }

    // Remembers the shape of `count` members (holds(count)) as find() takes them, settled as
    // `shape`, in place of the one whose slot it shares; counted as a miss.
    template <typename Key>
    void remember(const std::uint64_t* prefix, std::uint32_t count, Key key, const Shape& shape) {
      ++misses_;
      if (keys_.size() + count > kMaxHeldKeys) forgetShapes();
      const std::uint64_t hash = hashOf(prefix, count);
      const auto at = static_cast<std::uint32_t>(keys_.size());
      slots_[hash >> kSlotShift] = Slot{hash, count, shape.kept, at, shape.summary};
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::string_view canonical = key(i);
        keys_.push_back(ShapeKey{prefix[i], canonical.data(), canonical.size()});
      }
      orders_.insert(orders_.end(), shape.order, shape.order + shape.kept);
      orders_.resize(keys_.size());
    }

   private:
    static constexpr unsigned kSlotShift = 58;  // 64 slots
    // A bound on the memory a thread keeps for it between parses.
    static constexpr std::size_t kMaxHeldKeys = 4096;
    // The misses a document may have before its hits must make up for them.
    static constexpr std::uint32_t kTrialMisses = 64;

    struct Slot {
      std::uint64_t hash = 0;
      std::uint32_t count = 0;  // 0: empty
      std::uint32_t kept = 0;
      std::uint32_t at = 0;  // where its keys and order begin
      Object::KeySummary summary = 0;
    };
    struct ShapeKey {
      std::uint64_t prefix;
      const char* data;
      std::size_t size;
    };

    // Empties the slots and the keys and orders they point into.
    void forgetShapes() noexcept {
      slots_.fill(Slot{});
      keys_.clear();
      orders_.clear();
    }

    // Of the count and the prefixes of the first, middle and last keys: what most shapes
    // that meet in one document differ in.
    [[nodiscard]] static std::uint64_t hashOf(const std::uint64_t* prefix, std::uint32_t count) noexcept {
      const std::uint64_t mix =
          prefix[0] ^ std::rotl(prefix[count / 2], 21) ^ std::rotl(prefix[count - 1], 42) ^ count;
      return mix * 0x9E37'79B9'7F4A'7C15u;
    }

    std::array<Slot, 64> slots_{};
    std::vector<ShapeKey> keys_;
    // Beside keys_: the order of a shape of n keys takes its first `kept` of n places.
    std::vector<std::uint32_t> orders_;
    std::uint32_t hits_ = 0;
    std::uint32_t misses_ = 0;
  };

  // The shape cache of the state lent to the running parse (KeptLease), lent to one parse at
  // a time, cleared for it; a parse that finds it lent out (one inside another) makes its
  // own.
  class ShapeLease {
   public:
    ShapeLease() : held_(std::move(threadKept->shapes)) {
      if (held_ == nullptr) held_ = std::make_unique<ShapeCache>();
      held_->clear();
    }
    ~ShapeLease() { threadKept->shapes = std::move(held_); }
    ShapeLease(const ShapeLease&) = delete;
    ShapeLease& operator=(const ShapeLease&) = delete;

    [[nodiscard]] ShapeCache* get() const noexcept { return held_.get(); }

   private:
    std::unique_ptr<ShapeCache> held_;
  };

  // ---- What a thread keeps between documents

  // The parser, the stacks documents are built on, the shape cache, and the spare chunk and
  // mapping with the parser of the last huge document (see Document). One per thread, made
  // by its first parse or freed document and freed once, by a release that runs among the
  // thread's thread-local destructors.
  struct ThreadKept {
    // Documents up to kKeptParserCapacity.
    od::parser parser;
    Scratch scratch;
    std::unique_ptr<ShapeCache> shapes;
    Spare chunk;
    Spare mapping;
    // The parser of the last huge document, kept with `mapping`.
    std::unique_ptr<od::parser> mappingParser;

    ThreadKept() noexcept = default;
    ThreadKept(const ThreadKept&) = delete;
    ThreadKept& operator=(const ThreadKept&) = delete;
    ~ThreadKept() { Document::releaseSpare(*this); }
  };

  // The calling thread's ThreadKept, or the one lent to the running operation. A plain
  // pointer and flag, not objects with destructors, so they stay readable while the thread's
  // other thread-local objects are destroyed, in whatever order: a document freed after the
  // release gives its chunks back at once, and a parse or copy made then lends itself a state
  // of its own for its length.
  static inline constinit thread_local ThreadKept* threadKept = nullptr;
  static inline constinit thread_local bool threadKeptReleased = false;

  // The calling thread's ThreadKept, made at the first call; nullptr once it was released at
  // the thread's end, or when there is no memory to make it.
  static ThreadKept* keeper() noexcept {
    if (threadKept != nullptr || threadKeptReleased) [[likely]] return threadKept;
    struct Release {
      ~Release() {
        threadKeptReleased = true;
        delete std::exchange(threadKept, nullptr);
      }
    };
    // Registered here, before the state is made, and reached again only if making it failed.
    thread_local Release release;
    threadKept = new (std::nothrow) ThreadKept();
    return threadKept;
  }

  // Lends a ThreadKept to one parse or copy and to those made inside it: the thread's own, or
  // once that is released (the parse runs in a thread-local object's destructor), one of its
  // own, freed with everything it kept at its end.
  class KeptLease {
   public:
    KeptLease() {
      if (keeper() != nullptr) return;
      own_ = std::make_unique<ThreadKept>();
      threadKept = own_.get();
    }
    ~KeptLease() {
      if (own_ != nullptr) threadKept = nullptr;
    }
    KeptLease(const KeptLease&) = delete;
    KeptLease& operator=(const KeptLease&) = delete;

   private:
    std::unique_ptr<ThreadKept> own_;
  };

  static void pushRewrittenMember(const KeyBytes& key, JSONValue&& value, std::string_view source,
                                  bool rewritten) {
    Scratch& stacks = scratch();
    stacks.members.push_back(PendingMember{key, std::move(value)});
    stacks.prefixes.push_back(keyPrefix(source));
    stacks.rewrites.push_back(PendingRewrite{source, rewritten});
  }

  // Lends the thread's kept state to one parse or copy (KeptLease), and puts its stacks back
  // to their depth at the start, also when it fails part way.
  class ScratchMark {
   public:
    ScratchMark()
        : items_(scratch().items.size()),
          members_(scratch().members.size()),
          rewrites_(scratch().rewrites.size()) {}
    ~ScratchMark() {
      scratch().items.resize(items_);
      scratch().members.resize(members_);
      scratch().prefixes.resize(members_);
      scratch().rewrites.resize(rewrites_);
    }
    ScratchMark(const ScratchMark&) = delete;
    ScratchMark& operator=(const ScratchMark&) = delete;

   private:
    KeptLease lease_;
    std::size_t items_;
    std::size_t members_;
    std::size_t rewrites_;
  };

  // Drops the entries of `stack` from `base` on: the few an object or array leaves, popped
  // in place (resize() is a call that would also grow).
  template <typename T>
  static void truncate(std::vector<T>& stack, std::size_t base) noexcept {
    while (stack.size() > base) stack.pop_back();
  }

  // Sorts with `less`: insertion sort for the few members most objects have.
  template <typename Less>
  static void sortOrder(std::uint32_t* first, std::uint32_t* last, Less less) {
    if (last - first > 24) {
      std::sort(first, last, less);
      return;
    }
    for (std::uint32_t* it = first + (first == last ? 0 : 1); it < last; ++it) {
      const std::uint32_t moving = *it;
      std::uint32_t* hole = it;
      while (hole != first && less(moving, *(hole - 1))) {
        *hole = *(hole - 1);
        --hole;
      }
      *hole = moving;
    }
  }

  // The object of the members on the stacks from `base`: sorted by canonical key, one per
  // key, in one block. `sourceRepeats`: keys as they came may repeat (the last is kept).
  // `rewriting`: the members were pushed with their rewrites; among keys a rewrite made
  // equal, the one it left alone wins, else the first in the order of the keys as they came.
  // The object is written into `into`, a null slot below `base` on the stacks or elsewhere.
  // `shapes`, when given, settles objects whose keys came as an earlier one's did (not while
  // rewriting).
  static void finishObject(Document& document, std::size_t base, bool sourceRepeats,
                           bool rewriting, JSONValue& into, ShapeCache* shapes = nullptr) {
    Scratch& stacks = scratch();
    PendingMember* pending = stacks.members.data() + base;
    const std::uint64_t* prefix = stacks.prefixes.data() + base;
    const std::size_t rewriteBase = stacks.rewrites.size() - (rewriting ? stacks.members.size() - base : 0);
    const PendingRewrite* rewrites = stacks.rewrites.data() + rewriteBase;
    const auto count = static_cast<std::uint32_t>(stacks.members.size() - base);
    // Inlined where it is used: it is called for every key, and not inlined into the shape
    // lookup on its own.
    const auto source = [&](std::uint32_t i) __attribute__((always_inline)) {
      return rewriting ? rewrites[i].source : pending[i].key.canonical();
    };
    // Takes this object's part off the stacks once its block is made (inlined, as `source`).
    const auto leaveStacks = [&]() __attribute__((always_inline)) {
      truncate(stacks.members, base);
      truncate(stacks.prefixes, base);
      if (rewriting) stacks.rewrites.resize(rewriteBase);
    };
    if (!rewriting && count <= 2) {
      // Up to two members are settled by one comparison; of equal keys the second is kept.
      static constexpr std::uint32_t kInOrder[] = {0, 1};
      static constexpr std::uint32_t kSwapped[] = {1, 0};
      const int compared = count < 2                ? -1
                           : prefix[0] != prefix[1] ? (prefix[0] < prefix[1] ? -1 : 1)
                                                    : source(0).compare(source(1));
      if (compared == 0) {
        buildObject(document, pending, kInOrder + 1, 1, nullptr, into);
      } else {
        buildObject(document, pending, compared < 0 ? kInOrder : kSwapped, count, nullptr, into);
      }
      leaveStacks();
      return;
    }
    const bool byShape =
        shapes != nullptr && !rewriting && ShapeCache::holds(count) && shapes->active();
    if (byShape) {
      if (const std::optional<ShapeCache::Shape> known = shapes->find(prefix, count, source)) {
        buildObject(document, pending, known->order, known->kept, &known->summary, into);
        leaveStacks();
        return;
      }
    }
    auto& order = stacks.order;
    order.resize(count);
    std::uint32_t* first = order.data();
    std::uint32_t* last = first + count;
    for (std::uint32_t i = 0; i < count; ++i) first[i] = i;

    if (sourceRepeats && count > 1) {
      // By key as it came, then by position: the last of equal keys ends each run.
      sortOrder(first, last, [&](std::uint32_t a, std::uint32_t b) {
        if (prefix[a] != prefix[b]) return prefix[a] < prefix[b];
        const int order = source(a).compare(source(b));
        return order < 0 || (order == 0 && a < b);
      });
      std::uint32_t* out = first;
      for (std::uint32_t* it = first; it != last; ++it) {
        const bool repeated =
            it + 1 != last && prefix[*it] == prefix[*(it + 1)] && source(*it) == source(*(it + 1));
        if (!repeated) *out++ = *it;
      }
      last = out;
    }
    const bool rewritten =
        rewriting && std::any_of(first, last, [&](std::uint32_t i) { return rewrites[i].rewritten; });
    if (rewritten && last - first > 1) {
      // Ranks in the order of the keys as they came decide among keys left alone or not.
      auto& rank = stacks.rank;
      rank.resize(count);
      for (std::uint32_t* it = first; it != last; ++it) {
        rank[*it] = static_cast<std::uint32_t>(it - first);
      }
      sortOrder(first, last, [&](std::uint32_t a, std::uint32_t b) {
        const int order = pending[a].key.canonical().compare(pending[b].key.canonical());
        if (order != 0) return order < 0;
        if (rewrites[a].rewritten != rewrites[b].rewritten) return !rewrites[a].rewritten;
        return rank[a] < rank[b];
      });
      std::uint32_t* out = first;
      for (std::uint32_t* it = first; it != last; ++it) {
        if (out != first && pending[*(out - 1)].key.canonical() == pending[*it].key.canonical()) {
          continue;
        }
        *out++ = *it;
      }
      last = out;
    }
    const auto kept = static_cast<std::uint32_t>(last - first);
    const Object::KeySummary summary = buildObject(document, pending, first, kept, nullptr, into);
    if (byShape) shapes->remember(prefix, count, source, ShapeCache::Shape{first, kept, summary});
    leaveStacks();
  }

  // Moves the members `pending[order[i]]` for i below `kept` into one block, in that order,
  // and writes the object into `into`. The key summary is `known` when given, else made
  // here; the one stored is returned.
  static Object::KeySummary buildObject(Document& document, PendingMember* pending,
                                        const std::uint32_t* order, std::uint32_t kept,
                                        const Object::KeySummary* known, JSONValue& into) {
    Object::Member* block = allocateMembers(document, kept);
    Object::KeySummary summary = 0;
    for (std::uint32_t i = 0; i < kept; ++i) {
      PendingMember& member = pending[order[i]];
      new (block + i) Object::Member(member.key, std::move(member.value));
      if (known == nullptr) summary |= Object::keyBit(member.key.canonical());
    }
    if (known != nullptr) summary = *known;
    storeSummary(block, kept, summary);
    setObject(into, block, kept);
    return summary;
  }

  static JSONValue finishObject(Document& document, std::size_t base, bool sourceRepeats,
                                bool rewriting) {
    JSONValue out;
    finishObject(document, base, sourceRepeats, rewriting, out);
    return out;
  }

  // The array of the elements on the stack from `base`, written into `out` (a null slot
  // below `base` on the stack, or elsewhere).
  static void finishArray(Document& document, std::size_t base, JSONValue& out) {
    auto& items = scratch().items;
    const std::size_t count = items.size() - base;
    JSONValue* block = document.allocateArray<JSONValue>(count);
    std::uninitialized_move(items.begin() + static_cast<std::ptrdiff_t>(base), items.end(), block);
    items.resize(base);
    setArray(out, block, count);
  }

  // ---- Copies into a new document

  // The arena bytes a copy of `value` takes, without rewriting.
  static std::size_t measure(const JSONValue& value) noexcept {
    const JSONValue& source = value.resolved();
    switch (source.kind()) {
      case Kind::string:
        return source.payload_.text.size;
      case Kind::array: {
        std::size_t total = source.payload_.array.size_ * sizeof(JSONValue) + alignof(JSONValue);
        for (const JSONValue& item : source.payload_.array) total += measure(item);
        return total;
      }
      case Kind::object: {
        std::size_t total = source.payload_.object.size_ * sizeof(Object::Member) +
                            sizeof(Object::KeySummary) + alignof(Object::Member);
        for (const Object::Member& member : source.payload_.object) {
          const std::string_view key = member.key_.view();
          total += keyBytesFor(key, differingCanonical(member.key_)) + alignof(KeyRecord) +
                   measure(member.value_);
        }
        return total;
      }
      default:
        return 0;
    }
  }

  static JSONValue copyInto(Document& document, const JSONValue& value, KeyRewrite rewrite) {
    const JSONValue& source = value.resolved();
    switch (source.kind()) {
      case Kind::boolean:
        return JSONValue(source.payload_.scalar.boolean);
      case Kind::number:
        if (!std::isfinite(source.payload_.scalar.number)) document.finite = false;
        return JSONValue(source.payload_.scalar.number);
      case Kind::string:
        return viewString(document.text(source.payload_.text.view()));
      case Kind::array: {
        const Array& items = source.payload_.array;
        JSONValue* block = document.allocateArray<JSONValue>(items.size_);
        for (std::size_t i = 0; i < items.size_; ++i) {
          new (block + i) JSONValue(copyInto(document, items.data_[i], rewrite));
        }
        return viewArray(block, items.size_);
      }
      case Kind::object: {
        const Object& object = source.payload_.object;
        if (rewrite == nullptr) {
          Object::Member* block = allocateMembers(document, object.size_);
          Object::KeySummary summary = 0;
          for (std::size_t i = 0; i < object.size_; ++i) {
            auto* member = new (block + i) Object::Member();
            member->key_ = document.keyCopy(object.data_[i].key_);
            member->value_ = copyInto(document, object.data_[i].value_, rewrite);
            summary |= Object::keyBit(member->key_.canonical());
          }
          storeSummary(block, object.size_, summary);
          return viewObject(block, object.size_);
        }
        const std::size_t base = scratch().members.size();
        for (const Object::Member& member : object) {
          std::string& rewrittenKey = scratch().key;
          rewrittenKey.clear();
          const bool rewritten = rewrite(member.key(), rewrittenKey);
          const KeyBytes key = rewritten ? document.key(rewrittenKey) : document.keyCopy(member.key_);
          JSONValue value = copyInto(document, member.value_, rewrite);
          pushRewrittenMember(key, std::move(value), member.canonicalKey(), rewritten);
        }
        return finishObject(document, base, /*sourceRepeats=*/false, /*rewriting=*/true);
      }
      case Kind::null:
        return JSONValue();
    }
    return JSONValue();
  }

  // ---- Parsing

  static constexpr std::size_t kMaxDepth = 1024;
  // Documents above this size get a parser of their own, which a thread keeps only with the
  // mapping of such a document (and gives back with it).
  static constexpr std::size_t kKeptParserCapacity = 16 * 1024 * 1024;

  [[noreturn]] static void notJSON(std::string_view why) {
    throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                        "The given data was not valid JSON. " + std::string(why));
  }

  static void check(simdjson::error_code error) {
    if (error != simdjson::SUCCESS) notJSON(simdjson::error_message(error));
  }

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // Reads one JSON number token (already cut of trailing white space) as the nearest
  // double. "-0" keeps its sign; a magnitude too small for a double gives a signed zero;
  // too large fails, as JSON has no infinity.
  static double readNumber(std::string_view token) {
    const char* p = token.data();
    const char* const end = p + token.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    if (p == end || !isDigit(*p)) notJSON("A number is malformed.");
    const char* const digits = p;
    if (*p == '0') {
      ++p;
    } else {
      while (p != end && isDigit(*p)) ++p;
    }
    bool whole = true;
    if (p != end && *p == '.') {
      whole = false;
      ++p;
      if (p == end || !isDigit(*p)) notJSON("A number is malformed.");
      while (p != end && isDigit(*p)) ++p;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
      whole = false;
      ++p;
      if (p != end && (*p == '+' || *p == '-')) ++p;
      if (p == end || !isDigit(*p)) notJSON("A number is malformed.");
      while (p != end && isDigit(*p)) ++p;
    }
    if (p != end) notJSON("A number is malformed.");

    // Up to 15 digits fit a double exactly.
    if (whole && end - digits <= 15) {
      std::int64_t n = 0;
      for (const char* q = digits; q != end; ++q) n = n * 10 + (*q - '0');
      const double d = static_cast<double>(n);
      return negative ? -d : d;
    }
    double d = 0;
    const auto [where, error] = std::from_chars(digits, end, d);
    if (error == std::errc::result_out_of_range) {
      // Out of range either way: tell overflow from underflow by the decimal exponent.
      const char* e = std::find_if(digits, end, [](char c) { return c == 'e' || c == 'E'; });
      long long exponent = 0;
      if (e != end) {
        const char* q = e + 1;
        const bool minus = *q == '-';
        if (*q == '+' || *q == '-') ++q;
        for (; q != end && exponent < 100000; ++q) exponent = exponent * 10 + (*q - '0');
        if (minus) exponent = -exponent;
      }
      // The position of the first non-zero digit relative to the point decides the magnitude.
      long long magnitude = exponent;
      const char* point = std::find(digits, e, '.');
      const char* first = std::find_if(digits, e, [](char c) { return c >= '1' && c <= '9'; });
      if (first == e) return negative ? -0.0 : 0.0;
      magnitude += first < point ? point - first - 1 : -(first - point);
      if (magnitude < 0) return negative ? -0.0 : 0.0;
      notJSON("A number is too large for a double.");
    }
    if (error != std::errc() || where != end) notJSON("A number is malformed.");
    return negative ? -d : d;
  }

  static std::string_view trimTrailingSpace(std::string_view token) {
    while (!token.empty()) {
      const char c = token.back();
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      token.remove_suffix(1);
    }
    return token;
  }

  static int hexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // The four hex digits at `at` (before `end`) as a code unit, or -1.
  static std::int32_t hexUnit(const char* at, const char* end) noexcept {
    if (end - at < 4) return -1;
    std::int32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hexDigit(at[i]);
      if (digit < 0) return -1;
      unit = unit << 4 | digit;
    }
    return unit;
  }

  [[noreturn]] static void badEscape() { notJSON(simdjson::error_message(simdjson::STRING_ERROR)); }

  // Unescapes the content of a string or key, [begin, end) between its quotes, over itself
  // (what an escape stands for is never longer than the escape); the size it then has.
  // Refuses an unknown escape and an escaped surrogate without its pair.
  static std::size_t unescapeInPlace(char* begin, const char* end) {
    char* out = begin;
    const char* in = begin;
    for (;;) {
      const auto* slash = static_cast<const char*>(
          std::memchr(in, '\\', static_cast<std::size_t>(end - in)));
      const char* run = slash == nullptr ? end : slash;
      if (out != in) std::memmove(out, in, static_cast<std::size_t>(run - in));
      out += run - in;
      if (slash == nullptr) return static_cast<std::size_t>(out - begin);
      in = slash + 1;
      if (in == end) badEscape();
      switch (*in++) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '/': *out++ = '/'; break;
        case 'b': *out++ = '\b'; break;
        case 'f': *out++ = '\f'; break;
        case 'n': *out++ = '\n'; break;
        case 'r': *out++ = '\r'; break;
        case 't': *out++ = '\t'; break;
        case 'u': {
          std::int32_t point = hexUnit(in, end);
          if (point < 0) badEscape();
          in += 4;
          if (point >= 0xD800 && point < 0xDC00) {
            const std::int32_t low =
                end - in >= 6 && in[0] == '\\' && in[1] == 'u' ? hexUnit(in + 2, end) : -1;
            if (low < 0xDC00 || low > 0xDFFF) badEscape();
            in += 6;
            point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
          } else if (point >= 0xDC00 && point <= 0xDFFF) {
            badEscape();
          }
          out = utf8::write(out, static_cast<char32_t>(point));
          break;
        }
        default:
          badEscape();
      }
    }
  }

  // Whether `key` is short and ASCII: its own canonical form, known without a call.
  static bool isShortASCII(std::string_view key) noexcept {
    if (key.size() > 16) return false;
    unsigned char any = 0;
    for (const char c : key) any |= static_cast<unsigned char>(c);
    return any < 0x80;
  }

  // One parse. The text is copied, padded, into the document's arena, and strings and keys
  // stay there, viewed by the values: those with an escape are unescaped over themselves
  // once simdjson has gone past them (simdjson's own buffer for unescaped strings is never
  // touched). simdjson has checked the text is UTF-8 without raw control characters in
  // strings.
  class Parse {
   public:
    explicit Parse(KeyRewrite rewrite) : rewrite_(rewrite) {}

    JSONValue run(std::string_view json) {
      // The text, then blocks and escaped strings: about twice the text more for pages of
      // short members; later chunks add half of what there is.
      DocumentBuilder builder(json.size() / 4 * 13 + simdjson::SIMDJSON_PADDING);
      document_ = &builder.document();
      const std::size_t capacity = json.size() + simdjson::SIMDJSON_PADDING;
      char* copy = static_cast<char*>(document_->allocate(capacity, 64));
      std::memcpy(copy, json.data(), json.size());
      std::memset(copy + json.size(), 0, simdjson::SIMDJSON_PADDING);
      textEnd_ = copy + json.size();
      reuseFrom_ = textEnd_ + 1;

      // The parser is kept per thread between documents; the one for huge ones is kept and
      // given back with the mapping of a huge document (ThreadKept::mappingParser).
      ThreadKept& kept = *threadKept;
      std::unique_ptr<od::parser> own;
      od::parser* parser = &kept.parser;
      if (json.size() > kKeptParserCapacity) parser = Document::largeParser(kept, own);
      struct KeepParser {
        ThreadKept& kept;
        std::unique_ptr<od::parser>& own;
        ~KeepParser() { Document::keepLargeParser(kept, own); }
      } keepParser{kept, own};
      od::document source;
      check(parser->iterate(copy, json.size(), capacity).get(source));
      // Shapes pay off where objects repeat, which a short answer has too few of.
      std::optional<ShapeLease> shapes;
      if (json.size() >= kShapesFrom) shapes_ = shapes.emplace().get();

      od::json_type type{};
      check(source.type().get(type));
      JSONValue root;
      if (json.size() > kCompactFrom &&
          (type == od::json_type::array || type == od::json_type::object)) {
        beginCompact(copy);
      }
      switch (type) {
        case od::json_type::array: {
          od::array array;
          check(source.get_array().get(array));
          readArray(array, 1, RootSlot{&root});
          break;
        }
        case od::json_type::object: {
          od::object object;
          check(source.get_object().get(object));
          readObject(object, 1, RootSlot{&root});
          break;
        }
        default: {
          // A scalar's token runs to the next token, so it must run to the end of the input.
          std::string_view token;
          check(source.raw_json_token().get(token));
          if (token.data() + token.size() != textEnd_) {
            notJSON("Unexpected content after the value.");
          }
          // A scalar needs no document: a string owns its bytes.
          document_ = nullptr;
          scalar(root, source, type, token);
          return root;
        }
      }
      const char* location = nullptr;
      if (source.current_location().get(location) != simdjson::OUT_OF_BOUNDS) {
        notJSON("Unexpected content after the value.");
      }
      if (compact_) document_->endReuse();
      return builder.finish(std::move(root));
    }

   private:
    // Where a value read goes: a null slot on one of the stacks, found again by its index
    // (reading a container's contents may move the stacks), or the root. Values are written
    // field by field where they stay, not returned: a returned value is read back whole
    // right after it was written in pieces, which defeats the processor's store forwarding.
    // simdjson's values, arrays, objects and fields are used in place for the same reason.
    struct RootSlot {
      JSONValue* root;
      JSONValue& operator()() const noexcept { return *root; }
    };
    struct ItemSlot {
      std::vector<JSONValue>* items;
      std::size_t at;
      JSONValue& operator()() const noexcept { return (*items)[at]; }
    };
    struct MemberSlot {
      std::vector<PendingMember>* members;
      std::size_t at;
      JSONValue& operator()() const noexcept { return (*members)[at].value; }
    };

    template <typename Slot>
    void value(od::value& source, std::size_t depth, Slot slot) {
      if (depth > kMaxDepth) notJSON("The document is nested too deeply.");
      od::json_type type{};
      check(source.type().get(type));
      switch (type) {
        case od::json_type::array: {
          od::array array;
          check(source.get_array().get(array));
          readArray(array, depth, slot);
          return;
        }
        case od::json_type::object: {
          od::object object;
          check(source.get_object().get(object));
          readObject(object, depth, slot);
          return;
        }
        default:
          scalar(slot(), source, type, source.raw_json_token());
      }
    }

    template <typename Slot>
    void readArray(od::array& array, std::size_t depth, Slot slot) {
      std::vector<JSONValue>& items = stacks_.items;
      const std::size_t base = items.size();
      for (auto element : array) {
        // Read in place, not copied out of the result (see the slots).
        check(element.error());
        const std::size_t at = items.size();
        items.emplace_back();
        value(element.value_unsafe(), depth + 1, ItemSlot{&items, at});
      }
      finishArray(*document_, base, slot());
    }

    // The key of `field` as read: its bytes in the text, unescaped over themselves when it
    // has an escape.
    struct KeyRead {
      std::string_view key;
      // In the text and short ASCII (isShortASCII): its own canonical form, kept in place,
      // and `prefix` is its keyPrefix.
      bool plain = false;
      std::uint64_t prefix = 0;
    };

    // Eight bytes at a time where the machine is little-endian: the text is padded, so the
    // words read past the key's closing quote stay inside the copy.
    [[gnu::always_inline]] static KeyRead readKey(od::field& field) {
      const char* const start = field.key().raw();
      if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t highs = 0;
        const std::uint64_t first = byte_words::load(start);
        for (const char* at = start;; at += sizeof(std::uint64_t)) {
          const std::uint64_t word = at == start ? first : byte_words::load(at);
          const std::uint64_t stops =
              byte_words::bytesEqual(word, '"') | byte_words::bytesEqual(word, '\\');
          if (stops == 0) {
            highs |= word & byte_words::kHighs;
            continue;
          }
          const auto offset = static_cast<std::size_t>(std::countr_zero(stops)) / 8;
          if (at[offset] == '\\') break;
          // The bytes before the stop: below its high bit, less the rest of its byte.
          const std::uint64_t before = ((stops & (0 - stops)) >> 7) - 1;
          highs |= word & before & byte_words::kHighs;
          const auto size = static_cast<std::size_t>(at + offset - start);
          KeyRead read{{start, size}, highs == 0 && size <= 16, 0};
          if (read.plain) read.prefix = __builtin_bswap64(at == start ? word & before : first);
          return read;
        }
      } else {
        const char* at = start;
        while (*at != '"' && *at != '\\') ++at;
        if (*at == '"') return KeyRead{{start, static_cast<std::size_t>(at - start)}};
      }
      return KeyRead{unescapedKey(start)};
    }

    // A key with an escape, which starts at `start`, unescaped over itself in the text copy:
    // the first check of the text closed every string, so the quote that ends it is there.
    static std::string_view unescapedKey(const char* start) {
      const char* at = start;
      while (*at != '"') at += *at == '\\' ? 2 : 1;
      // The text is the parse's own copy, written here and nowhere else.
      return {start, unescapeInPlace(const_cast<char*>(start), at)};
    }

    // Writes the word of the key as kept into `out`: a view of its bytes in the text (a copy
    // in the arena in a compact parse), or for a key of kInlineSize bytes or more, or one that
    // is not its own canonical form, a KeyRecord in the arena.
    void keepKey(std::string_view key, KeyBytes& out) {
      const bool canonical = isShortASCII(key) || text::isNFC(key);
      if (canonical && key.size() < KeyBytes::kInlineSize && !compact_) [[likely]] {
        out = inlineKey(key.data(), key.size());
        return;
      }
      out = canonical ? document_->keyText(key, {}) : document_->key(key);
    }

    template <typename Slot>
    void readObject(od::object& object, std::size_t depth, Slot slot) {
      std::vector<PendingMember>& members = stacks_.members;
      const std::size_t base = members.size();
      for (auto result : object) {
        // Read in place, not copied out of the result (see the slots).
        check(result.error());
        od::field& field = result.value_unsafe();
        const KeyRead read = readKey(field);
        const std::string_view key = read.key;
        // The member is pushed first and filled in place; its value follows once read.
        const std::size_t at = members.size();
        KeyBytes& kept = members.emplace_back().key;
        passed(key.data());
        if (rewrite_ == nullptr && read.plain) [[likely]] {
          kept = compact_ ? keyCopies_->copy(*document_, key, read.prefix)
                          : inlineKey(key.data(), key.size());
          stacks_.prefixes.push_back(read.prefix);
        } else {
          std::string_view sourceKey;
          bool rewritten = false;
          if (rewrite_ != nullptr) {
            std::string& rewrittenKey = stacks_.key;
            rewrittenKey.clear();
            rewritten = rewrite_(key, rewrittenKey);
          }
          if (rewritten) {
            kept = document_->key(stacks_.key);
            // The key as it came is in the text, which the document keeps (a copy of it in a
            // compact parse).
            if (!text::isNFC(key)) {
              sourceKey = document_->text(text::nfc(key)).view();
            } else {
              sourceKey = compact_ ? document_->text(key).view() : key;
            }
          } else {
            keepKey(key, kept);
            sourceKey = kept.canonical();
          }
          stacks_.prefixes.push_back(keyPrefix(sourceKey));
          if (rewrite_ != nullptr) stacks_.rewrites.push_back(PendingRewrite{sourceKey, rewritten});
        }
        value(field.value(), depth + 1, MemberSlot{&members, at});
      }
      finishObject(*document_, base, /*sourceRepeats=*/true, rewrite_ != nullptr, slot(), shapes_);
    }

    // A number, string, boolean or null, written into `out` (null); `token` is its raw text
    // (white space may follow). A string inside a document views the text (a copy in the
    // arena in a compact parse); a string at the top level owns its bytes.
    template <typename Source>
    void scalar(JSONValue& out, Source& source, od::json_type type, std::string_view token) {
      passed(token.data());
      switch (type) {
        case od::json_type::number:
          out.payload_.scalar.number = readNumber(trimTrailingSpace(token));
          out.payload_.scalar.head = tagOf(Kind::number);
          return;
        case od::json_type::string: {
          // Unescaped over itself in the text copy, where it stays (see unescapeInPlace).
          const std::string_view quoted = trimTrailingSpace(token);
          std::string_view text = quoted.substr(1, quoted.size() - 2);
          if (std::memchr(text.data(), '\\', text.size()) != nullptr) {
            // The text is the parse's own copy, written here and nowhere else.
            text = {text.data(), unescapeInPlace(const_cast<char*>(text.data()), text.data() + text.size())};
          }
          if (document_ == nullptr) {
            out = JSONValue(text);
          } else if (compact_) {
            setString(out, document_->text(text));
          } else {
            setString(out, text.data(), static_cast<std::uint32_t>(text.size()), 0);
          }
          return;
        }
        case od::json_type::boolean: {
          bool flag = false;
          check(source.get_bool().get(flag));
          out.payload_.scalar.boolean = flag;
          out.payload_.scalar.head = tagOf(Kind::boolean);
          return;
        }
        case od::json_type::null: {
          bool null = false;
          check(source.is_null().get(null));
          if (!null) notJSON("A literal is malformed.");
          return;
        }
        default:
          notJSON("Unexpected value.");
      }
    }

    static constexpr std::size_t kShapesFrom = 4096;

    // A document of a text over kCompactFrom is read compact: its strings and keys are copied
    // into the arena as they are read (a short key met before takes the first one's copy), so
    // no value views the text, and its blocks and copies are written over the text the walk
    // has passed (simdjson reads the text only from the value it is at onwards), the rest
    // into the arena after it. The text's copy and the values then never both take their
    // whole size, which at this size is most of the height of a parse (beside simdjson's
    // index of the text, held throughout).
    static constexpr std::size_t kCompactFrom = kKeptParserCapacity;
    // How far the reused text grows at a time, and how far it stays behind where simdjson
    // reads.
    static constexpr std::size_t kReuseStep = 4096;
    static constexpr std::size_t kReuseMargin = 64;

    // The short ASCII keys (KeyRead::plain) a compact parse has copied into its arena, found
    // again by their bytes in at most three words: the first eight as keyPrefix gives them,
    // the last eight, and the size.
    class KeyCopies {
     public:
      // A constructor rather than member initializers: clang does not count a nested class
      // whose members have initializers as default-constructible within its enclosing class.
      KeyCopies() : entries_(std::size_t{1} << (64 - kSlotShift)) {}

      // The key word of `key`, whose keyPrefix is `prefix`: the copy made for it before, or a
      // new one. An empty slot (all zeros) is the empty key's, which needs no copy.
      [[gnu::always_inline]] KeyBytes copy(Document& document, std::string_view key,
                                           std::uint64_t prefix) {
        const std::size_t size = key.size();
        const std::uint64_t last = size > 8 ? byte_words::load(key.data() + size - 8) : 0;
        Entry& entry = entries_[((prefix ^ std::rotl(last, 29)) * 0x9E37'79B9'7F4A'7C15u + size) >>
                                kSlotShift];
        if (entry.prefix == prefix && entry.last == last && entry.size == size) [[likely]] {
          return inlineKey(entry.bytes, size);
        }
        return made(document, key, entry, prefix, last);
      }

     private:
      struct Entry;
      [[gnu::noinline]] static KeyBytes made(Document& document, std::string_view key,
                                             Entry& entry, std::uint64_t prefix,
                                             std::uint64_t last) {
        const KeyBytes copy = document.keyText(key, {});
        entry = Entry{prefix, last, copy.address(), key.size()};
        return copy;
      }

      static constexpr unsigned kSlotShift = 54;  // 1,024 slots
      // Value-initialized by the vector: all zeros, an empty slot.
      struct Entry {
        std::uint64_t prefix;
        std::uint64_t last;
        const char* bytes;
        std::size_t size;
      };
      std::vector<Entry> entries_;
    };

    // Starts a compact parse of the text copied to `copy`.
    void beginCompact(char* copy) {
      compact_ = true;
      keyCopies_.emplace();
      document_->reuseText(copy);
      reuseFrom_ = copy + kReuseStep + kReuseMargin;
    }

    // Where simdjson reads the text now: in a compact parse, the text before it (less a
    // margin) is reused once a step more of it is passed.
    void passed(const char* at) noexcept {
      if (at >= reuseFrom_) [[unlikely]] {
        // The text is the parse's own copy.
        document_->extendReuse(const_cast<char*>(at - kReuseMargin));
        reuseFrom_ = at + kReuseStep;
      }
    }

    KeyRewrite rewrite_;
    Scratch& stacks_ = scratch();
    ShapeCache* shapes_ = nullptr;
    Document* document_ = nullptr;
    const char* textEnd_ = nullptr;
    bool compact_ = false;
    std::optional<KeyCopies> keyCopies_;
    // Where passed() next grows the reused text (past the end of the text when the parse is
    // not compact).
    const char* reuseFrom_ = nullptr;
  };

  static JSONValue parse(std::string_view json, KeyRewrite rewrite) {
    if (json.data() == nullptr) json = std::string_view("", 0);
    const ScratchMark mark;
    return Parse(rewrite).run(json);
  }
};

// ---------------------------------------------------------------------------------------
// Array

JSONValue::Array::Array(std::initializer_list<JSONValue> items) {
  reserve(items.size());
  for (const JSONValue& item : items) push_back(item);
}

JSONValue::Array::Array(std::span<const JSONValue> items) {
  reserve(items.size());
  for (const JSONValue& item : items) push_back(item);
}

JSONValue::Array::Array(std::size_t count, const JSONValue& item) {
  reserve(count);
  for (std::size_t i = 0; i < count; ++i) push_back(item);
}

JSONValue::Array::Array(const Array& other) : Array(std::span<const JSONValue>(other.data_, other.size_)) {}

JSONValue::Array::Array(Array&& other) {
  other.owned();
  data_ = std::exchange(other.data_, nullptr);
  size_ = std::exchange(other.size_, 0);
  setCapacityBits(other.capacityBits());
  other.setCapacityBits(0);
}

JSONValue::Array& JSONValue::Array::operator=(const Array& other) {
  if (this != &other) *this = Array(other);
  return *this;
}

JSONValue::Array& JSONValue::Array::operator=(Array&& other) {
  if (this != &other) {
    other.owned();
    this->~Array();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    setCapacityBits(other.capacityBits());
    other.setCapacityBits(0);
  }
  return *this;
}

JSONValue::Array::~Array() {
  if (capacityBits() == kView) return;
  for (std::uint32_t i = 0; i < size_; ++i) data_[i].~JSONValue();
  ::operator delete(data_);
}

void JSONValue::Array::grow(std::size_t wanted) {
  if (wanted >= 0xFFFF'FFFFu) throw std::length_error("a JSON array of 2^32 elements or more");
  const std::size_t room =
      json_internal::ContainerCapacity::fit(std::max<std::size_t>({wanted, 2 * capacity(), 4}));
  auto* moved = static_cast<JSONValue*>(::operator new(room * sizeof(JSONValue)));
  for (std::uint32_t i = 0; i < size_; ++i) {
    new (moved + i) JSONValue(std::move(data_[i]));
    data_[i].~JSONValue();
  }
  ::operator delete(data_);
  data_ = moved;
  setCapacityBits(json_internal::ContainerCapacity::encode(room));
}

void JSONValue::Array::ownElements() {
  const JSONValue* view = data_;
  const std::uint32_t count = size_;
  Array made;
  made.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) made.push_back(view[i]);
  // The view's block stays in its document, which frees it.
  data_ = std::exchange(made.data_, nullptr);
  setCapacityBits(made.capacityBits());
  made.setCapacityBits(0);
  made.size_ = 0;
}

void JSONValue::Array::reserve(std::size_t count) {
  owned();
  if (count > capacity()) grow(count);
}

void JSONValue::Array::push_back(const JSONValue& item) { push_back(JSONValue(item)); }

void JSONValue::Array::push_back(JSONValue&& item) {
  owned();
  if (size_ == capacity()) {
    JSONValue held(std::move(item));  // it may be an element of this array
    grow(std::size_t{size_} + 1);
    new (data_ + size_) JSONValue(std::move(held));
  } else {
    new (data_ + size_) JSONValue(std::move(item));
  }
  ++size_;
}

void JSONValue::Array::pop_back() {
  owned();
  data_[--size_].~JSONValue();
}

void JSONValue::Array::clear() {
  if (capacityBits() == kView) {
    // Nothing of the view is kept, so nothing is copied.
    *this = Array();
    return;
  }
  for (std::uint32_t i = 0; i < size_; ++i) data_[i].~JSONValue();
  size_ = 0;
}

JSONValue::Array::iterator JSONValue::Array::insert(const_iterator position, JSONValue item) {
  const auto index = static_cast<std::size_t>(position - data_);
  owned();
  push_back(JSONValue());
  std::move_backward(data_ + index, data_ + size_ - 1, data_ + size_);
  data_[index] = std::move(item);
  return data_ + index;
}

JSONValue::Array::iterator JSONValue::Array::erase(const_iterator position) {
  const auto index = static_cast<std::size_t>(position - data_);
  owned();
  std::move(data_ + index + 1, data_ + size_, data_ + index);
  pop_back();
  return data_ + index;
}

bool operator==(const JSONValue::Array& a, const JSONValue::Array& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// ---------------------------------------------------------------------------------------
// Object

JSONValue::Object::Member::Member(std::string_view key, JSONValue value)
    : key_(ownedKey(key)), value_(std::move(value)) {}

JSONValue::Object::Member::Member(const Member& other)
    : key_(ownedKeyCopy(other.key_)), value_(other.value_) {}

JSONValue::Object::Member::Member(Member&& other) noexcept
    : key_(std::exchange(other.key_, KeyBytes())), value_(std::move(other.value_)) {}

JSONValue::Object::Member& JSONValue::Object::Member::operator=(const Member& other) {
  if (this != &other) *this = Member(other);
  return *this;
}

JSONValue::Object::Member& JSONValue::Object::Member::operator=(Member&& other) noexcept {
  if (this != &other) {
    freeKey(key_);
    key_ = std::exchange(other.key_, KeyBytes());
    value_ = std::move(other.value_);
  }
  return *this;
}

JSONValue::Object::Member::~Member() { freeKey(key_); }

JSONValue::Object::Object(std::initializer_list<Member> members) {
  reserve(members.size());
  for (const Member& member : members) insertOrAssign(member.key(), member.value());
}

JSONValue::Object::Object(const Object& other) {
  reserve(other.size_);
  for (const Member& member : other) {
    new (data_ + size_) Member(member);
    ++size_;
  }
}

JSONValue::Object::Object(Object&& other) {
  other.owned();
  data_ = std::exchange(other.data_, nullptr);
  size_ = std::exchange(other.size_, 0);
  setCapacityBits(other.capacityBits());
  other.setCapacityBits(0);
}

JSONValue::Object& JSONValue::Object::operator=(const Object& other) {
  if (this != &other) *this = Object(other);
  return *this;
}

JSONValue::Object& JSONValue::Object::operator=(Object&& other) {
  if (this != &other) {
    other.owned();
    this->~Object();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    setCapacityBits(other.capacityBits());
    other.setCapacityBits(0);
  }
  return *this;
}

JSONValue::Object::~Object() {
  if (capacityBits() == kView) return;
  for (std::uint32_t i = 0; i < size_; ++i) data_[i].~Member();
  ::operator delete(data_);
}

void JSONValue::Object::grow(std::size_t wanted) {
  if (wanted >= 0xFFFF'FFFFu) throw std::length_error("a JSON object of 2^32 members or more");
  const std::size_t room =
      json_internal::ContainerCapacity::fit(std::max<std::size_t>({wanted, 2 * capacity(), 4}));
  auto* moved = static_cast<Member*>(::operator new(room * sizeof(Member)));
  for (std::uint32_t i = 0; i < size_; ++i) {
    new (moved + i) Member(std::move(data_[i]));
    data_[i].~Member();
  }
  ::operator delete(data_);
  data_ = moved;
  setCapacityBits(json_internal::ContainerCapacity::encode(room));
}

void JSONValue::Object::ownMembers() {
  const Member* view = data_;
  const std::uint32_t count = size_;
  Object made;
  made.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    new (made.data_ + i) Member(view[i]);
    ++made.size_;
  }
  // The view's block stays in its document, which frees it.
  data_ = std::exchange(made.data_, nullptr);
  setCapacityBits(made.capacityBits());
  made.setCapacityBits(0);
  made.size_ = 0;
}

void JSONValue::Object::reserve(std::size_t count) {
  owned();
  if (count > capacity()) grow(count);
}

namespace {

// Key order: bytes compared as unsigned, a shorter key first among equal bytes. Short keys,
// the usual ones, are compared here without a call.
int compareKeys(std::string_view a, std::string_view b) noexcept {
  const std::size_t common = std::min(a.size(), b.size());
  if (common > 16) return a.compare(b);
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Whether `key` is its own canonical form: short ASCII keys are answered here.
bool isCanonicalKey(std::string_view key) noexcept {
  if (key.size() <= 16) {
    unsigned char any = 0;
    for (const char c : key) any |= static_cast<unsigned char>(c);
    if (any < 0x80) return true;
  }
  return text::isNFC(key);
}

}  // namespace

std::size_t JSONValue::Object::lowerBound(std::string_view canonical) const noexcept {
  // Members are often added in order: the end is the first guess.
  if (size_ == 0 || compareKeys(data_[size_ - 1].canonicalKey(), canonical) < 0) return size_;
  std::size_t low = 0;
  std::size_t high = size_;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (compareKeys(data_[middle].canonicalKey(), canonical) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

void JSONValue::Object::insertAt(std::size_t index, Member&& member) {
  Member held(std::move(member));
  if (size_ == capacity()) grow(std::size_t{size_} + 1);
  if (index == size_) {
    new (data_ + size_) Member(std::move(held));
  } else {
    new (data_ + size_) Member(std::move(data_[size_ - 1]));
    std::move_backward(data_ + index, data_ + size_ - 1, data_ + size_);
    data_[index] = std::move(held);
  }
  ++size_;
}

const JSONValue* JSONValue::Object::findCanonical(std::string_view canonical) const noexcept {
  if (size_ <= 16) {
    // A few members: one pass, most keys told apart by their length.
    for (std::uint32_t i = 0; i < size_; ++i) {
      const std::string_view member = data_[i].canonicalKey();
      if (member.size() == canonical.size() && compareKeys(member, canonical) == 0) {
        return &data_[i].value();
      }
    }
    return nullptr;
  }
  const std::size_t index = lowerBound(canonical);
  if (index == size_ || compareKeys(data_[index].canonicalKey(), canonical) != 0) return nullptr;
  return &data_[index].value();
}

const JSONValue* JSONValue::Object::findAny(std::string_view key) const noexcept {
  if (isCanonicalKey(key)) return mayHold(key) ? findCanonical(key) : nullptr;
  try {
    const std::string canonical = text::nfc(key);
    return mayHold(canonical) ? findCanonical(canonical) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

JSONValue* JSONValue::Object::find(std::string_view key) & {
  owned();
  return const_cast<JSONValue*>(std::as_const(*this).find(key));
}

JSONValue& JSONValue::Object::operator[](std::string_view key) & {
  owned();
  Member member(key, JSONValue());
  const std::size_t index = lowerBound(member.canonicalKey());
  if (index < size_ && data_[index].canonicalKey() == member.canonicalKey()) {
    return data_[index].value_;
  }
  insertAt(index, std::move(member));
  return data_[index].value_;
}

void JSONValue::Object::insertOrAssign(std::string_view key, JSONValue value) {
  owned();
  Member member(key, std::move(value));
  const std::size_t index = lowerBound(member.canonicalKey());
  if (index < size_ && data_[index].canonicalKey() == member.canonicalKey()) {
    data_[index] = std::move(member);
  } else {
    insertAt(index, std::move(member));
  }
}

bool JSONValue::Object::erase(std::string_view key) {
  owned();
  const JSONValue* found = std::as_const(*this).find(key);
  if (found == nullptr) return false;
  std::size_t index = 0;
  while (&data_[index].value_ != found) ++index;
  std::move(data_ + index + 1, data_ + size_, data_ + index);
  data_[--size_].~Member();
  return true;
}

bool operator==(const JSONValue::Object& a, const JSONValue::Object& b) {
  if (a.size_ != b.size_) return false;
  for (std::uint32_t i = 0; i < a.size_; ++i) {
    if (a.data_[i].canonicalKey() != b.data_[i].canonicalKey()) return false;
    if (!(a.data_[i].value() == b.data_[i].value())) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// JSONValue: making, copying and freeing

JSONValue::JSONValue(std::string_view text) {
  new (&payload_.text) TextBytes(ownedText(text));
  setTag(tagOf(Kind::string));
}

JSONValue::JSONValue(Array items) noexcept {
  new (&payload_.array) Array(std::move(items));
  setTag(tagOf(Kind::array));
}

JSONValue::JSONValue(Object members) noexcept {
  new (&payload_.object) Object(std::move(members));
  setTag(tagOf(Kind::object));
}

JSONValue::JSONValue(const JSONValue& other) {
  const Kind kind = other.kind();
  switch (kind) {
    case Kind::boolean:
      payload_.scalar.boolean = other.payload_.scalar.boolean;
      break;
    case Kind::number:
      payload_.scalar.number = other.payload_.scalar.number;
      break;
    case Kind::string:
      new (&payload_.text) TextBytes(ownedText(other.payload_.text.view()));
      break;
    case Kind::array:
    case Kind::object:
      if (other.isDocumentRoot()) {
        referencesOf(other.payload_.scalar.document).fetch_add(1, std::memory_order_relaxed);
        payload_.scalar.document = other.payload_.scalar.document;
        payload_.scalar.head = tagOf(kind) | kDocument;
        return;
      }
      if (kind == Kind::array ? other.payload_.array.capacityBits() == Array::kView
                              : other.payload_.object.capacityBits() == Object::kView) {
        // A value inside a document: a document of its own.
        *this = rewritingKeys(other, nullptr);
        return;
      }
      if (kind == Kind::array) {
        new (&payload_.array) Array(other.payload_.array);
      } else {
        new (&payload_.object) Object(other.payload_.object);
      }
      break;
    case Kind::null:
      break;
  }
  setTag(tagOf(kind));
}


JSONValue& JSONValue::operator=(const JSONValue& other) {
  if (this != &other) *this = JSONValue(other);
  return *this;
}

JSONValue& JSONValue::operator=(JSONValue&& other) noexcept {
  if (this != &other) {
    reset();
    std::memcpy(static_cast<void*>(&payload_), static_cast<const void*>(&other.payload_), sizeof payload_);
    other.markNull();
  }
  return *this;
}


void JSONValue::reset() noexcept {
  if (isDocumentRoot()) {
    Internal::release(payload_.scalar.document);
  } else {
    switch (kind()) {
      case Kind::string:
        freeText(payload_.text);
        break;
      case Kind::array:
        payload_.array.~Array();
        break;
      case Kind::object:
        payload_.object.~Object();
        break;
      default:
        break;
    }
  }
  new (&payload_.scalar) Scalar();
}

JSONValue& JSONValue::rootForChange() {
  if (referencesOf(payload_.scalar.document).load(std::memory_order_acquire) > 1) {
    *this = rewritingKeys(*this, nullptr);
  }
  auto* head = const_cast<DocumentHead*>(payload_.scalar.document);
  head->finite = false;  // a change may bring a number that cannot be written
  return head->root;
}

JSONValue::Array* JSONValue::array() & {
  if (resolved().kind() != Kind::array) return nullptr;
  if (isDocumentRoot()) return &rootForChange().payload_.array;
  return &payload_.array;
}

JSONValue::Object* JSONValue::object() & {
  if (resolved().kind() != Kind::object) return nullptr;
  if (isDocumentRoot()) return &rootForChange().payload_.object;
  return &payload_.object;
}

JSONValue JSONValue::rewritingKeys(const JSONValue& value, KeyRewrite rewrite) {
  const JSONValue& source = value.resolved();
  if (source.kind() != Kind::array && source.kind() != Kind::object) return JSONValue(source);
  std::size_t estimate = Internal::measure(source);
  if (rewrite != nullptr) estimate += estimate / 8 + 64;
  const Internal::ScratchMark mark;
  Internal::DocumentBuilder builder(estimate);
  JSONValue root = Internal::copyInto(builder.document(), source, rewrite);
  return builder.finish(std::move(root));
}

// ---------------------------------------------------------------------------------------
// Parsing

JSONValue JSONValue::parse(std::string_view json) { return Internal::parse(json, nullptr); }

std::optional<JSONValue> JSONValue::tryParse(std::string_view json) noexcept {
  try {
    return parse(json);
  } catch (...) {
    return std::nullopt;
  }
}

void JSONValue::releaseSpareMemory() noexcept {
  if (Internal::ThreadKept* kept = Internal::threadKept) Internal::Document::releaseSpare(*kept);
}

std::size_t json_value_testing::spareChunkBytes() noexcept {
  return JSONValue::Internal::Document::spareBytes();
}

std::size_t json_value_testing::spareMappingBytes() noexcept {
  return JSONValue::Internal::Document::spareMappingBytes();
}

std::string JSONValue::encoded() const { return JSONWriter::write(*this); }

double json_internal::readNumberToken(std::string_view token) {
  return JSONValue::Internal::readNumber(token);
}

bool json_internal::hasNonFiniteNumber(const JSONValue& value) noexcept {
  if (value.isDocumentRoot()) return !value.payload_.scalar.document->finite;
  switch (value.kind()) {
    case JSONValue::Kind::number:
      return !std::isfinite(*value.number());
    case JSONValue::Kind::array:
      for (const auto& item : *value.array()) {
        if (hasNonFiniteNumber(item)) return true;
      }
      return false;
    case JSONValue::Kind::object:
      for (const auto& member : *value.object()) {
        if (hasNonFiniteNumber(member.value())) return true;
      }
      return false;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------
// Readers

std::optional<std::int64_t> JSONValue::intValue() const noexcept {
  if (kind() != Kind::number) return std::nullopt;
  const double d = payload_.scalar.number;
  // NaN fails both comparisons; infinities fail the bound.
  if (!(std::fabs(d) < 9e15) || std::trunc(d) != d) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

std::optional<JSONValue> JSONValueRef::copy() const {
  if (value_ == nullptr) return std::nullopt;
  return *value_;
}

// ---------------------------------------------------------------------------------------
// Equality and hashing

bool operator==(const JSONValue& left, const JSONValue& right) {
  const JSONValue& a = left.resolved();
  const JSONValue& b = right.resolved();
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case JSONValue::Kind::boolean:
      return a.payload_.scalar.boolean == b.payload_.scalar.boolean;
    case JSONValue::Kind::number:
      return a.payload_.scalar.number == b.payload_.scalar.number;
    case JSONValue::Kind::string:
      return text::canonicallyEqual(a.payload_.text.view(), b.payload_.text.view());
    case JSONValue::Kind::array:
      return a.payload_.array == b.payload_.array;
    case JSONValue::Kind::object:
      return a.payload_.object == b.payload_.object;
    case JSONValue::Kind::null:
      return true;
  }
  return true;
}

namespace {

std::size_t combine(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

std::size_t JSONValue::hashValue() const noexcept {
  const JSONValue& self = resolved();
  // Case tags: null 0, bool 1, number 2, string 3, array 4, object 5.
  switch (self.kind()) {
    case Kind::boolean:
      return combine(1, self.payload_.scalar.boolean ? 1 : 0);
    case Kind::number: {
      double d = self.payload_.scalar.number;
      if (d == 0) d = 0.0;  // both zeros hash alike
      return combine(2, std::hash<std::uint64_t>{}(std::bit_cast<std::uint64_t>(d)));
    }
    case Kind::string:
      return combine(3, text::canonicalHash(self.payload_.text.view()));
    case Kind::array: {
      const Array& items = self.payload_.array;
      std::size_t seed = combine(4, items.size());
      for (const auto& item : items) seed = combine(seed, item.hashValue());
      return seed;
    }
    case Kind::object: {
      // Members are kept in canonical key order, so hashing them in order does not depend
      // on the order they were given in, nor on how equivalent keys are spelled.
      const Object& members = self.payload_.object;
      std::size_t seed = combine(5, members.size());
      for (const auto& member : members) {
        seed = combine(seed, std::hash<std::string_view>{}(member.canonicalKey()));
        seed = combine(seed, member.value().hashValue());
      }
      return seed;
    }
    case Kind::null:
      return 0;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// Key rewriting

namespace {

// snake_case to camelCase (see camelCasingKeys).
bool camelCased(std::string_view key, std::string& out) {
  if (key.find('_') == std::string_view::npos) return false;
  bool first = true;
  std::size_t start = 0;
  while (start <= key.size()) {
    std::size_t stop = key.find('_', start);
    if (stop == std::string_view::npos) stop = key.size();
    const std::string_view piece = key.substr(start, stop - start);
    if (!piece.empty()) {
      if (first) {
        out.append(piece);
        first = false;
      } else {
        const std::string_view head = text::prefixCharacters(piece, 1);
        out += text::uppercased(head);
        out.append(piece.substr(head.size()));
      }
    }
    start = stop + 1;
  }
  // Only underscores: left as it was.
  return !first && out != key;
}

}  // namespace

JSONValue JSONValue::parseCamelCasingKeys(std::string_view json) {
  return Internal::parse(json, &camelCased);
}

JSONValue::Object::Member JSONValue::camelCasedEntry(std::string_view key, const JSONValue& value) {
  std::string rewritten;
  const bool changed = camelCased(key, rewritten);
  return Object::Member(changed ? std::string_view(rewritten) : key, value.camelCasingKeys());
}

std::vector<JSONValue::Object::Member> JSONValue::camelCasedEntries(const Object& object) {
  std::vector<Object::Member> out;
  out.reserve(object.size());
  for (const auto& member : object) out.push_back(camelCasedEntry(member.key(), member.value()));
  return out;
}

JSONValue JSONValue::camelCasingKeys() const& { return rewritingKeys(*this, &camelCased); }

JSONValue JSONValue::camelCasingKeys() && { return rewritingKeys(*this, &camelCased); }

// ---------------------------------------------------------------------------------------
// Bounded list readers

std::span<const JSONValue> JSONValue::readItems(JSONValueRef value, std::int64_t max) {
  VELTO_PRE(max > 0, "a bound");
  if (max <= 0) return {};
  const Array* items = value.array();
  if (items == nullptr) return {};
  const auto count = std::min<std::size_t>(items->size(), static_cast<std::uint64_t>(max));
  return std::span<const JSONValue>(items->data(), count);
}

std::vector<std::string> JSONValue::readStrings(JSONValueRef value, std::int64_t max,
                                                std::int64_t length) {
  std::vector<std::string> out;
  for (const JSONValue& item : readItems(value, max)) {
    VELTO_PRE(length > 0, "a bound");
    const auto text = item.string();
    if (!text) continue;
    const std::string_view trimmed = text::trimmed(*text);
    if (trimmed.empty() || length <= 0) continue;
    if (text::characterCount(trimmed) > static_cast<std::uint64_t>(length)) continue;
    out.emplace_back(trimmed);
  }
  return out;
}

}  // namespace velto
