// EventStream: a stream of values fed by a reader task of its own through a thread-safe
// queue of batches, or read from a source on the consumer's own thread; the consumer pulls
// with next() until it gets none. Ending the stream (the consumer terminates or drops it)
// cancels the reader. A reader that runs ahead of its consumer by more than a bound can
// hold back until the consumer catches up.
//
// Not a transport: what the reader does (read an event stream over HTTP, for one) is the
// body it is started with. Not a broadcast: one consumer pulls each value once.
#ifndef VELTO_CLIENT_CORE_EVENT_STREAM_H_
#define VELTO_CLIENT_CORE_EVENT_STREAM_H_

#include <atomic>
#include <chrono>
#include <concepts>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "client/core/task.h"
#include "contract/cancellation_error.h"

namespace velto {

// How an EventStream of T hands values over: in batches, each taken by the consumer whole.
// By default a batch is a vector of values; a type with a cheaper batch (values seen in
// place, with a `View`) specializes this beside its own declaration.
template <typename T>
struct EventBatchTraits {
  using Batch = std::vector<T>;
  static std::size_t count(const Batch& batch) noexcept { return batch.size(); }
  // What next() makes value `index` from: the value itself here; a batch of another kind
  // may give what the value is built from in place.
  static T take(Batch& batch, std::size_t index) { return std::move(batch[index]); }
  // What next(T&) does with value `index`: moves it into `value`; a batch of another kind may
  // assign it there, keeping the storage `value` holds.
  static void takeInto(Batch& batch, std::size_t index, T& value) { value = std::move(batch[index]); }
  // What a batch counts toward the reader's backlog bound.
  static std::size_t weight(const Batch& batch) noexcept { return batch.size() * sizeof(T); }
  static void clear(Batch& batch) noexcept { batch.clear(); }
};

template <typename T>
class EventStream;

// What the reader of a pulled EventStream reads from: the consumer moves it on, on its own
// thread, whenever the values it holds are finished, so no value crosses threads and
// nothing is read ahead of the consumer.
//
// Thread safety: pull() from one thread at a time (the consumer's); stop() and
// waitUntilPulled() from any thread.
template <typename T>
class EventSource {
 public:
  using Batch = typename EventBatchTraits<T>::Batch;

  virtual ~EventSource() = default;

  // Adds batches of the next values to `batches` (empty when called), taking their storage
  // from `spare` where it can; blocks until at least one value comes or the source ends.
  // Returns false at the end (after stop(), among others), with no values. Throws what
  // ended the source once the values before it have been handed over, and
  // `CancellationError` when the calling task is cancelled.
  [[nodiscard]] virtual bool pull(std::vector<Batch>& batches, std::vector<Batch>& spare) = 0;

  // Ends the source: a pull under way returns false soon and is waited for; later pulls
  // return false. Safe to call more than once.
  virtual void stop() noexcept = 0;

  // Waits until the source reads only when pulled (it has opened what it reads) or has
  // ended; true in the first case.
  [[nodiscard]] virtual bool waitUntilPulled(std::chrono::milliseconds timeout) = 0;
};

namespace event_stream_internal {

// What the reader and the consumer share.
template <typename T>
struct State {
  using Batch = typename EventBatchTraits<T>::Batch;

  std::mutex mutex;
  // The consumer waits here for batches; tests wait here for the reader to hold back.
  std::condition_variable_any ready;
  // Queued batches, taken by the consumer all at once.
  std::vector<Batch> queued;
  // What the queued batches weigh (EventBatchTraits::weight).
  std::size_t queuedWeight = 0;
  // Emptied batches the consumer has finished, for the reader to fill again.
  std::vector<Batch> spare;
  // Batches were queued since the consumer was last woken (a reader of batches wakes it
  // when it waits for more input, or once enough is queued).
  bool wakePending = false;
  // The reader holds back until the consumer takes the queue, which then calls `resume`.
  bool heldBack = false;
  std::function<void()> resume;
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

// The reader's end of an EventStream: hands values (one at a time, or in whole batches) to
// the consumer, tells whether the stream still lives, and whether the reader should hold
// back until the consumer catches up.
//
// Thread safety: every member may be called from any thread. Copy cost: one shared pointer;
// copies feed the same stream.
template <typename T>
class EventStreamSink {
 public:
  using Batch = typename EventBatchTraits<T>::Batch;

  // The most that may wait for the consumer (in EventBatchTraits::weight; bytes for
  // batches of events) before a reader that checks holdBack() is held back.
  static constexpr std::size_t backlogBound = 4'194'304;
  // What yield() of a batch queues before it wakes the consumer without waiting for flush().
  static constexpr std::size_t wakeBound = 262'144;

  // What became of a batch handed over with yield().
  enum class Queued {
    // The stream has ended: nothing was queued and the reader should stop.
    no,
    // Queued.
    yes,
    // Queued, and more than backlogBound now waits: the reader should ask holdBack()
    // before it reads on.
    overBound,
  };

  // Queues `value` for the consumer. Returns false, dropping the value, when the stream has
  // ended (finished, failed or terminated by its consumer); the reader should stop then.
  bool yield(T value) const
    requires std::same_as<Batch, std::vector<T>>
  {
    bool wakeConsumer;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->ended) return false;
      wakeConsumer = state_->queued.empty();
      if (wakeConsumer) state_->queued.emplace_back();
      state_->queued.back().push_back(std::move(value));
      state_->queuedWeight += sizeof(T);
    }
    // The consumer waits only for an empty queue to fill, so only the first value of a
    // batch needs to wake it.
    if (wakeConsumer) state_->ready.notify_one();
    return true;
  }

  // Queues the whole `batch` for the consumer (none of its values is dropped while the
  // stream lives) and leaves `batch` empty, ready for the next values (with storage of a
  // batch the consumer has finished, when there is one). The consumer is woken once
  // wakeBound is queued, or by flush(): a reader of batches calls flush() whenever it is
  // about to wait for more input.
  Queued yield(Batch& batch) const {
    bool wakeConsumer = false;
    bool overBound;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->ended) return Queued::no;
      if (state_->queued.empty()) state_->wakePending = true;
      state_->queuedWeight += EventBatchTraits<T>::weight(batch);
      if (state_->wakePending && state_->queuedWeight >= wakeBound) {
        state_->wakePending = false;
        wakeConsumer = true;
      }
      state_->queued.push_back(std::move(batch));
      if (state_->spare.empty()) {
        batch = Batch();
      } else {
        batch = std::move(state_->spare.back());
        state_->spare.pop_back();
      }
      overBound = state_->queuedWeight > backlogBound;
    }
    if (wakeConsumer) state_->ready.notify_one();
    return overBound ? Queued::overBound : Queued::yes;
  }

  // Wakes the consumer for the batches queued since it was last woken, if any.
  void flush() const {
    bool wakeConsumer;
    {
      std::lock_guard lock(state_->mutex);
      wakeConsumer = std::exchange(state_->wakePending, false);
    }
    if (wakeConsumer) state_->ready.notify_one();
  }

  // Whether the reader should hold back now: true while more than backlogBound waits for
  // the consumer, which then calls the action set with onResume() once it has taken what
  // waits. False once the stream has ended (the reader finds out at its next yield).
  [[nodiscard]] bool holdBack() const {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->ended || state_->queuedWeight <= backlogBound) return false;
      state_->heldBack = true;
      state_->wakePending = false;
    }
    state_->ready.notify_all();
    return true;
  }

  // Sets what lets a held-back reader go on; the consumer calls it on its own thread,
  // without any lock held, so it must be safe to call from any thread.
  void onResume(std::function<void()> resume) const {
    std::lock_guard lock(state_->mutex);
    state_->resume = std::move(resume);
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
// lives. A reader that asks EventStreamSink::holdBack() waits while more than the backlog
// bound is queued, so a consumer that falls behind never makes the queue grow without
// limit; a reader that does not ask lets values pile up until the stream ends. After the
// last value, next() gives none when the reader returned, or throws what the reader threw.
//
// Move-only. Destroying or terminating the stream cancels the reader (its cancellation is
// requested, so a transfer it runs stops, held back or not) and waits for it to return.
// Pull from one thread at a time; terminate() may be called from any thread while the
// stream object lives.
template <typename T>
class EventStream {
 public:
  using Sink = EventStreamSink<T>;
  using Traits = EventBatchTraits<T>;
  using Batch = typename Traits::Batch;

  // What waits for the consumer: the weight of the queued batches, and whether the reader
  // is holding back. For tests and diagnostics.
  struct Backlog {
    std::size_t queuedWeight = 0;
    bool readerHeldBack = false;
  };

  // Starts `reader(const Sink&)` on a task of its own that sees the task-bound values bound
  // where this is called (the journey context among them) but not the caller's
  // cancellation: only ending the stream cancels it. When the reader returns the stream
  // finishes; when it throws, the stream fails with what it threw.
  template <typename Reader>
  [[nodiscard]] static EventStream start(Reader reader) {
    EventStream stream;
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

  // A stream read from `source` on the consumer's own thread, inside next() and
  // nextView(): the values are never queued for it, and no more is read than the consumer
  // asks for (so its backlog is the values of the last pull not yet taken, and its reader
  // holds back whenever the consumer is not pulling). The calling task's cancellation
  // while pulling throws `CancellationError` and terminates the stream; terminate() stops
  // the source.
  [[nodiscard]] static EventStream pulled(std::unique_ptr<EventSource<T>> source) {
    EventStream stream;
    stream.source_ = std::move(source);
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
      taken_ = std::move(other.taken_);
      batchIndex_ = other.batchIndex_;
      valueIndex_ = other.valueIndex_;
      reader_ = std::move(other.reader_);
      source_ = std::move(other.source_);
      spare_ = std::move(other.spare_);
      sourceEnded_ = other.sourceEnded_;
      sourceFailure_ = std::move(other.sourceFailure_);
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
    if (!advance()) return std::nullopt;
    return std::optional<T>(std::in_place, Traits::take(taken_[batchIndex_], valueIndex_++));
  }

  // As next(), but the value goes into `value`, which keeps what storage it can from the
  // value it held (an event's texts, for one): a consumer that reads on with the same
  // `value` does not allocate for each. False once the stream has finished normally or was
  // terminated, leaving `value` as it was; throws as next() does.
  [[nodiscard]] bool next(T& value) {
    if (!advance()) return false;
    Traits::takeInto(taken_[batchIndex_], valueIndex_++, value);
    return true;
  }

  // As next(), but the value is seen in place: valid until the next call to next(),
  // nextView() or terminate(), or until the stream goes. For values that are looked at
  // and let go; next() gives values to keep.
  template <typename Viewed = Traits>
    requires requires { typename Viewed::View; }
  [[nodiscard]] std::optional<typename Viewed::View> nextView() {
    if (!advance()) return std::nullopt;
    return Viewed::view(taken_[batchIndex_], valueIndex_++);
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
      state_->queued.clear();
      state_->queuedWeight = 0;
      state_->spare.clear();
    }
    state_->ready.notify_all();
    if (source_) source_->stop();
    reader_.cancel();
    std::lock_guard joining(state_->joining);
    reader_.join();
  }

  // What waits for the consumer now.
  [[nodiscard]] Backlog backlog() const {
    if (!state_) return {};
    if (source_) {
      // What the last pull read and the consumer has not finished; the reader reads
      // nothing more until it is pulled again.
      std::size_t weight = 0;
      for (std::size_t i = batchIndex_; i < taken_.size(); ++i) weight += Traits::weight(taken_[i]);
      return {weight, !sourceEnded_ && !state_->terminated.load()};
    }
    std::lock_guard lock(state_->mutex);
    return {state_->queuedWeight, state_->heldBack};
  }

  // Waits until the reader holds back or the stream has ended; true when it holds back.
  // For tests, which let a reader run ahead of a consumer that does not pull.
  [[nodiscard]] bool waitUntilReaderHeldBack(std::chrono::milliseconds timeout) const {
    if (!state_) return false;
    if (source_) return !sourceEnded_ && source_->waitUntilPulled(timeout);
    std::unique_lock lock(state_->mutex);
    (void)state_->ready.wait_for(lock, timeout, [&] { return state_->heldBack || state_->ended; });
    return state_->heldBack;
  }

 private:
  EventStream() : state_(std::make_shared<event_stream_internal::State<T>>()) {}

  // Moves to the next value (at taken_[batchIndex_], valueIndex_), taking the queued
  // batches when the ones taken before are finished. False once the stream has finished
  // or was terminated; throws as next() does.
  bool advance() {
    if (!state_) return false;
    for (;;) {
      if (state_->terminated.load(std::memory_order_acquire)) return false;
      while (batchIndex_ < taken_.size()) {
        if (valueIndex_ < Traits::count(taken_[batchIndex_])) return true;
        ++batchIndex_;
        valueIndex_ = 0;
      }
      if (!(source_ ? pullSource() : takeQueued())) return false;
    }
  }

  // Pulls the source for the next batches, handing the finished ones back as storage.
  // False at the end; throws the source's failure, and again on every later call.
  bool pullSource() {
    for (Batch& batch : taken_) {
      Traits::clear(batch);
      if (spare_.size() < kSpareBatches) spare_.push_back(std::move(batch));
    }
    taken_.clear();
    batchIndex_ = 0;
    valueIndex_ = 0;
    if (sourceFailure_) std::rethrow_exception(sourceFailure_);
    if (sourceEnded_) return false;
    try {
      if (source_->pull(taken_, spare_)) return true;
      sourceEnded_ = true;
      return false;
    } catch (const CancellationError&) {
      taken_.clear();
      terminate();
      throw;
    } catch (...) {
      taken_.clear();
      sourceEnded_ = true;
      sourceFailure_ = std::current_exception();
      throw;
    }
  }

  // Hands the finished batches back for the reader to fill again, waits for queued ones and
  // takes them all at once, so the reader and the consumer meet at the lock once per batch
  // rather than once per value. Lets a held-back reader go on. False at the end.
  bool takeQueued() {
    for (Batch& batch : taken_) Traits::clear(batch);
    std::function<void()> resume;
    {
      std::unique_lock lock(state_->mutex);
      for (Batch& batch : taken_) {
        if (state_->spare.size() >= kSpareBatches) break;
        state_->spare.push_back(std::move(batch));
      }
      taken_.clear();
      batchIndex_ = 0;
      valueIndex_ = 0;
      const std::stop_token cancellation = currentStopToken();
      state_->ready.wait(lock, cancellation, [&] { return !state_->queued.empty() || state_->ended; });
      if (state_->queued.empty()) {
        if (!state_->ended) {
          lock.unlock();
          terminate();
          throw CancellationError();
        }
        if (state_->failure && !state_->terminated) std::rethrow_exception(state_->failure);
        return false;
      }
      taken_.swap(state_->queued);
      state_->queuedWeight = 0;
      if (state_->heldBack) {
        state_->heldBack = false;
        resume = state_->resume;
      }
    }
    if (resume) resume();
    return true;
  }

  // Finished batches kept for the reader to fill again: enough for the pieces of several
  // network reads in flight, so a stream in full flow stops allocating.
  static constexpr std::size_t kSpareBatches = 64;

  std::shared_ptr<event_stream_internal::State<T>> state_;
  // Batches taken from the queue, handed out from taken_[batchIndex_] value valueIndex_
  // on; the consumer's alone.
  std::vector<Batch> taken_;
  std::size_t batchIndex_ = 0;
  std::size_t valueIndex_ = 0;
  Task<void> reader_;
  // The source of a pulled stream (none for a stream fed by a reader task), the emptied
  // batches it fills again, and whether it has ended, with its failure.
  std::unique_ptr<EventSource<T>> source_;
  std::vector<Batch> spare_;
  bool sourceEnded_ = false;
  std::exception_ptr sourceFailure_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_EVENT_STREAM_H_
