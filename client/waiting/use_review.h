// UseReview: a request to use a cap, as the person reviews it before allowing it: who asks,
// with which cap, what it will do, the command and its folder, and when the request lapses.
// Read from the detail of a waiting "use" card. A command is kept only when its digest is
// the SHA-256 of its words, so an Allow that names the digest names the words shown.
//
// Not the search for the card (StreamAPI::use) nor the decision (StreamAPI::decide).
#ifndef VELTO_CLIENT_WAITING_USE_REVIEW_H_
#define VELTO_CLIENT_WAITING_USE_REVIEW_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// A request to use a cap. A value; equality member by member; safe to share between threads.
struct UseReview {
  // One labelled fact of the request.
  struct Field {
    // 1 to 200 characters.
    std::string label;
    // 1 to 2000 characters.
    std::string value;

    friend bool operator==(const Field&, const Field&) = default;
  };

  // The command the request runs. Never without its digest.
  struct Command {
    // The command's words, as sent: 1 to 100,000 characters.
    std::string text;
    // The folder it runs in, as sent: 0 to 4,000 characters.
    std::string folder;
    // The SHA-256 digest of the UTF-8 bytes of `text`, 64 lower-case hexadecimal digits.
    std::string sha256;

    friend bool operator==(const Command&, const Command&) = default;
  };

  // The most fields read.
  static constexpr std::size_t maxFields = 20;

  // The request id the caller asked for.
  std::string id;
  // Who asks, 1 to 300 characters.
  std::string who;
  // The cap's title, else its label; 1 to 300 characters.
  std::string cap;
  // What the operation does, 1 to 1,000 characters.
  std::optional<std::string> summary;
  // At most 20, in the detail's order.
  std::vector<Field> fields;
  // 1 to 2,000 characters.
  std::optional<std::string> question;
  // When the request lapses.
  std::optional<Date> expiresAt;
  std::optional<Command> command;

  // Whether `text` is exactly 64 characters of "0"-"9" and "a"-"f" (upper-case digits fail).
  [[nodiscard]] static bool isHash(std::string_view text);

  // The review of a card's "detail" for the request `id`: none unless it is a non-empty
  // object whose "kind" is "use", with a "who" and a cap "title" or "label" (trimmed, 1 to
  // 300 characters), and, when "command" is neither absent nor null, a command whose "text"
  // is a non-empty string of at most 100,000 characters, whose "folder" is a string of at
  // most 4,000, and whose "sha256" passes isHash and is the SHA-256 of the text's bytes.
  // Summary, fields, question and expiry are read leniently and left out when they do not
  // read. Postcondition "a command comes with the hash of its words" is only reported.
  [[nodiscard]] static std::optional<UseReview> of(JSONValueRef detail, std::string_view id);

  friend bool operator==(const UseReview&, const UseReview&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_USE_REVIEW_H_
