// The operations of SyncAPI.
#include <algorithm>
#include <utility>
#include <vector>

#include "client/core/answer_reading.h"
#include "client/core/json_value.h"
#include "client/core/text_scanner.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/waiting/sync_api.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kMinClient = 8;
constexpr std::size_t kMaxClient = 64;
constexpr int kNotFound = 404;

// Explicit ASCII ranges keep the test independent of the locale and refuse accented letters.
bool isClientByte(char byte) {
  return text::isASCIIDigit(byte) || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z') || byte == '_' || byte == '-';
}

// The texts in ascending order (a set's own), joined with ",".
std::string joined(const std::set<std::string>& texts) {
  // The set is already sorted, so equal sets give equal text: "space" and "card" become
  // "card,space". An empty set gives an empty string.
  std::string out;
  for (const std::string& text : texts) {
    if (!out.empty()) out += ",";
    out += text;
  }
  return out;
}

}  // namespace

// The end test makes the pattern cover the whole text: "abcdefgh!" starts with a long enough run
// but fails at the "!".
bool SyncAPI::isClient(std::string_view client) {
  text::Scanner scan(client);
  return scan.asciiRun(isClientByte, kMinClient, kMaxClient) && scan.atEnd();
}

SyncAnswer SyncAPI::pull(const SyncPullRequest& request) const {
  const auto& models = request.models;
  const auto& client = request.client;
  const auto& cookie = request.cookie;
  const auto& account = request.account;
  const auto& memoryScopes = request.memoryScopes;
  const auto& tz = request.tz;
  // The emptiness test is needed because all_of is true for an empty set.
  VELTO_REQUIRE(!models.empty() &&
                    std::all_of(models.begin(), models.end(),
                                [](const std::string& model) {
                                  return SyncAnswer::isModel(model);
                                }) &&
                    isClient(client),
                "models this app keeps, and its client id");
  // No scopes is valid and leaves "memoryScopes" out of the query. The count is tested first, so
  // an oversized set is refused without scanning its entries.
  VELTO_REQUIRE(memoryScopes.size() <= SyncAnswer::maxMemoryScopes &&
                    std::all_of(memoryScopes.begin(), memoryScopes.end(),
                                [](const std::string& scope) {
                                  return SyncAnswer::isMemoryScope(scope);
                                }),
                "bounded valid memory_map scopes");
  VELTO_REQUIRE(!tz || reading::hasCharacters(*tz, 1, maxTimeZone), "a bounded timezone");

  std::vector<URLQueryItem> query{{"models", joined(models)}, {"client", client}};
  // An empty cookie is treated as no cookie, so both send the same query.
  if (cookie && !cookie->empty()) query.push_back({"cookie", *cookie});
  if (!memoryScopes.empty()) query.push_back({"memoryScopes", joined(memoryScopes)});
  if (tz && !tz->empty()) query.push_back({"tz", *tz});
  ToolClient::Headers headers;
  if (account) headers.emplace_back(accountHeader, *account);

  // Declared outside the try so that either route can fill it. Reading happens after the try, so
  // an answer that SyncAnswer::of can't read never leads to the second route.
  JSONValue answer;
  try {
    answer = tools.ownerGet<JSONValue>(route, query, headers);
  } catch (const VeltoError& error) {
    // With "card" and "memory_map" asked for, a 404 is passed on; with "card" alone it leads to
    // the fallback. The bare throw keeps the original error, and a failure of the fallback route
    // itself leaves this method unchanged.
    if (error.status != kNotFound || models.contains(std::string(SyncAnswer::memoryMap))) throw;
    answer = tools.ownerGet<JSONValue>(fallbackRoute, query, headers);
  }
  return SyncAnswer::of(answer);
}

}  // namespace velto
