/*
 * Builds the review a person sees from a card's JSON, strict about what identifies the request and
 * lenient about the rest. UseReview::of settles the kind, the asker, the cap and the command first
 * and gives up with none if one fails. Only then does it fill in the summary, fields, question and
 * expiry, where a bad value is left out. A command has to pass commandOf, which ties its text to
 * the digest sent with it.
 */
#include "client/waiting/use_review.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/sha256.h"
#include "client/waiting/stream_event.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kHashLength = 64;
constexpr std::size_t kMaxName = 300;
constexpr std::size_t kMaxSummary = 1000;
constexpr std::size_t kMaxLabel = 200;
constexpr std::size_t kMaxLongText = 2000;
constexpr std::size_t kMaxExpiry = 40;
constexpr std::size_t kMaxCommand = 100'000;
constexpr std::size_t kMaxFolder = 4'000;

// The command of a "command" member that is neither absent nor null; none when it breaks a
// rule, also when its digest is not the digest of its words.
std::optional<UseReview::Command> commandOf(JSONValueRef value) {
  // The text is read untrimmed because the digest covers its exact bytes; dropping a trailing
  // newline would make the comparison fail. The folder may be empty but must be a string.
  auto text = reading::stringOfLength(value["text"], 1, kMaxCommand);
  auto folder = reading::stringOfLength(value["folder"], 0, kMaxFolder);
  auto digest = reading::string(value["sha256"]);
  if (!text || !folder) return std::nullopt;
  // The form is tested before the text is hashed, so a malformed digest costs no hashing of up to
  // 100,000 characters.
  if (!digest || !UseReview::isHash(*digest) || Sha256::hexOf(*text) != *digest) return std::nullopt;
  return UseReview::Command{std::move(*text), std::move(*folder), std::move(*digest)};
}

}  // namespace

bool UseReview::isHash(std::string_view text) {
  return text.size() == kHashLength && !containsNonLowercaseHex(text);
}

std::optional<UseReview> UseReview::of(JSONValueRef detail, std::string_view id) {
  // A missing or non-string "kind" reads as none, which also differs from "use".
  if (!reading::isFilledObject(detail) || detail["kind"].string() != "use") return std::nullopt;
  auto who = reading::trimmedText(detail["who"], kMaxName);
  if (!who) return std::nullopt;
  // The label is tried only when the title doesn't read, for example when it is blank or over 300
  // characters.
  auto cap = reading::trimmedText(detail["cap"]["title"], kMaxName);
  if (!cap) cap = reading::trimmedText(detail["cap"]["label"], kMaxName);
  if (!cap) return std::nullopt;
  std::optional<Command> command;
  // No command and an unreadable command are kept apart: the first gives a review without one, the
  // second gives no review, so the person isn't shown a request with its command silently missing.
  if (const JSONValueRef given = detail["command"]; given && !given.isNull()) {
    command = commandOf(given);
    if (!command) return std::nullopt;
  }

  UseReview review;
  review.id = std::string(id);
  review.who = std::move(*who);
  review.cap = std::move(*cap);
  review.command = std::move(command);
  review.summary = reading::trimmedText(detail["operation"]["summary"], kMaxSummary);
  for (const JSONValue& element : reading::items(detail["fields"], maxFields)) {
    if (element.object() == nullptr) continue;
    auto label = reading::trimmedText(element["label"], kMaxLabel);
    auto value = reading::trimmedText(element["value"], kMaxLongText);
    // A field needs both halves; one with a label but a blank value is skipped and the later ones
    // are still read.
    if (label && value) review.fields.push_back(Field{std::move(*label), std::move(*value)});
  }
  review.question = reading::trimmedText(detail["question"], kMaxLongText);
  // An expiry that is text but not a date leaves the review without one instead of refusing it.
  if (const auto expiry = reading::trimmedText(detail["expiresAt"], kMaxExpiry)) {
    review.expiresAt = StreamTimes::date(*expiry);
  }
  VELTO_POST(!review.command || isHash(review.command->sha256),
             "a command comes with the hash of its words");
  return review;
}

}  // namespace velto
