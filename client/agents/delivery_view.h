// DeliveryView: how message delivery is going: the messages waiting (DeliveryItem), the
// server's lines about it, and the reasons messages were refused; with its lenient reader.
//
// Not the operations (AgentsAPI::delivery and dropMessage).
#ifndef VELTO_CLIENT_AGENTS_DELIVERY_VIEW_H_
#define VELTO_CLIENT_AGENTS_DELIVERY_VIEW_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// One waiting message; identified by its messageID, else its words. A value.
struct DeliveryItem {
  std::optional<std::string> messageID;   // trimmed, at most 200 characters
  std::optional<std::string> sessionKey;  // trimmed, at most 1000 characters
  std::int64_t open = 0;                  // 0 when not a whole number or negative
  std::string words;                      // trimmed, 1 to 2000 characters
  bool canDrop = false;                   // true only for the boolean true

  // What identifies the item in a list.
  [[nodiscard]] const std::string& identity() const& { return messageID ? *messageID : words; }
  const std::string& identity() const&& = delete;  // would dangle

  friend bool operator==(const DeliveryItem&, const DeliveryItem&) = default;
};

// How delivery is going. A value; equality field by field.
struct DeliveryView {
  // A reason messages were refused, and how often.
  struct Refusal {
    std::string reason;      // trimmed, 1 to 200 characters
    std::int64_t count = 0;  // 0 when not a whole number or negative
    friend bool operator==(const Refusal&, const Refusal&) = default;
  };

  std::int64_t total = 0;
  // Trimmed, at most 300 characters; else the total's digits and titleTail.
  std::string title;
  // The first 200 "items" that read, each identity once (the first kept).
  std::vector<DeliveryItem> items;
  // The strings among the first 200 "lines" of 1 to 4000 characters, as sent.
  std::vector<std::string> lines;
  // The first 50 "refusals" that read.
  std::vector<Refusal> refusals;

  // What follows the total in the title the reader makes.
  static constexpr std::string_view titleTail = " messages are waiting";

  // The view of an object whose "total" is a whole number of 0 or more; none otherwise.
  // Items need readable "words", refusals a readable "reason"; the rest takes defaults.
  [[nodiscard]] static std::optional<DeliveryView> read(JSONValueRef json);

  friend bool operator==(const DeliveryView&, const DeliveryView&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_DELIVERY_VIEW_H_
