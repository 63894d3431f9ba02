// AnswerBody: the bytes of one answer's body, followed by room of its own that is always
// zero, so a one-pass reader (AnswerCursor) may read a little past the text's end and stay
// inside memory the body owns. The memory behind a body is kept by the thread that drops it
// for the next answer it reads that needs at least half of it, up to a cap, so reading large
// answer after large answer neither asks the heap for fresh pages nor gives them back each
// time, and a small answer never holds a large one's memory.
//
// Not a text type of its own: it holds bytes and hands them out as a std::string_view.
#ifndef VELTO_CLIENT_CORE_ANSWER_BODY_H_
#define VELTO_CLIENT_CORE_ANSWER_BODY_H_

#include <cstddef>
#include <string_view>

namespace velto {

// A value: copies are independent and compare by their bytes.
// Thread safety: a const body may be read from many threads; a body may be dropped on any
// thread (whose kept memory it then becomes).
// Copy cost: the bytes. A move costs nothing.
class AnswerBody {
 public:
  // The zeroed bytes after the text that belong to the body: what simdjson reads past a
  // text's end at most.
  static constexpr std::size_t padding = 64;
  // The largest memory (text and padding) a thread keeps for its next answer; a body
  // that held more gives it back to the heap when dropped.
  static constexpr std::size_t keptCapacity = 16 * 1024 * 1024;

  // An empty body; allocates nothing.
  AnswerBody() noexcept = default;
  // A body holding a copy of `text`, in memory of exactly its size and padding.
  explicit AnswerBody(std::string_view text);
  AnswerBody(const AnswerBody& other);
  AnswerBody& operator=(const AnswerBody& other);
  AnswerBody(AnswerBody&& other) noexcept;
  AnswerBody& operator=(AnswerBody&& other) noexcept;
  // Gives the memory to the calling thread to keep (see keptCapacity).
  ~AnswerBody();

  [[nodiscard]] const char* data() const noexcept { return bytes_ != nullptr ? bytes_ : kNoBytes; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] std::string_view view() const noexcept { return {data(), size_}; }
  // NOLINTNEXTLINE(google-explicit-constructor): read as text wherever text is taken
  operator std::string_view() const noexcept { return view(); }

  // The bytes of text the body holds without growing.
  [[nodiscard]] std::size_t capacity() const noexcept {
    return capacity_ < padding ? 0 : capacity_ - padding;
  }
  // Makes room for `size` bytes of text in all, taking the memory the thread keeps when it
  // is large enough and the room asked for (with the padding) is at least half of it; keeps
  // the text.
  void reserve(std::size_t size);
  // Appends `piece`, growing to the room it needs (at least twice the capacity) when it
  // does not fit.
  void append(std::string_view piece);

  friend bool operator==(const AnswerBody& a, const AnswerBody& b) noexcept {
    return a.view() == b.view();
  }
  friend bool operator==(const AnswerBody& body, std::string_view text) noexcept {
    return body.view() == text;
  }

  // The bytes of memory the calling thread keeps for its next answer, 0 for none. For tests.
  [[nodiscard]] static std::size_t keptBytes() noexcept;

 private:
  // The room after an empty body that holds nothing.
  alignas(padding) static constexpr char kNoBytes[padding] = {};

  // Moves the text into memory of `capacity` bytes (the thread's kept memory when large
  // enough) and gives the old memory back.
  void moveTo(std::size_t capacity);

  // Owned: allocated with new[], freed or kept by the thread when the body lets go of it.
  // A plain pointer rather than std::unique_ptr, whose header costs every includer of the
  // area headers some 12,000 lines; the five members above are the only owners.
  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  // The bytes of `bytes_`: the text, its padding and room to grow.
  std::size_t capacity_ = 0;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_ANSWER_BODY_H_
