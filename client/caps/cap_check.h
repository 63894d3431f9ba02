// A cap's check: the receipt of one round of questions put to a cap (`CapCheckReceipt`), the
// check as a cap's standing shows it (`CapCheck`), and the answers to questions the person
// put (`CapCheckAsked`), each read leniently from JSON.
//
// Not the operations that ask and mark answers fine (CapsAPI, cap_check_operations.cpp).
#ifndef VELTO_CLIENT_CAPS_CAP_CHECK_H_
#define VELTO_CLIENT_CAPS_CAP_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// The receipt of one check of a cap. A value; equality member by member.
struct CapCheckReceipt {
  // The most elements of "open" read, and the longest headline and detail, in characters.
  static constexpr std::int64_t maxOpenRead = 1000;
  static constexpr std::size_t maxHeadline = 200;
  static constexpr std::size_t maxDetail = 400;
  static constexpr std::string_view defaultHow = "questions";
  static constexpr std::string_view defaultHeadline = "nothing to look at";

  // The server's time of the check as sent (trimmed); names the check when marking fine.
  std::string checkedAt;
  // `checkedAt` read as a time.
  Date at;
  std::string how;
  // At least 1.
  std::int64_t asked = 1;
  // At least 0; refused + answered never exceeds asked.
  std::int64_t refused = 0;
  std::int64_t answered = 0;
  // The answers still to look at, by place: each below `asked`, none twice, server's order.
  std::vector<std::int64_t> open;
  std::string headline;
  std::string detail;

  // The number of answers still to look at.
  [[nodiscard]] std::size_t toLook() const { return open.size(); }

  // The receipt of an object with a "checkedAt" time and an "asked" of at least 1; none for
  // anything else, and when "refused" and "answered" (negatives raised to 0) exceed "asked".
  [[nodiscard]] static std::optional<CapCheckReceipt> read(JSONValueRef value);

  friend bool operator==(const CapCheckReceipt&, const CapCheckReceipt&) = default;
};

// The check of a cap as its standing shows it. A value; equality member by member.
struct CapCheck {
  // The longest lead, and the most questions, guests and suggestions read.
  static constexpr std::size_t maxLead = 600;
  static constexpr std::int64_t maxGuestsRead = 200;
  static constexpr std::int64_t maxSuggestedRead = 200;

  // A guest that may be named when asking.
  struct Guest {
    static constexpr std::string_view unnamed = "A guest";
    // Never empty.
    std::string id;
    // Never empty; "A guest" when the server sends no name.
    std::string who;
    friend bool operator==(const Guest&, const Guest&) = default;
  };

  // What the person may ask.
  struct Questions {
    // Distinct; at most `max`.
    std::vector<std::string> suggested;
    std::vector<Guest> guests;
    // 1 to 20; 5 when the server sends none.
    std::int64_t max = 5;
    std::optional<std::string> refused;
    friend bool operator==(const Questions&, const Questions&) = default;
  };

  // Never empty; at most 600 characters.
  std::string lead;
  std::optional<CapCheckReceipt> receipt;
  std::optional<Questions> questions;
  bool forms = false;
  bool guestPage = false;

  // The check of an object with a "lead"; none for anything else.
  [[nodiscard]] static std::optional<CapCheck> read(JSONValueRef value);

  friend bool operator==(const CapCheck&, const CapCheck&) = default;
};

// The answers to the questions the person put. A value; equality member by member.
struct CapCheckAsked {
  // The most answers read.
  static constexpr std::int64_t maxAnswersRead = 100;

  // The answer to one question, with its verdict.
  struct Answer {
    static constexpr std::string_view defaultKind = "failed";
    static constexpr std::string_view defaultWords = "Didn't work";
    std::string question;
    std::string text;
    std::string kind;
    std::string words;
    std::string why;
    friend bool operator==(const Answer&, const Answer&) = default;
  };

  std::string capID;
  std::optional<std::string> who;
  // One per question, in the order asked; as many as `check.asked`.
  std::vector<Answer> answers;
  CapCheckReceipt check;

  // The answers of an object with a "capId", a "check" receipt and an "answers" array of
  // exactly `check.asked` elements; none for anything else.
  [[nodiscard]] static std::optional<CapCheckAsked> read(JSONValueRef value);

  // A copy whose `check` is `receipt`, all else unchanged.
  [[nodiscard]] CapCheckAsked with(CapCheckReceipt receipt) const;

  friend bool operator==(const CapCheckAsked&, const CapCheckAsked&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAP_CHECK_H_
