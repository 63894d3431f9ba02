/*
 * Decodes the key answers that need bounds or rules of their own, and derives from the records
 * what a caller shows or opens. Decoding leaves the elements of notes and makers as raw JSON, so
 * one odd element does not fail the key view; keyNotes and makerIDs later skip what they cannot
 * read. Addresses stay as sent and pass through webLink at each call, so a present address may
 * still give no page.
 */
#include "client/keys/key_answers.h"

#include <ostream>
#include <set>
#include <utility>

#include "client/core/answer_reader.h"
#include "client/core/answer_reading.h"
#include "client/keys/internal/list_bound.h"
#include "client/core/web_link.h"

namespace velto {

namespace {

using keys_internal::kListBound;

}  // namespace

std::vector<KeyNote> KeyDetail::keyNotes() const {
  std::vector<KeyNote> out;
  if (!notes) return out;
  for (const JSONValue& element : *notes) {
    // Unreadable elements are skipped, so the result can be shorter than `notes` and its positions
    // need not match.
    if (auto note = KeyNote::read(element)) out.push_back(std::move(*note));
  }
  return out;
}

std::vector<std::string> KeyDetail::makerIDs() const {
  std::vector<std::string> out;
  if (!makers) return out;
  for (const JSONValue& element : *makers) {
    if (element.object() == nullptr) continue;
    // A maker without a string "userId" is passed over; repeated ids are kept.
    if (const auto id = element["userId"].string()) out.emplace_back(*id);
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const KeyDetail& detail) {
  return out << "KeyDetail(" << detail.key << ")";
}

std::optional<std::string> KeyAdded::openURL() const { return webLink(openUrl); }

std::optional<std::string> KeyConnected::openURL() const {
  return webLink(signInUrl ? signInUrl : finishUrl);
}

std::vector<FoundServer> FoundServers::all() const {
  std::vector<FoundServer> out;
  std::set<std::string, std::less<>> urls;
  // Official servers go first so that their entry wins a shared url: official a, b and registry b,
  // c give a, b, c, with b from official. Urls are compared as exact text.
  for (const auto* list : {&official, &registry}) {
    for (const auto& server : *list) {
      if (urls.insert(server.url).second) out.push_back(server);
    }
  }
  return out;
}

// The reference points into this record, so it must not be used after the record is gone or the
// chosen field changes.
const std::string& KeyUse::words() const& {
  if (label) return *label;
  if (title) return *title;
  if (name) return *name;
  return id;
}

std::optional<bool> KeyRefreshed::ok() const { return result["ok"].boolValue(); }

std::optional<std::string> KeyRefreshed::message() const {
  return reading::stringOfLength(result["message"], 1, reading::kAnyLength);
}

std::optional<std::string> KeyRefreshed::technicalError() const {
  return reading::stringOfLength(result["technicalError"], 1, reading::kAnyLength);
}

bool KeyRefreshed::canFixWithAssistant() const {
  // Comparing with a filled optional turns a missing or non-boolean value into false.
  return result["canFixWithAssistant"].boolValue() == std::optional<bool>(true);
}

std::optional<std::string> KeyRefreshed::openURL() const {
  return webLink(result["openUrl"].string());
}

std::optional<std::string> KeyUpdated::openURL() const { return webLink(openUrl); }

KeyDetail StoredCoding<KeyDetail>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  KeyDetail detail;
  detail.key = in.required<KeyRecord>("key");
  detail.connector = in.optional<JSONValue>("connector");
  detail.notes = in.optionalList<JSONValue>("notes", kListBound);
  detail.makers = in.optionalList<JSONValue>("makers", kListBound);
  detail.observations = in.optionalList<JSONValue>("observations", kListBound);
  return detail;
}

FoundServers StoredCoding<FoundServers>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  FoundServers found;
  // Unlike the raw notes above, each element must decode as a FoundServer, so a single bad one
  // fails the whole search answer.
  found.official = in.list<FoundServer>("official", kListBound);
  found.registry = in.list<FoundServer>("registry", kListBound);
  found.note = in.optional<std::string>("note");
  found.registryStatus = in.optional<std::string>("registryStatus");
  return found;
}

KeyRefreshed StoredCoding<KeyRefreshed>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  return KeyRefreshed{in.required<JSONValue>("result")};
}

}  // namespace velto
