// CardAnswer: the card a who answer may carry (a view with a key and numbered versions), and
// what the host shows of it: whether it is the person's own about-you card, whether its
// current text was written by Velto, its body and the "v/" handle that show() opens.
//
// Not the about-you card's own reads and reviews. Read strictly with exact camelCase keys:
// a value of another JSON kind fails the whole answer.
#ifndef VELTO_CLIENT_MEMORY_CARD_ANSWER_H_
#define VELTO_CLIENT_MEMORY_CARD_ANSWER_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/stored_form.h"

namespace velto {

// A card as a who answer gives it. A value compared field by field; texts as sent.
struct CardAnswer {
  // The card as memory reads it now.
  struct Reading {
    // The current version of the card's text.
    struct Version {
      std::optional<std::int64_t> version;
      std::string body;
      // A timestamp as sent; not parsed.
      std::optional<std::string> publishedAt;
      // Who wrote this version.
      std::optional<std::string> harness;
      friend bool operator==(const Version&, const Version&) = default;
    };

    std::optional<std::string> freshness;
    std::optional<Version> version;
    std::optional<bool> workOpen;
    friend bool operator==(const Reading&, const Reading&) = default;
  };

  // The view key of the person's own about-you card.
  static constexpr std::string_view selfViewKey = "card:self";
  // The harnesses whose versions count as written by Velto: its own agent and the person.
  static constexpr std::array<std::string_view, 2> veltoHarnesses{"tessaloi", "person"};

  std::optional<Reading> card;
  std::optional<std::string> viewKey;
  std::optional<std::string> waiting;

  // Whether the view key is exactly selfViewKey.
  [[nodiscard]] bool isSelf() const;
  // Whether the card's current version has a harness exactly one of veltoHarnesses.
  [[nodiscard]] bool writtenByVelto() const;
  // The body of the card's current version; none without a card or a version.
  [[nodiscard]] std::optional<std::string> body() const;
  // "v/", the view key unchanged, "@" and the version number in decimal ("-2" for minus
  // two); none without a view key or a version number.
  [[nodiscard]] std::optional<std::string> handle() const;

  friend bool operator==(const CardAnswer&, const CardAnswer&) = default;
};
VELTO_STORED_FIELDS(CardAnswer::Reading::Version, version, body, publishedAt, harness)
VELTO_STORED_FIELDS(CardAnswer::Reading, freshness, version, workOpen)
VELTO_STORED_FIELDS(CardAnswer, card, viewKey, waiting)

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_CARD_ANSWER_H_
