// Signposts: named marks and intervals for a profiler, on a log named by a subsystem and a
// category. Linux has no system signpost log, so signposts go to one process-wide sink that
// does nothing unless one is installed (a recorder in tests, a tracing bridge in a host).
//
// Not a log of lines: the performance log and spdlog are elsewhere.
#ifndef VELTO_CLIENT_TELEMETRY_SIGNPOSTS_H_
#define VELTO_CLIENT_TELEMETRY_SIGNPOSTS_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velto {

// The subsystem of the performance and scroll trace signposts.
inline constexpr std::string_view kSignpostSubsystem = "morvetta.desktop";
// The points-of-interest category.
inline constexpr std::string_view kPointsOfInterest = "PointsOfInterest";
// The end message of an interval that was ended before.
inline constexpr std::string_view kIntervalAlreadyEnded = "[Error] Interval already ended";

// What a signpost marks.
enum class SignpostKind { event, intervalBegin, intervalEnd };

// One signpost as a sink receives it.
struct Signpost {
  std::string_view subsystem;
  std::string_view category;
  SignpostKind kind = SignpostKind::event;
  std::string_view name;
  // Pairs an interval's begin and end; unique in the process; 0 for events.
  std::uint64_t id = 0;
  std::string_view message;
};

// Where signposts go. `emit` may be called from any thread at once.
class SignpostSink {
 public:
  virtual ~SignpostSink() = default;
  virtual void emit(const Signpost& signpost) = 0;
};

// One running interval, shared by the copies of whatever holds it; it ends once.
class SignpostInterval {
 public:
  SignpostInterval(std::string_view name, std::uint64_t id) : name_(name), id_(id) {}
  [[nodiscard]] std::string_view name() const { return name_; }
  [[nodiscard]] std::uint64_t id() const { return id_; }

 private:
  friend class Signposter;
  std::string_view name_;  // a fixed name known at build time
  std::uint64_t id_;
  std::atomic<bool> ended_{false};
};

// Emits signposts on one log. Cheap to copy; safe from any thread. Names are fixed texts
// that outlive the process's signposts (string literals).
class Signposter {
 public:
  constexpr Signposter(std::string_view subsystem, std::string_view category)
      : subsystem_(subsystem), category_(category) {}

  // Whether a sink is installed: callers format messages only then.
  [[nodiscard]] static bool enabled();

  // An event signpost.
  void event(std::string_view name, std::string_view message) const;
  // Begins an interval under `name` with a new id.
  [[nodiscard]] std::shared_ptr<SignpostInterval> beginInterval(std::string_view name,
                                                                std::string_view message) const;
  // Ends `interval` with `message`, or with kIntervalAlreadyEnded when it was ended before.
  void endInterval(SignpostInterval& interval, std::string_view message) const;

  // Sends every later signpost of the process to `sink`; none: nowhere.
  static void install(std::shared_ptr<SignpostSink> sink);

 private:
  void emit(SignpostKind kind, std::string_view name, std::uint64_t id,
            std::string_view message) const;

  std::string_view subsystem_;
  std::string_view category_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_SIGNPOSTS_H_
