// The owner routes of the tool client (plain routes under /api/v1/ and /api/v2/) and its
// raw tool call. They ride on ToolClient::exchange, so tokens, org headers, the departure
// mark, the single renewal and the failure mapping are those of every tool call.
#include <algorithm>
#include <string>
#include <utility>

#include "client/core/id_checks.h"
#include "client/core/journey_attempt_scope.h"
#include "client/core/json_writer.h"
#include "client/core/tool_calls.h"
#include "client/core/tool_client.h"
#include "client/core/velto_http.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

// Owner GETs and POSTs wait 30 seconds, owner writes 60.
constexpr double kOwnerReadTimeout = 30;
constexpr double kOwnerWriteTimeout = 60;

// Whether `path` names an owner route: it starts with "/", holds no "?", and its first two
// pieces, split at "/" with empty pieces dropped, are "api" then "v1" or "v2".
bool isOwnerRoute(std::string_view path) {
  if (!path.starts_with('/') || path.find('?') != std::string_view::npos) return false;
  std::string_view pieces[2];
  std::size_t found = 0;
  std::size_t start = 0;
  while (found < 2 && start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) pieces[found++] = path.substr(start, end - start);
    start = end + 1;
  }
  return found == 2 && pieces[0] == "api" && (pieces[1] == "v1" || pieces[1] == "v2");
}

void checkOwnerRoute(std::string_view path) {
  if (!VELTO_PRE(isOwnerRoute(path), "an Owner API route")) throw UnexpectedFailure();
}

// The shared request procedure of the owner GET and POST, after their own checks.
HTTPAnswer ownerJSON(const ToolClient& tools, std::string_view method, std::string_view path,
                     const std::vector<URLQueryItem>& query, const ToolClient::Headers& headers,
                     const std::optional<std::string>& body,
                     std::optional<std::string_view> journey) {
  checkOwnerRoute(path);
  tools.checkScope();
  const std::string url = tools.server().url(path, query);
  return JourneyAttemptScope::run([&] {
    return tools.exchange(
        [&](const std::string& token) {
          HTTPRequest request = VeltoHTTP::request(url, method, kOwnerReadTimeout);
          request.setHeader("Accept", "application/json");
          if (body) {
            request.body = *body;
            request.setHeader("Content-Type", "application/json");
          }
          request.setHeader("Authorization", "Bearer " + token);
          tools.stampOrg(request);
          for (const auto& [name, value] : headers) request.setHeader(name, value);
          if (journey) request.setHeader("X-Velto-Journey-Id", *journey);
          return request;
        },
        ToolClient::ExchangeOptions{});
  });
}

}  // namespace

HTTPAnswer ToolClient::ownerGetAnswer(std::string_view path,
                                      const std::vector<URLQueryItem>& query,
                                      const Headers& headers) const {
  return ownerJSON(*this, "GET", path, query, headers, std::nullopt, std::nullopt);
}

HTTPAnswer ToolClient::ownerPostAnswer(std::string_view path, const JSONValue::Object& body,
                                       std::optional<std::string_view> journey) const {
  if (journey && !VELTO_PRE(isUUIDString(*journey), "an opaque timing journey id")) {
    throw UnexpectedFailure();
  }
  std::string bytes;
  try {
    bytes = JSONWriter::write(JSONValue(body));
  } catch (const EncodingError&) {
    throw VeltoError::invalidInput("This app couldn't write the request to " + std::string(path) +
                                   ".");
  }
  return ownerJSON(*this, "POST", path, {}, {}, bytes, journey);
}

HTTPAnswer ToolClient::ownerWrite(std::string_view method, std::string_view path,
                                  const std::optional<std::string>& body,
                                  const std::optional<std::string>& contentType) const {
  const bool writeMethod = std::ranges::find(ownerWriteMethods, method) != ownerWriteMethods.end();
  if (!VELTO_PRE(writeMethod, "an Owner API write, not " + std::string(method))) {
    throw UnexpectedFailure();
  }
  checkOwnerRoute(path);
  checkScope();
  if (!VELTO_PRE(body.has_value() == contentType.has_value(),
                 "a body comes with its content type")) {
    throw UnexpectedFailure();
  }
  const std::string url = server().url(path);
  return JourneyAttemptScope::run([&] {
    return exchange(
        [&](const std::string& token) {
          HTTPRequest request = VeltoHTTP::request(url, method, kOwnerWriteTimeout);
          request.setHeader("Accept", "application/json");
          request.setHeader("Authorization", "Bearer " + token);
          if (body) {
            request.body = *body;
            request.setHeader("Content-Type", *contentType);
          }
          stampOrg(request);
          return request;
        },
        ExchangeOptions{});
  });
}

void ToolClient::checkDataLimit(std::int64_t limit) {
  if (!VELTO_PRE(limit >= 1 && limit <= dataLimit, "a bounded answer")) throw UnexpectedFailure();
}

std::string ToolClient::sendData(const Tool& tool, const std::string& body, std::int64_t limit,
                                 double timeout) const {
  const std::string url = server().url("/agent/api/v1/" + tool.rawValue);
  HTTPAnswer answer = JourneyAttemptScope::run([&] {
    return exchange(
        [&](const std::string& token) {
          HTTPRequest request = VeltoHTTP::request(url, "POST", timeout);
          request.setHeader("Accept", "application/json");
          request.body = body;
          request.setHeader("Content-Type", "application/json");
          request.setHeader("Authorization", "Bearer " + token);
          stampOrg(request);
          return request;
        },
        ExchangeOptions{.checkToken = true});
  });
  // The whole answer has arrived by now; the limit only decides whether it is handed back.
  if (std::cmp_greater(answer.data.size(), limit)) throw VeltoError::unreadable(tool.rawValue);
  return std::string(answer.data.view());
}

}  // namespace velto
