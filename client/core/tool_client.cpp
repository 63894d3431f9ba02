#include "client/core/tool_client.h"

#include <array>
#include <atomic>
#include <cstring>
#include <string_view>
#include <utility>

#include "client/core/active_org.h"
#include "client/core/call_failure.h"
#include "client/core/directory_timeout_phase.h"
#include "client/core/journey_context.h"
#include "client/core/json_writer.h"
#include "client/core/request_departure.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_http.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kDirectoryTool = "velto_directory";

bool orgNamedByID(const std::optional<std::string>& org) {
  if (!org) return true;
  const std::size_t count = text::characterCount(*org);
  return count >= 1 && count <= 64;
}

bool scopeKeptFor(const std::shared_ptr<ActiveOrg>& scope, const VeltoServer& server) {
  return !scope || scope->origin() == server.origin();
}

constexpr std::string_view kToolRoute = "/agent/api/v1/";

// The URL every tool's route on `server` starts with, ended by "/" (what server.url makes of
// the route's path); empty when `server` is no origin, so that each call reports it.
std::string toolRouteOf(const VeltoServer& server) {
  return VeltoServer::isOrigin(server.origin()) ? server.url(kToolRoute) : std::string();
}

// The URL of `tool`'s route on `server`, whose routes start with `route` (toolRouteOf). A
// name that follows the tool-name rule needs no encoding and makes no dot segment, so it is
// put after `route` as it stands; any other goes through server.url, which encodes it and
// reports what is wrong.
std::string toolURL(const VeltoServer& server, const std::string& route, const Tool& tool) {
  const std::string_view name = tool.rawValue;
  if (!route.empty() && Tool::isName(name)) {
    std::string url;
    url.reserve(route.size() + name.size());
    url.append(route).append(name);
    return url;
  }
  std::array<char, 128> path;
  if (name.size() > path.size() - kToolRoute.size()) {
    return server.url(std::string(kToolRoute).append(name));
  }
  std::memcpy(path.data(), kToolRoute.data(), kToolRoute.size());
  std::memcpy(path.data() + kToolRoute.size(), name.data(), name.size());
  return server.url(std::string_view(path.data(), kToolRoute.size() + name.size()));
}

}  // namespace

namespace tool_client_internal {

std::string writeToolInput(const JSONValue& input, const Tool& tool) {
  std::string body;
  try {
    body = JSONWriter::write(input);
  } catch (const EncodingError&) {
    failWritingToolInput(tool);
  }
  return checkedToolInput(std::move(body), tool);
}

void failWritingToolInput(const Tool& tool) {
  throw VeltoError::invalidInput("This app couldn't write the request for " + tool.rawValue + ".");
}

std::string checkedToolInput(std::string body, const Tool& tool) {
  if (body.empty() || body.front() != '{') {
    throw VeltoError::invalidInput("A tool's input is a JSON object, and " + tool.rawValue +
                                   "'s was not.");
  }
  return body;
}

}  // namespace tool_client_internal

struct ToolClient::Shared {
  VeltoServer server;
  std::shared_ptr<AccessTokenProvider> tokens;
  VeltoHTTP http;
  std::shared_ptr<ActiveOrg> scope;
  // toolRouteOf(server), made once.
  std::string toolRoute = toolRouteOf(server);
  // The clients holding this; the last one to go deletes it.
  std::atomic<std::size_t> references{1};

  void retain() noexcept { references.fetch_add(1, std::memory_order_relaxed); }
  void release() noexcept {
    if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
};

ToolClient::ToolClient(ToolClientOptions options)
    : ToolClient(new Shared{.server = std::move(options.server),
                            .tokens = std::move(options.tokens),
                            .http = std::move(options.http),
                            .scope = std::move(options.scope)},
                 std::move(options.org), AnswerBound::defaultBytes) {
  VELTO_PRE(orgNamedByID(org_), "an org is named by its id");
  VELTO_PRE(scopeKeptFor(shared_->scope, shared_->server), "the scope kept for this server");
}

ToolClient::ToolClient(Shared* shared, std::optional<std::string> org,
                       std::int64_t answerBound) noexcept
    : shared_(shared), org_(std::move(org)), answerBound_(answerBound) {}

// A copy shares the values: one step of their count, and a copy of the org's text.
ToolClient::ToolClient(const ToolClient& other)
    : shared_(other.shared_), org_(other.org_), answerBound_(other.answerBound_) {
  shared_->retain();
}

// A move is a copy of the shared values, so a moved-from client still works.
ToolClient::ToolClient(ToolClient&& other) noexcept
    : shared_(other.shared_), org_(std::move(other.org_)), answerBound_(other.answerBound_) {
  shared_->retain();
}

ToolClient& ToolClient::operator=(const ToolClient& other) {
  if (this != &other) {
    org_ = other.org_;
    other.shared_->retain();
    std::exchange(shared_, other.shared_)->release();
    answerBound_ = other.answerBound_;
  }
  return *this;
}

ToolClient& ToolClient::operator=(ToolClient&& other) noexcept {
  if (this != &other) {
    org_ = std::move(other.org_);
    other.shared_->retain();
    std::exchange(shared_, other.shared_)->release();
    answerBound_ = other.answerBound_;
  }
  return *this;
}

ToolClient::~ToolClient() { shared_->release(); }

const VeltoServer& ToolClient::server() const& noexcept { return shared_->server; }

const VeltoHTTP& ToolClient::http() const& noexcept { return shared_->http; }

ActiveOrg* ToolClient::scope() const noexcept { return shared_->scope.get(); }

ToolClient ToolClient::inOrg(std::string_view org) const {
  VELTO_PRE(ActiveOrg::orgID(org).has_value(), "an org by its id");
  ToolClient copy(new Shared{.server = shared_->server,
                             .tokens = shared_->tokens,
                             .http = shared_->http,
                             .scope = nullptr,
                             .toolRoute = shared_->toolRoute},
                  std::string(org), answerBound_);
  VELTO_POST(copy.org_ == std::optional<std::string>(org), "in that org");
  return copy;
}

void ToolClient::checkScope() const {
  const bool org = VELTO_PRE(orgNamedByID(org_), "an org is named by its id");
  const bool scope =
      VELTO_PRE(scopeKeptFor(shared_->scope, shared_->server), "the scope kept for this server");
  if (!org || !scope) throw UnexpectedFailure();
}

void ToolClient::stampOrg(HTTPRequest& request) const {
  if (org_) request.setHeader("X-Velto-Org", *org_);
  if (shared_->scope) {
    if (const auto chosen = shared_->scope->scope()) {
      request.setHeader("X-Velto-Default-Org", *chosen);
    }
  }
}

void ToolClient::checkTimeout(double timeout) {
  if (!VELTO_PRE(timeout > 0 && timeout <= 120, "a timeout of up to two minutes")) {
    throw UnexpectedFailure();
  }
}

HTTPAnswer ToolClient::sendTool(const Tool& tool, const std::string& body, double timeout) const {
  // What the builder needs, held in one place so the builder is a single reference, which
  // std::function keeps without allocating. The URL moves into the first request; the resend
  // after a renewal makes it again, to the same text.
  struct {
    const ToolClient& client;
    const Tool& tool;
    const std::string& body;
    double timeout;
    std::string url;
    bool urlTaken = false;
  } call{*this, tool, body, timeout, toolURL(shared_->server, shared_->toolRoute, tool)};
  return exchange(
      [&call](const std::string& token) {
        const Shared& shared = *call.client.shared_;
        HTTPRequest request = VeltoHTTP::request(
            call.urlTaken ? toolURL(shared.server, shared.toolRoute, call.tool)
                          : std::move(call.url),
            "POST", call.timeout);
        call.urlTaken = true;
        // A new request holds no header yet: each is added, not looked up first.
        request.headers.emplace_back("Accept", "application/json");
        request.body = call.body;
        request.headers.emplace_back("Content-Type", "application/json");
        std::string authorization;
        authorization.reserve(7 + token.size());
        authorization.append("Bearer ").append(token);
        request.headers.emplace_back("Authorization", std::move(authorization));
        call.client.stampOrg(request);
        request.answerBound = AnswerBound{call.client.answerBound_, call.tool.rawValue};
        return request;
      },
      ExchangeOptions{.directoryPhase = tool.rawValue == kDirectoryTool,
                      .checkToken = true,
                      .answerTo = tool.rawValue});
}

void ToolClient::setAnswerBound(std::int64_t bytes) {
  if (VELTO_PRE(bytes >= 1, "a bounded answer has a positive limit")) answerBound_ = bytes;
}

HTTPAnswer ToolClient::exchange(const RequestBuilder& build, const ExchangeOptions& options) const {
  return CallFailure::authorized(
      *shared_->tokens, CallFailure::RefusedToken::renewOnce,
      [&](const std::string& token, bool renewable) -> std::optional<HTTPAnswer> {
        const auto context = options.directoryPhase ? JourneyContext::current() : std::nullopt;
        if (context) context->setDirectoryPhase(DirectoryTimeoutPhase::transport);
        if (options.checkToken) VELTO_PRE(!token.empty(), "a token to call with");
        const HTTPRequest request = build(token);
        // Checked here as well as in the sender, so a refused request never counts as departed.
        if (!VELTO_PRE(hasCleanHeaderLines(request), "a header holds no line break or NUL")) {
          throw UnexpectedFailure();
        }
        RequestDeparture::markCurrentLeft();
        HTTPAnswer answer = shared_->http.send(request, /*allowRedirects=*/true);
        if (CallFailure::asksRenewal(answer.status, renewable)) {
          if (context) context->setDirectoryPhase(std::nullopt);
          return std::nullopt;
        }
        return CallFailure::succeeded(
            std::move(answer), options.answerTo.empty() ? urlPath(request.url) : options.answerTo);
      });
}

}  // namespace velto
