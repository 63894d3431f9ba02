// The journey catalog: the fixed vocabulary of journey telemetry, shared word for word with
// the server that receives the reports (journeys, outcomes, surfaces, network words, stream
// close reasons, budgets and check words).
//
// Not the reporter: nothing here times, records or sends an attempt.
#ifndef VELTO_CLIENT_CORE_JOURNEY_H_
#define VELTO_CLIENT_CORE_JOURNEY_H_

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/raw_value.h"

namespace velto {

// Something a person does that the client times and reports. Raw values ("app.launch", ...)
// through `rawValue` / `fromRawValue` (exact, case-sensitive); `allCases<Journey>()` lists
// them in this order.
enum class Journey {
  appLaunch,
  appRecovery,
  appUpdate,
  signin,
  chatList,
  chatOpen,
  chatLive,
  chatSend,
  voiceSend,
  voiceTranscribe,
  fileSend,
  fileOpen,
  pushReceive,
  spaceOpen,
  agentTurn,
};

template <>
struct RawValues<Journey> {
  static constexpr std::array values{
      RawCase{Journey::appLaunch, "app.launch"},
      RawCase{Journey::appRecovery, "app.recovery"},
      RawCase{Journey::appUpdate, "app.update"},
      RawCase{Journey::signin, "signin"},
      RawCase{Journey::chatList, "chat.list"},
      RawCase{Journey::chatOpen, "chat.open"},
      RawCase{Journey::chatLive, "chat.live"},
      RawCase{Journey::chatSend, "chat.send"},
      RawCase{Journey::voiceSend, "voice.send"},
      RawCase{Journey::voiceTranscribe, "voice.transcribe"},
      RawCase{Journey::fileSend, "file.send"},
      RawCase{Journey::fileOpen, "file.open"},
      RawCase{Journey::pushReceive, "push.receive"},
      RawCase{Journey::spaceOpen, "space.open"},
      RawCase{Journey::agentTurn, "agent.turn"},
  };
};

// How an attempt at a journey ended. Raw values ("ok", "http", ...) through `rawValue` /
// `fromRawValue`; `allCases<JourneyOutcome>()` lists them in this order.
enum class JourneyOutcome {
  ok,          // the attempt succeeded
  http,        // the server answered with an error status
  timeout,     // no answer came in time
  offline,     // a transport failure not named below, or the offline failure
  dns,         // the lookup of the server's host name failed
  tls,         // the secure connection or a certificate failed
  unreadable,  // the answer was unreadable
  refused,     // refused (unauthorized, needs a person, not allowed) without an HTTP status
  abandoned,   // ended without a result after its budget ran out
  local,       // any other failure on the client's side
};

template <>
struct RawValues<JourneyOutcome> {
  static constexpr std::array values{
      RawCase{JourneyOutcome::ok, "ok"},
      RawCase{JourneyOutcome::http, "http"},
      RawCase{JourneyOutcome::timeout, "timeout"},
      RawCase{JourneyOutcome::offline, "offline"},
      RawCase{JourneyOutcome::dns, "dns"},
      RawCase{JourneyOutcome::tls, "tls"},
      RawCase{JourneyOutcome::unreadable, "unreadable"},
      RawCase{JourneyOutcome::refused, "refused"},
      RawCase{JourneyOutcome::abandoned, "abandoned"},
      RawCase{JourneyOutcome::local, "local"},
  };
};

// The constants of the catalog. Never instantiated; every member is read-only and safe from
// any thread.
struct JourneyCatalog {
  JourneyCatalog() = delete;

  // The catalog's schema word.
  static constexpr std::string_view schema = "velto-journeys/v1";

  // The client surfaces that may report, in catalog order.
  static constexpr std::array<std::string_view, 9> surfaces{
      "iphone", "ipad", "mac", "android", "web", "desktop", "daemon", "cli", "canary"};

  // The network words of the reporter, in catalog order.
  static constexpr std::array<std::string_view, 5> networks{"wifi", "cellular", "wired", "none",
                                                            "unknown"};

  // The reasons a live stream may be closed, in catalog order.
  static constexpr std::array<std::string_view, 6> streamCloseReasons{
      "client_gone", "server_error", "reconnect", "deploy", "auth", "access"};

  // The time budget of each journey in milliseconds: one entry per journey. Built once.
  [[nodiscard]] static const std::map<Journey, std::int64_t>& budgets();

  // The check words a journey may carry: entries for app.recovery and signin only, each
  // list in catalog order. Built once.
  [[nodiscard]] static const std::map<Journey, std::vector<std::string>>& checks();

  // Whether `surface` is one of `surfaces` (exact comparison).
  [[nodiscard]] static bool isSurface(std::string_view surface);

  // Whether a check word may be reported with `journey`: an absent word always may; a
  // word only when it is one of `checks(journey)` (exact comparison).
  [[nodiscard]] static bool acceptsCheck(Journey journey, std::optional<std::string_view> check);
};

// The journey's budget in milliseconds from `JourneyCatalog::budgets()`; 10000 for a journey
// without an entry.
[[nodiscard]] std::int64_t budgetMs(Journey journey);

// The journey's check words from `JourneyCatalog::checks()`; empty for a journey without an
// entry.
[[nodiscard]] const std::vector<std::string>& checks(Journey journey);

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_JOURNEY_H_
