// The operations of SameDomainAPI on the owner routes under /api/v1/same-domain.
#include "client/people/same_domain_api.h"

#include <functional>
#include <string>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/server_refusal.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/url_encoding.h"
#include "client/core/velto_api.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr std::string_view kSection = "/api/v1/same-domain";
constexpr std::string_view kPeople = "/api/v1/same-domain/people";
constexpr std::string_view kMe = "/api/v1/same-domain/me";
constexpr std::string_view kConfirm = "/api/v1/same-domain/me/confirm";

// These name a route in failures and reports and are not used as paths. The one for write() leaves
// out the handle and the rest of the real path, so an error does not carry whom the person wrote
// to.
constexpr std::string_view kWriteName = "POST /api/v1/same-domain/people";
constexpr std::string_view kFindableName = "POST /api/v1/same-domain/me";
constexpr std::string_view kConfirmName = "POST /api/v1/same-domain/me/confirm";

constexpr std::size_t kLongestHandle = 240;
constexpr std::size_t kLongestText = 10'000;
constexpr std::size_t kKeyLength = 40;
// Pages count from 0, so this bound allows 1000 of them.
constexpr std::int64_t kLastPage = 999;

// The route of one person: the handle as one percent-encoded segment. A handle that breaks
// the rule never reaches a path: it is reported and the operation stops.
std::string personPath(std::string_view handle) {
  // person() and write() both build their paths here, so neither can skip the check. The rule
  // shuts out "/", "." and "?", which could otherwise change which route is meant.
  if (!VELTO_PRE(SameDomainAPI::isHandle(handle), "a handle the list gave")) {
    throw UnexpectedFailure();
  }
  return std::string(kPeople) + "/" + percentEncodePathSegment(handle);
}

// The answer of a GET, or none for the failures that mean "nothing to show".
std::optional<JSONValue> readRoute(const ToolClient& tools, std::string_view path,
                                   const std::vector<URLQueryItem>& query = {}) {
  try {
    return tools.ownerGet<JSONValue>(path, query);
  } catch (const VeltoError& error) {
    // Only these two codes become an empty result. The bare throw below passes every other
    // VeltoError on as the same exception object, so a lost session or a transport failure is not
    // mistaken for an empty section.
    if (error.code == VeltoError::Code::notFound || error.code == VeltoError::Code::needsPerson) {
      return std::nullopt;
    }
    throw;
  }
}

}  // namespace

bool SameDomainAPI::isHandle(std::string_view handle) {
  // The length is counted in characters, not bytes, so 240 letters of a script that takes several
  // bytes each still fit. The minimum of 1 refuses the empty handle, which the loop alone would
  // accept.
  if (!reading::hasCharacters(handle, 1, kLongestHandle)) return false;
  for (const char32_t scalar : text::Scalars(handle)) {
    // Marks are allowed because an accented letter may arrive as a letter followed by a combining
    // mark: "e" and U+0301 are two scalars, and both must pass.
    if (!(text::isLetter(scalar) || text::isMark(scalar) || text::isNumber(scalar) ||
          scalar == U'-' || scalar == U'_')) {
      return false;
    }
  }
  return true;
}

std::optional<SameDomainSection> SameDomainAPI::section() const {
  const auto answer = readRoute(tools, kSection);
  return answer ? SameDomainSection::read(*answer) : std::nullopt;
}

std::optional<SameDomainList> SameDomainAPI::everyone(std::int64_t page) const {
  if (!VELTO_PRE(page >= 0 && page <= kLastPage, "a page the list has")) {
    throw UnexpectedFailure();
  }
  std::vector<URLQueryItem> query;
  // The first page goes out without a query, so everyone(0) requests the bare route and
  // everyone(1) adds page=1.
  if (page >= 1) query.push_back({"page", std::to_string(page)});
  const auto answer = readRoute(tools, kPeople, query);
  return answer ? SameDomainList::read(*answer) : std::nullopt;
}

std::optional<SameDomainTarget> SameDomainAPI::person(std::string_view handle) const {
  // The path is built before readRoute is entered, so a broken handle throws outside its try
  // block. An empty result can mean either an unknown handle or an answer that does not read.
  const auto answer = readRoute(tools, personPath(handle));
  return answer ? SameDomainTarget::read(*answer) : std::nullopt;
}

std::optional<SameDomainStanding> SameDomainAPI::standing() const {
  const auto answer = readRoute(tools, kMe);
  return answer ? SameDomainStanding::read(*answer) : std::nullopt;
}

std::optional<std::string> SameDomainAPI::write(std::string_view handle, const std::string& text,
                                                const std::string& key) const {
  // Building the path first makes the handle the first thing checked, ahead of the text and the
  // key.
  const std::string path = personPath(handle) + "/messages";
  // Trimming serves only the test for emptiness; the limit counts the text as it will be sent.
  // 9,999 letters with two spaces around them make 10,001 characters and are refused.
  if (!VELTO_PRE(!text::trimmed(text).empty() && text::characterCount(text) <= kLongestText,
                 "words")) {
    throw UnexpectedFailure();
  }
  if (!VELTO_PRE(key.starts_with("app:") && key.size() == kKeyLength,
                 "the app's key for this send")) {
    throw UnexpectedFailure();
  }
  const JSONValue::Object body{{"text", JSONValue(text)}, {"key", JSONValue(key)}};
  JSONValue answer;
  try {
    answer = tools.ownerPost<JSONValue>(path, body);
  } catch (const VeltoError& error) {
    // Unlike the reads, this turns only notFound into no result; needsPerson reaches the caller as
    // an error, so a message that could not be sent is not passed over silently.
    if (error.code == VeltoError::Code::notFound) return std::nullopt;
    throw;
  }
  auto conversation = JSONValue::readText(answer["conversation"]["conversationId"]);
  // The server has already answered the POST with success here, so the caller must not take this
  // failure as proof that nothing was sent.
  if (!conversation) throw VeltoError::unreadable(kWriteName);
  return conversation;
}

SameDomainStanding SameDomainAPI::setFindable(bool on) const {
  const auto answer =
      tools.ownerPost<JSONValue>(kMe, JSONValue::Object{{"findable", JSONValue(on)}});
  auto standing = SameDomainStanding::read(answer);
  if (!standing) throw VeltoError::unreadable(kFindableName);
  // The server has acted: what it says the standing is now is what the host shows.
  if (standing->findable != on) reading::reportBrokenRule(kFindableName, "findable", "as they asked");
  return std::move(*standing);
}

std::string SameDomainAPI::confirmEmail() const {
  const auto answer = tools.ownerPost<JSONValue>(kConfirm, JSONValue::Object{});
  auto words = JSONValue::readText(answer["words"]);
  if (!words) throw VeltoError::unreadable(kConfirmName);
  return std::move(*words);
}

// The API root's getter of this area, defined here so that the root includes no area.
SameDomainAPI VeltoAPI::sameDomain() const { return {tools}; }

}  // namespace velto
