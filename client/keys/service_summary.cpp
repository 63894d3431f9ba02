/*
 * Turns the JSON of a catalog service into a ServiceSummary and checks the form of service ids.
 * Decoding a service reads its members through one AnswerReader, and the nested ways come back to
 * this code for their kind and sign-in words, which go through wordOrOther. That helper lets an
 * answer with a word this client does not know still be read. The id rule stands apart: decoding
 * stores the id without calling isID.
 */
#include "client/keys/service_summary.h"

#include <algorithm>

#include "client/core/answer_reader.h"
#include "client/keys/internal/list_bound.h"

namespace velto {

namespace {

using keys_internal::kListBound;

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A lower-case letter followed by `min` to `max` characters that `allows` accepts.
template <typename Allows>
bool letterThen(std::string_view text, std::size_t min, std::size_t max, Allows allows) {
  if (text.empty() || !isLower(text.front())) return false;
  const auto rest = text.substr(1);
  // `min` and `max` leave out the leading letter, so bounds of 1 and 39 mean a text of 2 to 40
  // characters.
  return rest.size() >= min && rest.size() <= max && std::all_of(rest.begin(), rest.end(), allows);
}

// `other` stands in only for an unknown string. decodeStored runs first, so a value of another
// JSON kind fails there and does not become `other`.
template <typename E>
E wordOrOther(const JSONValue& value, StoredPath& path, E other) {
  const std::string word = decodeStored<std::string>(value, path);
  return fromRawValue<E>(word).value_or(other);
}

}  // namespace

JSONValue StoredCoding<ServiceSignIn>::encode(ServiceSignIn value) {
  return JSONValue(std::string(rawValue(value)));
}

ServiceSignIn StoredCoding<ServiceSignIn>::decode(const JSONValue& value, StoredPath& path) {
  return wordOrOther(value, path, ServiceSignIn::other);
}

JSONValue StoredCoding<ServiceWayKind>::encode(ServiceWayKind value) {
  return JSONValue(std::string(rawValue(value)));
}

ServiceWayKind StoredCoding<ServiceWayKind>::decode(const JSONValue& value, StoredPath& path) {
  return wordOrOther(value, path, ServiceWayKind::other);
}

bool ServiceSummary::isID(std::string_view text) {
  // A miss here must not return false, because the plain rule below also takes ids that begin with
  // "org-". "org-a_b" passes only here because of its underscore, while "org-1a" fails here on the
  // digit and passes below.
  if (text.starts_with("org-")) {
    const bool connector = letterThen(text.substr(4), 0, 39, [](char c) {
      return isLower(c) || isDigit(c) || c == '_' || c == '-';
    });
    if (connector) return true;
  }
  return letterThen(text, 1, 39, [](char c) { return isLower(c) || isDigit(c) || c == '-'; });
}

std::optional<ServiceWaySummary> ServiceSummary::recommended() const {
  const auto found =
      std::find_if(ways.begin(), ways.end(), [](const auto& way) { return way.recommended; });
  if (found == ways.end()) return std::nullopt;
  return *found;
}

ServiceSummary StoredCoding<ServiceSummary>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  ServiceSummary service;
  service.id = in.required<std::string>("id");
  service.title = in.required<std::string>("title");
  service.publisher = in.required<std::string>("publisher");
  service.category = in.optional<std::string>("category");
  service.categoryTitle = in.required<std::string>("categoryTitle");
  service.summary = in.required<std::string>("summary");
  service.popular = in.required<bool>("popular");
  service.mark = in.required<ServiceMark>("mark");
  service.ways = in.list<ServiceWaySummary>("ways", kListBound);
  service.held = in.required<std::int64_t>("held");
  service.accounts = in.optionalList<std::string>("accounts", kListBound);
  service.openUrl = in.optional<std::string>("openUrl");
  service.org = in.optional<ServiceSummary::OrgFacts>("org");
  service.removable = in.optional<bool>("removable");
  return service;
}

}  // namespace velto
