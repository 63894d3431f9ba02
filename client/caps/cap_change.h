// CapChange: one change to one of the person's caps, one setting at a time, as
// CapsAPI::update sends it. Its ask-before modes are also listed among a hand-over's details.
//
// Not the hand-over record (cap_hand_over.h), nor a proposed new version (cap_change_review.h).
#ifndef VELTO_CLIENT_CAPS_CAP_CHANGE_H_
#define VELTO_CLIENT_CAPS_CAP_CHANGE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "contract/raw_value.h"

namespace velto {

// A change to one cap. A value; equal when the same case with equal payloads; safe to share
// between threads. Made with the named makers below (CapChange::rename("tea"), ...).
struct CapChange {
  // When a cap asks the person before it acts: never, before changes, or always. Made from
  // its raw text only on an exact, case-sensitive match.
  enum class AskBefore { never, changes, always };
  // How far a cap's time is extended: a week or a month.
  enum class Span { week, month };

  // The spend-limit periods accepted, in order.
  static constexpr std::array<const char*, 4> spendPeriods{"task", "day", "week", "month"};

  struct Rename {
    std::string handle;
    friend bool operator==(const Rename&, const Rename&) = default;
  };
  struct SetAskBefore {
    AskBefore mode = AskBefore::never;
    friend bool operator==(const SetAskBefore&, const SetAskBefore&) = default;
  };
  struct FirstMessage {
    bool ask = false;
    friend bool operator==(const FirstMessage&, const FirstMessage&) = default;
  };
  // No amount clears the limit.
  struct SpendLimit {
    std::optional<double> amount;
    std::string currency;
    std::string period;
    friend bool operator==(const SpendLimit&, const SpendLimit&) = default;
  };
  // None means the usual.
  struct RunsPerHour {
    std::optional<std::int64_t> runs;
    friend bool operator==(const RunsPerHour&, const RunsPerHour&) = default;
  };
  // None means the usual.
  struct Turns {
    std::optional<std::int64_t> turns;
    friend bool operator==(const Turns&, const Turns&) = default;
  };
  struct Extend {
    Span span = Span::week;
    friend bool operator==(const Extend&, const Extend&) = default;
  };
  // A rule that tells the person about each use: their own words and the rule in a few words.
  struct TellEachUse {
    std::string words;
    std::string summary;
    friend bool operator==(const TellEachUse&, const TellEachUse&) = default;
  };
  struct UnlimitedTurns {
    friend bool operator==(const UnlimitedTurns&, const UnlimitedTurns&) = default;
  };
  struct NoEnd {
    friend bool operator==(const NoEnd&, const NoEnd&) = default;
  };

  std::variant<Rename, SetAskBefore, FirstMessage, SpendLimit, RunsPerHour, Turns, Extend,
               TellEachUse, UnlimitedTurns, NoEnd>
      change;

  [[nodiscard]] static CapChange rename(std::string handle) { return {Rename{std::move(handle)}}; }
  [[nodiscard]] static CapChange askBefore(AskBefore mode) { return {SetAskBefore{mode}}; }
  [[nodiscard]] static CapChange firstMessage(bool ask) { return {FirstMessage{ask}}; }
  [[nodiscard]] static CapChange spendLimit(std::optional<double> amount, std::string currency,
                                            std::string period) {
    return {SpendLimit{amount, std::move(currency), std::move(period)}};
  }
  [[nodiscard]] static CapChange runsPerHour(std::optional<std::int64_t> runs) {
    return {RunsPerHour{runs}};
  }
  [[nodiscard]] static CapChange turns(std::optional<std::int64_t> turns) {
    return {Turns{turns}};
  }
  [[nodiscard]] static CapChange extend(Span span) { return {Extend{span}}; }
  [[nodiscard]] static CapChange tellEachUse(std::string words, std::string summary) {
    return {TellEachUse{std::move(words), std::move(summary)}};
  }
  [[nodiscard]] static CapChange unlimitedTurns() { return {UnlimitedTurns{}}; }
  [[nodiscard]] static CapChange noEnd() { return {NoEnd{}}; }

  friend bool operator==(const CapChange&, const CapChange&) = default;
};

template <>
struct RawValues<CapChange::AskBefore> {
  using T = CapChange::AskBefore;
  static constexpr std::array values{RawCase{T::never, "never"}, RawCase{T::changes, "changes"},
                                     RawCase{T::always, "always"}};
};

template <>
struct RawValues<CapChange::Span> {
  using T = CapChange::Span;
  static constexpr std::array values{RawCase{T::week, "week"}, RawCase{T::month, "month"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAP_CHANGE_H_
