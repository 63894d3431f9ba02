// EventStream: a stream of values fed by a reader task of its own through an unbounded,
// thread-safe queue; the consumer pulls with next() until it gets none. Ending the stream
// (the consumer terminates or drops it) cancels the reader.
//
// Not a transport: what the reader does (read an event stream over HTTP, for one) is the
// body it is started with. Not a broadcast: one consumer pulls each value once.
#ifndef VELTO_CLIENT_CORE_EVENT_STREAM_H_
#define VELTO_CLIENT_CORE_EVENT_STREAM_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/task.h"
#include "contract/cancellation_error.h"

namespace velto {

template <typename T>
class EventStream;

namespace event_stream_internal {

// What the reader and the consumer share.
template <typename T>
struct State {
  std::mutex mutex;
  std::condition_variable_any ready;
  // Queued values. The consumer swaps the whole vector out and its emptied one comes back
  // here, so the two threads pass storage back and forth instead of freeing it.
  std::vector<T> values;
  // Queued input for the consumer's decoder, swapped out the same way.
  std::string bytes;
  // No more values will be queued: the reader finished or failed, or the consumer ended
  // the stream.
  bool ended = false;
  // The consumer ended the stream: queued values are dropped. Also read without the lock
  // by the consumer, for the values it has already taken.
  std::atomic<bool> terminated = false;
  std::exception_ptr failure;
  // Held while waiting for the reader, so two threads never join it at once.
  std::mutex joining;
};

}  // namespace event_stream_internal

// The reader's end of an EventStream: hands values (or input for the consumer's decoder) to
// the consumer and tells whether the stream still lives.
//
// Thread safety: every member may be called from any thread. Copy cost: one shared pointer;
// copies feed the same stream.
template <typename T>
class EventStreamSink {
 public:
  // Queues `value` for the consumer. Returns false, dropping the value, when the stream has
  // ended (finished, failed or terminated by its consumer); the reader should stop then.
  bool yield(T value) const {
    bool wakeConsumer;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->ended) return false;
      wakeConsumer = state_->values.empty();
      state_->values.push_back(std::move(value));
    }
    // The consumer waits only for an empty queue to fill, so only the first value of a
    // batch needs to wake it.
    if (wakeConsumer) state_->ready.notify_one();
    return true;
  }

  // Queues `bytes` for the stream's decoder, which turns them into values on the consumer's
  // thread, in order. Returns false when the stream has ended. A stream's reader hands over
  // either values or bytes, never both.
  bool yieldBytes(std::string_view bytes) const {
    bool wakeConsumer;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->ended) return false;
      if (bytes.empty()) return true;
      wakeConsumer = state_->bytes.empty();
      state_->bytes.append(bytes);
    }
    if (wakeConsumer) state_->ready.notify_one();
    return true;
  }

  // Whether the consumer terminated or dropped the stream, or it has already ended.
  [[nodiscard]] bool ended() const {
    std::lock_guard lock(state_->mutex);
    return state_->ended;
  }

 private:
  friend class EventStream<T>;

  explicit EventStreamSink(std::shared_ptr<event_stream_internal::State<T>> state)
      : state_(std::move(state)) {}

  // Ends the stream with `failure` (none: normally) unless it has ended already.
  void finish(std::exception_ptr failure) const {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->ended) return;
      state_->ended = true;
      state_->failure = std::move(failure);
    }
    state_->ready.notify_all();
  }

  std::shared_ptr<event_stream_internal::State<T>> state_;
};

// The consumer's end of a stream of `T` values read by a task of its own.
//
// Values arrive in the order the reader yielded them; none is dropped while the stream
// lives (the queue is unbounded, so a consumer that stops pulling lets values pile up until
// it ends the stream). After the last value, next() gives none when the reader returned, or
// throws what the reader threw.
//
// Move-only. Destroying or terminating the stream cancels the reader (its cancellation is
// requested, so a transfer it runs stops) and waits for it to return. Pull from one thread
// at a time; terminate() may be called from any thread while the stream object lives.
template <typename T>
class EventStream {
 public:
  using Sink = EventStreamSink<T>;
  // Turns input the reader handed over with yieldBytes into values, appended to `out`; runs
  // on the consumer's thread, inside next(), with the input in the order it was handed
  // over. It may keep state between calls (input may end inside a value).
  using Decoder = std::function<void(std::string_view bytes, std::vector<T>& out)>;

  // Starts `reader(const Sink&)` on a task of its own that sees the task-bound values bound
  // where this is called (the journey context among them) but not the caller's
  // cancellation: only ending the stream cancels it. When the reader returns the stream
  // finishes; when it throws, the stream fails with what it threw. `decoder` turns the
  // bytes the reader hands over into values (none: the reader yields values only).
  template <typename Reader>
  [[nodiscard]] static EventStream start(Reader reader, Decoder decoder = nullptr) {
    EventStream stream;
    stream.decoder_ = std::move(decoder);
    Sink sink(stream.state_);
    stream.reader_ = spawnLinked(std::stop_token(), [sink, reader = std::move(reader)]() mutable {
      try {
        reader(std::as_const(sink));
        sink.finish(nullptr);
      } catch (...) {
        sink.finish(std::current_exception());
      }
    });
    return stream;
  }

  // A stream that fails with `failure` at its first next(), without any reader.
  [[nodiscard]] static EventStream failed(std::exception_ptr failure) {
    EventStream stream;
    Sink(stream.state_).finish(std::move(failure));
    return stream;
  }

  EventStream(EventStream&&) noexcept = default;
  EventStream& operator=(EventStream&& other) noexcept {
    if (this != &other) {
      terminate();
      state_ = std::move(other.state_);
      decoder_ = std::move(other.decoder_);
      taken_ = std::move(other.taken_);
      takenIndex_ = other.takenIndex_;
      input_ = std::move(other.input_);
      inputDecoded_ = other.inputDecoded_;
      reader_ = std::move(other.reader_);
    }
    return *this;
  }
  ~EventStream() { terminate(); }

  // The next value; none once the stream has finished normally or was terminated. Blocks
  // until a value comes or the stream ends. Throws the reader's failure once the values
  // queued before it have been pulled (and again on every later call). Throws
  // `CancellationError` when the calling task is cancelled while waiting; the stream is
  // then terminated.
  [[nodiscard]] std::optional<T> next() {
    if (!state_) return std::nullopt;
    for (;;) {
      if (state_->terminated.load(std::memory_order_acquire)) return std::nullopt;
      if (takenIndex_ < taken_.size()) return std::move(taken_[takenIndex_++]);
      taken_.clear();
      takenIndex_ = 0;
      if (decodeSome()) continue;

      std::unique_lock lock(state_->mutex);
      const std::stop_token cancellation = currentStopToken();
      state_->ready.wait(lock, cancellation, [&] {
        return !state_->values.empty() || !state_->bytes.empty() || state_->ended;
      });
      if (state_->values.empty() && state_->bytes.empty()) {
        if (!state_->ended) {
          lock.unlock();
          terminate();
          throw CancellationError();
        }
        if (state_->failure && !state_->terminated) std::rethrow_exception(state_->failure);
        return std::nullopt;
      }
      // Everything queued so far is taken at once, so the reader and the consumer meet at
      // the lock once per batch rather than once per value.
      taken_.swap(state_->values);
      input_.clear();
      inputDecoded_ = 0;
      input_.swap(state_->bytes);
    }
  }

  // Ends the stream: queued values are dropped, the reader is cancelled and waited for, and
  // next() gives none from now on. Its failure, if any follows, reaches nobody. Safe to call
  // more than once.
  void terminate() noexcept {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      state_->ended = true;
      state_->terminated = true;
      state_->values.clear();
      state_->bytes.clear();
    }
    state_->ready.notify_all();
    reader_.cancel();
    std::lock_guard joining(state_->joining);
    reader_.join();
  }

 private:
  EventStream() : state_(std::make_shared<event_stream_internal::State<T>>()) {}

  // Decodes the next slice of the taken input into taken_: whole lines of about
  // kDecodeSlice bytes. Values are made a few at a time, just before they are pulled, so a
  // large batch never turns into a large pile of values at once. Returns false when no
  // input is left.
  bool decodeSome() {
    if (inputDecoded_ >= input_.size()) return false;
    const std::string_view rest = std::string_view(input_).substr(inputDecoded_);
    std::size_t slice = rest.size();
    if (slice > kDecodeSlice) {
      const std::size_t lineEnd = rest.find('\n', kDecodeSlice - 1);
      if (lineEnd != std::string_view::npos) slice = lineEnd + 1;
    }
    inputDecoded_ += slice;
    if (decoder_) decoder_(rest.substr(0, slice), taken_);
    return true;
  }

  // Bytes of input decoded at a time (rounded up to a line end).
  static constexpr std::size_t kDecodeSlice = 1024;

  std::shared_ptr<event_stream_internal::State<T>> state_;
  Decoder decoder_;
  // Values taken from the queue, handed out from takenIndex_ on; the consumer's alone.
  std::vector<T> taken_;
  std::size_t takenIndex_ = 0;
  // Input taken from the queue for the decoder, decoded up to inputDecoded_; the
  // consumer's alone.
  std::string input_;
  std::size_t inputDecoded_ = 0;
  Task<void> reader_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_EVENT_STREAM_H_
