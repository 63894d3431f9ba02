// A signpost sink that keeps every signpost it receives, installed for its lifetime:
//
//   ScopedSignposts signposts;
//   ... HeroPerf::mark("launch") ...
//   EXPECT_THAT(signposts.recorder->events(), ElementsAre(perfSignpost(...)));
#ifndef VELTO_TESTS_CLIENT_TELEMETRY_RECORDING_SIGNPOSTS_H_
#define VELTO_TESTS_CLIENT_TELEMETRY_RECORDING_SIGNPOSTS_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "client/telemetry/signposts.h"

namespace velto {

// One kept signpost, with its texts copied. The id is left out: tests compare the rest.
struct SignpostEvent {
  std::string subsystem;
  std::string category;
  SignpostKind kind = SignpostKind::event;
  std::string name;
  std::string message;

  friend bool operator==(const SignpostEvent&, const SignpostEvent&) = default;
  friend void PrintTo(const SignpostEvent& e, std::ostream* os) {
    static constexpr const char* kinds[] = {"event", "begin", "end"};
    *os << kinds[static_cast<int>(e.kind)] << " " << e.subsystem << "/" << e.category << " "
        << e.name << " \"" << e.message << "\"";
  }
};

// Thread-safe.
class RecordingSignposts final : public SignpostSink {
 public:
  void emit(const Signpost& signpost) override {
    std::lock_guard guard(lock_);
    events_.push_back(SignpostEvent{std::string(signpost.subsystem),
                                    std::string(signpost.category), signpost.kind,
                                    std::string(signpost.name), std::string(signpost.message)});
    ids_.push_back(signpost.id);
  }

  [[nodiscard]] std::vector<SignpostEvent> events() const {
    std::lock_guard guard(lock_);
    return events_;
  }
  [[nodiscard]] std::vector<std::uint64_t> ids() const {
    std::lock_guard guard(lock_);
    return ids_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<SignpostEvent> events_;
  std::vector<std::uint64_t> ids_;
};

// Installs a recorder for its lifetime and sends signposts nowhere afterwards.
class ScopedSignposts {
 public:
  ScopedSignposts() { Signposter::install(recorder); }
  ~ScopedSignposts() { Signposter::install(nullptr); }
  ScopedSignposts(const ScopedSignposts&) = delete;
  ScopedSignposts& operator=(const ScopedSignposts&) = delete;

  const std::shared_ptr<RecordingSignposts> recorder = std::make_shared<RecordingSignposts>();
};

// A signpost on the performance log ("morvetta.desktop", points of interest).
inline SignpostEvent perfSignpost(SignpostKind kind, std::string name, std::string message) {
  return SignpostEvent{std::string(kSignpostSubsystem), std::string(kPointsOfInterest), kind,
                       std::move(name), std::move(message)};
}

}  // namespace velto

#endif  // VELTO_TESTS_CLIENT_TELEMETRY_RECORDING_SIGNPOSTS_H_
