/*
 * Derives facts about a message from its JSON: the sessions and people it mentions, the words for
 * who said it, and the message it replies to. Both mention readers share one filter that drops
 * repeats. Members are looked up under a camelCase and a snake_case key, and what can't be read is
 * left out or returned as none.
 */
#include "client/conversations/message_facts.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

using conversations_internal::firstPresent;
using conversations_internal::isString;

namespace {

std::vector<std::string> mentioned(JSONValueRef mentions, std::string_view kind,
                                   std::string_view key, std::string_view otherKey) {
  std::vector<std::string> ids;
  std::set<std::string> seen;
  for (const JSONValue& item : reading::items(mentions, maximumMentions)) {
    if (!isString(item["kind"], kind)) continue;
    auto id = reading::uuid(firstPresent(item, key, otherKey));
    // The set only detects repeats; the vector keeps first-seen order, so a, b, a gives a, b.
    if (id && seen.insert(*id).second) ids.push_back(std::move(*id));
  }
  return ids;
}

bool isSlug(std::string_view slug) {
  // The empty check must come first, because front() on an empty view is undefined.
  if (slug.empty() || slug.size() > 63) return false;
  // A hyphen is refused only in first place: "a-b" passes, "-ab" doesn't.
  const auto allowed = [](char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (!first && c == '-');
  };
  if (!allowed(slug.front(), true)) return false;
  return std::all_of(slug.begin() + 1, slug.end(), [&](char c) { return allowed(c, false); });
}

}  // namespace

std::vector<std::string> readSessionMentions(JSONValueRef mentions) {
  auto ids = mentioned(mentions, "session", "contextId", "context_id");
  VELTO_POST(ids.size() <= static_cast<std::size_t>(maximumMentions) &&
                 std::set<std::string>(ids.begin(), ids.end()).size() == ids.size(),
             "each session once, bounded");
  return ids;
}

std::vector<std::string> readPersonMentions(JSONValueRef mentions) {
  return mentioned(mentions, "person", "person_id", "personId");
}

std::optional<std::string> readSaidBy(JSONValueRef message, JSONValueRef author) {
  const auto kind = author["kind"].string();
  JSONValueRef saidBy = firstPresent(message, "saidBy", "said_by");
  // A saidBy that isn't an object is treated as missing, so it can't get past the next check by
  // itself.
  if (saidBy.object() == nullptr) saidBy = JSONValueRef();
  // A saidBy object is enough whatever the author's kind; without one, the kind must be agent or
  // system.
  if (!saidBy && !(kind && (*kind == "agent" || *kind == "system"))) return std::nullopt;

  auto name = JSONValue::readText(author["displayName"]);
  if (!name) name = JSONValue::readText(author["display_name"]);
  std::string words;
  // The author's name wins unless it equals youWords. Next comes a valid slug, so "build-bot"
  // gives "@build-bot", and last the fixed anAgentWords.
  if (name && *name != youWords) {
    words = std::move(*name);
  } else if (const auto slug = saidBy["slug"].string(); slug && isSlug(*slug)) {
    words = std::string("@").append(*slug);
  } else {
    words = std::string(anAgentWords);
  }
  VELTO_POST(!words.empty(), "who said it, in words");
  return words;
}

std::optional<std::string> readReplyTarget(JSONValueRef message, std::string_view role) {
  // Any role other than "user" takes the managed report branch.
  const JSONValueRef nested = role == "user"
                                  ? firstPresent(message, "staffMessage", "staff_message")
                                  : firstPresent(message, "managedReport", "managed_report");
  return reading::uuid(firstPresent(nested, "replyToMessageId", "reply_to_message_id"));
}

}  // namespace velto
