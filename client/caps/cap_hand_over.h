// CapHandOver: what the host needs to hand one of the person's caps to someone else (the
// answer of velto_show_cap): the link, a QR code for it, a prompt, and how the cap behaves.
// Decoded with the exact camelCase keys; strict members make the whole answer unreadable
// when they break their kind, the lenient ones of the details are left out instead.
//
// Not changing those settings (cap_change.h) and not share links.
#ifndef VELTO_CLIENT_CAPS_CAP_HAND_OVER_H_
#define VELTO_CLIENT_CAPS_CAP_HAND_OVER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/caps/cap_change.h"
#include "client/core/base64.h"
#include "client/core/stored_form.h"

namespace velto {

// The spending limit a call of a handed-over cap holds to (CallAsks::SpendLimit).
struct CapHandOverSpendLimit {
  double amount = 0;
  std::string currency;
  std::string period;
  std::string words;
  friend bool operator==(const CapHandOverSpendLimit&, const CapHandOverSpendLimit&) = default;
};

// What a call of a handed-over cap asks of the person (CapHandOver::Detail::CallAsks).
struct CapHandOverCallAsks {
  using SpendLimit = CapHandOverSpendLimit;
  bool sends = false;
  bool spends = false;
  bool askFirstMessage = false;
  std::optional<SpendLimit> spendLimit;
  std::optional<std::string> spent;
  friend bool operator==(const CapHandOverCallAsks&, const CapHandOverCallAsks&) = default;
};

// The hand-over of one cap. A value; equality member by member; safe to share between
// threads.
struct CapHandOver {
  // The link and what goes with it.
  struct Cap {
    // "shareUrl" when it is a non-empty text, else "url" (required). Always a link the host
    // may open (CapLink); any other makes the answer unreadable.
    std::string url;
    std::optional<std::string> qrText;
    std::optional<std::string> prompt;
    friend bool operator==(const Cap&, const Cap&) = default;
  };

  // How the cap behaves.
  struct Detail {
    // The longest `asks`, and the bounds of a rule's words and summary, in characters.
    static constexpr std::size_t maxAsks = 400;
    static constexpr std::size_t maxRuleWords = 2000;
    static constexpr std::size_t maxRuleSummary = 300;

    struct Limits {
      std::optional<std::int64_t> runsPerHour;
      friend bool operator==(const Limits&, const Limits&) = default;
    };
    struct Turns {
      std::optional<std::int64_t> allowed;
      std::optional<std::int64_t> used;
      std::optional<std::int64_t> left;
      friend bool operator==(const Turns&, const Turns&) = default;
    };
    // At namespace scope (below the alias) so that clang sees it complete, with its default
    // member initializers, wherever a stored form asks whether it is default-constructible.
    using CallAsks = CapHandOverCallAsks;
    struct TellEachUse {
      struct Rule {
        // 1 to 2,000 characters.
        std::string words;
        // 1 to 300 characters.
        std::string summary;
        friend bool operator==(const Rule&, const Rule&) = default;
      };
      Rule rule;
      friend bool operator==(const TellEachUse&, const TellEachUse&) = default;
    };

    std::optional<std::string> handle;
    std::optional<std::string> askBefore;
    // Cut to its first 400 characters; none when not a string.
    std::optional<std::string> asks;
    // None when it does not read or its texts break their bounds.
    std::optional<TellEachUse> tellEachUse;
    // None when it does not read.
    std::optional<CallAsks> callAsks;
    // Each choice at most once, in the order never, changes, always. All three when the
    // member is missing; empty when it is not an array of those exact words.
    std::vector<CapChange::AskBefore> askBeforeModes{
        CapChange::AskBefore::never, CapChange::AskBefore::changes, CapChange::AskBefore::always};
    std::optional<Limits> limits;
    std::optional<Turns> turns;
    std::optional<std::string> expiresAt;

    friend bool operator==(const Detail&, const Detail&) = default;
  };

  Cap cap;
  std::optional<std::string> qrPngBase64;
  std::optional<Detail> detail;

  // The QR picture: `qrPngBase64` decoded as standard Base64; none when absent or not valid
  // Base64 (a line break or a space inside included).
  [[nodiscard]] std::optional<Bytes> qrPNG() const;

  friend bool operator==(const CapHandOver&, const CapHandOver&) = default;
};

VELTO_STORED_FIELDS(CapHandOver::Detail::Limits, runsPerHour)
VELTO_STORED_FIELDS(CapHandOver::Detail::Turns, allowed, used, left)
VELTO_STORED_FIELDS(CapHandOver::Detail::CallAsks::SpendLimit, amount, currency, period, words)
VELTO_STORED_FIELDS(CapHandOver::Detail::CallAsks, sends, spends, askFirstMessage, spendLimit,
                    spent)
VELTO_STORED_FIELDS(CapHandOver::Detail::TellEachUse::Rule, words, summary)
VELTO_STORED_FIELDS(CapHandOver::Detail::TellEachUse, rule)

// The decoding of the link: "url" required, a non-empty "shareUrl" in its place, and a link
// the host may not open refused (dataCorrupted).
template <>
struct StoredCoding<CapHandOver::Cap> {
  static JSONValue encode(const CapHandOver::Cap& cap);
  static CapHandOver::Cap decode(const JSONValue& value, StoredPath& path);
};

// The decoding of the details, strict and lenient members as CapHandOver::Detail says.
template <>
struct StoredCoding<CapHandOver::Detail> {
  static JSONValue encode(const CapHandOver::Detail& detail);
  static CapHandOver::Detail decode(const JSONValue& value, StoredPath& path);
};

VELTO_STORED_FIELDS(CapHandOver, cap, qrPngBase64, detail)

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAP_HAND_OVER_H_
