/*
 * Checks and assembles the mirror of a person's authorization state, and turns it into text for
 * the policy engine and for storage. An answer goes through AuthorityMirrorRead::read, which
 * yields either a complete document or just a new cursor for the held one. The stored form repeats
 * the member layout of a full answer, so restore sends it through that same reader. The three JSON
 * texts are spliced in unescaped, so they have to be valid JSON already.
 */
#include "client/access/authority_document.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "client/access/authority_api.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/json_writer.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kUnreadable = "authority mirror";
// AuthorityAPI::mirror throws with this same text for an unchanged answer nobody asked for, so
// both files have to keep it equal.
constexpr std::string_view kResume = "authority mirror resume";
constexpr std::string_view kPolicy = "authority mirror policy";
constexpr std::string_view kEntities = "authority mirror entities";
constexpr std::size_t kLongestCursor = 1024;
constexpr std::size_t kLongestPolicyHash = 128;
constexpr std::size_t kMostEntities = 50'000;
constexpr std::size_t kMostPolicyEntries = 200;
constexpr std::size_t kLongestPolicyName = 200;

// States the invariants of a document just made. Every caller has checked them already for
// what the server sent; a failure here names a caller's own fault.
void stateInvariants(const AuthorityDocument& document) {
  // Lengths and alphabets go through the same checks that read applies to an answer, so the two
  // cannot drift apart.
  VELTO_PRE(isUUIDString(document.person) && AuthorityDocument::isCursor(document.cursor) &&
                AuthorityDocument::isPolicyHash(document.policyHash),
            "a person, a cursor and a policy hash the route gave");
  VELTO_PRE(!document.schemas.empty() && !document.policies.empty() && !document.entities.empty(),
            "the policy set and the entities as JSON");
}

// One {"name", "text"} entry of a policy list, other members dropped.
JSONValue policyEntry(const JSONValue& entry) {
  const auto name = entry["name"].string();
  const auto text = entry["text"].string();
  if (!name || !text) throw VeltoError::unreadable(kPolicy);
  // Counted in characters, not bytes, so a name in a non-Latin script gets the same room as an
  // ASCII one.
  const std::size_t length = text::characterCount(*name);
  if (length < 1 || length > kLongestPolicyName) throw VeltoError::unreadable(kPolicy);
  // Keeping just these two members makes the written list independent of extras the server may
  // add, which matters because sameAuthority compares the lists as bytes.
  return JSONValue::Object{{"name", *name}, {"text", *text}};
}

}  // namespace

bool hasNonPrintableASCII(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Whether plain char is signed depends on the platform. Through unsigned char, the byte 0xC3
    // is 195 everywhere and fails the upper bound, as DEL (127) does.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 33 || byte > 126;
  });
}

bool AuthorityDocument::isCursor(std::string_view text) {
  // The empty text needs its own test, since hasNonPrintableASCII finds nothing wrong with it.
  // Size in bytes equals characters here, because non-ASCII is refused.
  return !text.empty() && text.size() <= kLongestCursor && !hasNonPrintableASCII(text);
}

bool AuthorityDocument::isPolicyHash(std::string_view text) {
  // std::all_of is true for an empty range, so emptiness is refused first.
  return !text.empty() && text.size() <= kLongestPolicyHash &&
         std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

AuthorityDocument AuthorityDocument::moved(std::string newCursor) const {
  VELTO_PRE(isCursor(newCursor), "a cursor the route gave");
  // Copies all three JSON texts, up to several megabytes, and leaves this document untouched.
  AuthorityDocument copy = *this;
  copy.cursor = std::move(newCursor);
  stateInvariants(copy);
  VELTO_POST(copy.schemas == schemas && copy.policies == policies && copy.entities == entities,
             "the same authority at a new cursor");
  return copy;
}

bool AuthorityDocument::sameAuthority(const AuthorityDocument* other) const {
  // The cursor is left out so that a document which merely moved on counts as the same authority.
  // The short fields come first, so most differences show before the long texts are compared.
  return other != nullptr && person == other->person && policyHash == other->policyHash &&
         schemas == other->schemas && policies == other->policies && entities == other->entities;
}

std::string AuthorityDocument::engineLoad() const {
  std::string load;
  // 36 is the exact length of the fixed parts: 11 for the opening brace with "schemas" and its
  // colon, 12 each for the two later keys with comma and colon, and 1 for the closing brace.
  load.reserve(36 + schemas.size() + policies.size() + entities.size());
  load.append(R"({"schemas":)").append(schemas);
  load.append(R"(,"policies":)").append(policies);
  load.append(R"(,"entities":)").append(entities);
  load.push_back('}');
  return load;
}

std::string AuthorityDocument::jsonLiteral(std::string_view text) {
  std::string literal;
  try {
    JSONWriter::appendString(literal, text);
  } catch (const std::exception& error) {
    VELTO_FAILED(error);
    // Whatever the writer had appended before failing is dropped, so the object built around the
    // literal stays well-formed JSON.
    return R"("")";
  }
  VELTO_POST(literal.size() >= 2 && literal.front() == '"' && literal.back() == '"',
             "one string literal");
  return literal;
}

std::string AuthorityDocument::stored(std::string_view account, std::string_view origin) const {
  VELTO_PRE(!account.empty() && !origin.empty(), "the account and server it was read for");
  std::string form;
  // Here 160 is an estimate for the keys and the short values. A long account or origin makes the
  // string grow once more, with the same result.
  form.reserve(160 + cursor.size() + schemas.size() + policies.size() + entities.size());
  form.append(R"({"version":1,"account":)").append(jsonLiteral(account));
  form.append(R"(,"origin":)").append(jsonLiteral(origin));
  form.append(R"(,"person":)").append(jsonLiteral(person));
  form.append(R"(,"cursor":)").append(jsonLiteral(cursor));
  // The hash and both lists sit inside "policy" and the entities outside it, as read looks for
  // them. Moving a member would make restore refuse the form.
  form.append(R"(,"policy":{"hash":)").append(jsonLiteral(policyHash));
  form.append(R"(,"schemas":)").append(schemas);
  form.append(R"(,"policies":)").append(policies);
  form.append(R"(},"entities":)").append(entities);
  form.push_back('}');
  return form;
}

std::optional<AuthorityDocument> AuthorityDocument::restore(std::string_view stored,
                                                            std::string_view account,
                                                            std::string_view origin) {
  if (account.empty() || origin.empty()) return std::nullopt;
  // The size is checked before parsing, so an oversized form costs no parse.
  if (static_cast<std::int64_t>(stored.size()) > AuthorityAPI::maximumBytes) return std::nullopt;
  const std::optional<JSONValue> json = JSONValue::tryParse(stored);
  if (!json || json->object() == nullptr) return std::nullopt;
  // A missing or non-string member compares unequal to the text asked for, so it is refused like a
  // wrong one.
  if ((*json)["account"].string() != account || (*json)["origin"].string() != origin) {
    return std::nullopt;
  }
  try {
    // With no held document to borrow from, the form has to carry its own lists, and one marked
    // unchanged is refused.
    AuthorityMirrorRead read = AuthorityMirrorRead::read(*json, nullptr);
    if (read.kind != AuthorityMirrorRead::Kind::document) return std::nullopt;
    return std::move(read.document);
  } catch (const VeltoError&) {
    return std::nullopt;
  }
}

std::string AuthorityMirrorRead::policyList(JSONValueRef list) {
  // One past the bound is enough to know the list is too long.
  const auto entries = reading::items(list, kMostPolicyEntries + 1);
  if (entries.empty() || entries.size() > kMostPolicyEntries) {
    throw VeltoError::unreadable(kPolicy);
  }
  JSONValue::Array kept;
  kept.reserve(entries.size());
  // A single bad entry throws and so refuses the whole list; a shortened policy set would no
  // longer be the one the hash names.
  for (const JSONValue& entry : entries) kept.push_back(policyEntry(entry));
  try {
    return JSONWriter::write(JSONValue(std::move(kept)));
  } catch (const EncodingError&) {
    throw VeltoError::unreadable(kPolicy);
  }
}

AuthorityMirrorRead AuthorityMirrorRead::read(const JSONValue& answer,
                                              const AuthorityDocument* holding) {
  // A missing version is refused too, as an empty optional differs from 1.
  if (answer["version"].intValue() != 1) throw VeltoError::unreadable(kUnreadable);
  const JSONValueRef policy = answer["policy"];
  const auto hash = policy["hash"].string();
  if (policy.object() == nullptr || !hash || !AuthorityDocument::isPolicyHash(*hash)) {
    throw VeltoError::unreadable(kUnreadable);
  }
  const auto cursor = answer["cursor"].string();
  if (!cursor || !AuthorityDocument::isCursor(*cursor)) throw VeltoError::unreadable(kUnreadable);

  // A missing or non-boolean "unchanged" counts as false, and the answer is then read as a full
  // document.
  if (answer["unchanged"].boolValue() == true) {
    // Nothing else of the answer is read: the held document stands.
    if (holding == nullptr || holding->policyHash != *hash ||
        answer["person"].string() != std::string_view(holding->person)) {
      throw VeltoError::unreadable(kResume);
    }
    return makeUnchanged(std::string(*cursor));
  }

  const auto person = answer["person"].string();
  if (!person || !isUUIDString(*person)) throw VeltoError::unreadable(kUnreadable);
  // One past the bound is enough to know the list is too long.
  const auto entities = reading::items(answer["entities"], kMostEntities + 1);
  // The array test tells a missing member from an empty list. An empty list is accepted and is
  // written as "[]", so the entities text still isn't empty.
  if (answer["entities"].array() == nullptr || entities.size() > kMostEntities ||
      !std::all_of(entities.begin(), entities.end(),
                   [](const JSONValue& entity) { return entity.object() != nullptr; })) {
    throw VeltoError::unreadable(kUnreadable);
  }

  AuthorityDocument document;
  document.person = std::string(*person);
  document.cursor = std::string(*cursor);
  document.policyHash = std::string(*hash);
  const JSONValue::Object& members = *policy.object();
  // One list present is enough to require both from the answer, so new schemas are never paired
  // with held policies.
  if (members.contains("schemas") || members.contains("policies")) {
    document.schemas = policyList(policy["schemas"]);
    document.policies = policyList(policy["policies"]);
  } else if (holding != nullptr && holding->policyHash == *hash) {
    // The server leaves out lists it knows the client holds.
    document.schemas = holding->schemas;
    document.policies = holding->policies;
  } else {
    throw VeltoError::unreadable(kPolicy);
  }
  try {
    // Keys come out sorted, so the same entities always give the same bytes, also after a
    // stored form is read back.
    document.entities = JSONWriter::write(*answer["entities"]);
  } catch (const std::exception&) {
    throw VeltoError::unreadable(kEntities);
  }
  stateInvariants(document);
  return makeDocument(std::move(document));
}

}  // namespace velto
