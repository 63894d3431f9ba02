/*
 * Decides whether a text is a well-formed world id from its bytes alone, with no lookup and no
 * shared state. The kinds with a free tail compare a fixed prefix and hand the rest to one bounded
 * check, while the hash and UUID shapes test the whole length. Wider rules are built by trying
 * narrower ones, so a change to the machine rule also changes moorings, subjects and selections.
 */
#include "client/world/world_id.h"

#include <algorithm>

#include "client/core/id_checks.h"
#include "client/core/site_path.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kIDExtra = "._:-";

// Plain ranges keep the answer independent of the locale, and a byte above 127, negative where
// char is signed, simply matches none of them.
bool isASCIILetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether `tail` has 1 to `limit` characters, each for which `allowed` holds. Every allowed
// character is one ASCII byte, so a byte that is not allowed fails the text, and when every
// byte is allowed the bytes are the characters.
template <typename Allowed>
bool tailOf(std::string_view tail, std::size_t limit, Allowed allowed) {
  if (tail.empty() || tail.size() > limit) return false;
  for (const char c : tail) {
    if (!allowed(c)) return false;
  }
  return true;
}

}  // namespace

bool WorldID::boundedTail(std::string_view text, std::string_view prefix, std::size_t limit,
                          std::string_view extra) {
  // If this is broken and execution goes on, the answer is still false: no tail has at least 1 and
  // at most 0 characters.
  VELTO_PRE(limit > 0, "a bounded tail");
  if (!text.starts_with(prefix)) return false;
  return tailOf(text.substr(prefix.size()), limit, [extra](char c) {
    return isASCIILetterOrDigit(c) || extra.find(c) != std::string_view::npos;
  });
}

// Tests length and alphabet only: 36 hyphens pass, while a single upper-case A to F fails.
bool WorldID::uuidShaped(std::string_view text) {
  return text.size() == 36 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-';
         });
}

bool WorldID::hex64(std::string_view text) {
  return text.size() == 64 && !containsNonLowercaseHex(text);
}

bool WorldID::sameSitePath(std::string_view text) {
  return isSitePath(text) && text.find('\\') == std::string_view::npos &&
         text::hasCharacterCount(text, 1, 500);
}

// With no prefix and the colon allowed, kinds overlap: "project:a" passes here too, so a true
// answer does not tell a conversation from another kind.
bool WorldID::conversation(std::string_view text) {
  return tailOf(text, 160, [](char c) {
    return isASCIILetterOrDigit(c) || kIDExtra.find(c) != std::string_view::npos;
  });
}

bool WorldID::project(std::string_view text) {
  return boundedTail(text, "project:", 200, kIDExtra);
}

bool WorldID::person(std::string_view text) {
  return boundedTail(text, "person:", 120, kIDExtra);
}

bool WorldID::user(std::string_view text) { return boundedTail(text, "user:", 64, "._-"); }

bool WorldID::agent(std::string_view text) { return boundedTail(text, "agent:", 120, kIDExtra); }

bool WorldID::machine(std::string_view text) {
  return boundedTail(text, "machine:", 120, kIDExtra);
}

bool WorldID::cap(std::string_view text) { return boundedTail(text, "cap:", 120, kIDExtra); }

// Needs its own character test because boundedTail admits upper-case letters whatever its extra
// set holds, and "coast:North" must fail.
bool WorldID::coast(std::string_view text) {
  constexpr std::string_view prefix = "coast:";
  if (!text.starts_with(prefix)) return false;
  return tailOf(text.substr(prefix.size()), 120, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
  });
}

bool WorldID::space(std::string_view text) {
  constexpr std::string_view prefix = "space:";
  return text.starts_with(prefix) && ulid(text.substr(prefix.size()));
}

bool WorldID::wait(std::string_view text) {
  return boundedTail(text, "card:", 160, kIDExtra) ||
         boundedTail(text, "question:", 160, kIDExtra) ||
         boundedTail(text, "grant:", 160, kIDExtra);
}

// For "mooring:machine:m1" the rest, "machine:m1", must pass the machine rule whole. "shared"
// lacks that inner prefix, hence the separate test.
bool WorldID::mooring(std::string_view text) {
  constexpr std::string_view prefix = "mooring:";
  if (text == "mooring:shared") return true;
  return text.starts_with(prefix) && machine(text.substr(prefix.size()));
}

bool WorldID::handle(std::string_view text) {
  if (!text.starts_with("a/") && !text.starts_with("o/")) return false;
  return tailOf(text.substr(2), 200, [](char c) {
    return isASCIILetterOrDigit(c) || std::string_view("._:/-").find(c) != std::string_view::npos;
  });
}

// The prefixes all differ, so at most one rule can match and their order does not change the
// answer.
bool WorldID::subject(std::string_view text) {
  return text == "capital" || project(text) || space(text) || person(text) || user(text) ||
         agent(text) || machine(text) || coast(text) || mooring(text);
}

bool WorldID::selection(std::string_view text) {
  return subject(text) || cap(text) || wait(text);
}

}  // namespace velto
