// ToolClient: the generic tool call of the Core server. POSTs a JSON object to
// "/agent/api/v1/<tool>" with the bearer token and the org headers, renews the token once
// after a 401, maps a refused answer to VeltoError and decodes a 2xx answer into the
// caller's type. Every area API holds one.
//
// Not the HTTP sender (VeltoHTTP stamps, sends and maps transport failures) and not a
// reader of server data (areas read answers leniently from JSONValue themselves).
//
// This header is what an area's header needs to hold a client, and stays light: the values
// the client shares with its copies live in its source, and the templates that encode,
// send and decode (call, send, ownerGet, ownerPost, callData, encodeToolInput) are defined
// in client/core/tool_calls.h, which every source that calls them includes. A client is
// made from a ToolClientOptions (client/core/tool_client_options.h).
#ifndef VELTO_CLIENT_CORE_TOOL_CLIENT_H_
#define VELTO_CLIENT_CORE_TOOL_CLIENT_H_

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/http_request.h"
#include "client/core/json_value.h"
#include "client/core/tool.h"
#include "client/core/velto_server.h"

namespace velto {

class ActiveOrg;
class VeltoHTTP;
struct HTTPAnswer;
struct ToolClientOptions;

// A client of one Core server's tools.
//
//   ToolClient tools({.server = server, .tokens = tokens, .http = VeltoHTTP(options),
//                     .scope = activeOrg});
//   auto agents = tools.call<AgentList>("velto_agent_list", AgentListInput{.limit = 50}, 30);
//   JSONValue raw = tools.call<JSONValue>("velto_directory");   // input {}, 30 seconds
//
// A value, cheap to copy: copies share the server, the token provider, the HTTP sender (its
// connections) and the ActiveOrg, kept once behind a count (a copy or a move is one atomic
// step and the org's text); a moved-from client still works. Thread safety: call() may run
// on many threads at once on one client or its copies; it keeps no state between calls.
class ToolClient {
 public:
  // How `exchange` treats one road to the server.
  struct ExchangeOptions {
    // Set the journey's directory phase to transport before each send and clear it after a
    // first 401 (the directory tool).
    bool directoryPhase = false;
    // Report "a token to call with" before each send when the token is empty (the request
    // still goes).
    bool checkToken = false;
    // What an answer that cannot be read names (the tool); empty names the request's path.
    std::string_view answerTo{};
  };

  // Builds the request of one send with `token`; called again for the resend after a
  // renewal.
  using RequestBuilder = std::function<HTTPRequest(const std::string& token)>;

  // Stores the five fields of `options` unchanged. Preconditions, reported only
  // (checkScope() checks them again before every call): "an org is named by its id"
  // (`org` none or 1 to 64 characters) and "the scope kept for this server" (`scope` null,
  // or made for this server's origin). `tokens` must not be null.
  explicit ToolClient(ToolClientOptions options);
  ToolClient(const ToolClient& other);
  ToolClient(ToolClient&& other) noexcept;
  ToolClient& operator=(const ToolClient& other);
  ToolClient& operator=(ToolClient&& other) noexcept;
  ~ToolClient();

  // The Core server every route URL is built on.
  [[nodiscard]] const VeltoServer& server() const& noexcept;
  const VeltoServer& server() const&& = delete;  // would dangle
  // The HTTP sender every request goes through; for the few plain reads of the server's
  // origin that carry no token (client/core/velto_http.h).
  [[nodiscard]] const VeltoHTTP& http() const& noexcept;
  const VeltoHTTP& http() const&& = delete;  // would dangle
  // The org scope whose choice is sent as "X-Velto-Default-Org", or null. Shared by the
  // copies of this client and alive while one of them is (VeltoAPI::orgScope() hands out
  // the owning pointer).
  [[nodiscard]] ActiveOrg* scope() const noexcept;

  // A copy whose calls act in `org`: same server, token provider and sender, `org` set and
  // no scope. A text that is not an org id breaks "an org by its id" (reported; the copy
  // is made all the same, and checkScope() still checks its length).
  [[nodiscard]] ToolClient inOrg(std::string_view org) const;

  // Checks the org rules of the initializer again. Throws `UnexpectedFailure`, after the
  // violation is reported, when `org` is set and not 1 to 64 characters, or the scope was
  // made for another server. Every road to the server runs it before encoding or sending.
  void checkScope() const;

  // Sets "X-Velto-Org" to `org` when set, and "X-Velto-Default-Org" to the scope's current
  // choice, read at this moment, when there is a scope with a choice. Replaces values the
  // request held under those names.
  void stampOrg(HTTPRequest& request) const;

  // Calls `tool` with `input` and returns the answer decoded as `Answer` (a JSONValue, or
  // any type with a stored form, read with the exact field names).
  // Before anything is sent, throws `UnexpectedFailure` (reported) unless 0 < `timeout` <=
  // 120 seconds ("a timeout of up to two minutes") or when checkScope() fails, and the
  // failures of encodeToolInput. Then throws whatever the token provider throws, the
  // transport failures of VeltoHTTP::send (a redirect to another origin among them), the
  // VeltoError made from a refused answer (a 401 after one renewal is unauthorized
  // "Your session ended. Sign in again."), and VeltoError unreadable naming the tool for a
  // 2xx answer that does not decode. Runs in the task's journey context, or a new one.
  template <typename Answer, typename Input>
  [[nodiscard]] Answer call(const Tool& tool, const Input& input, double timeout) const;

  // call(tool, NoInput(), 30): the input "{}" and a timeout of 30 seconds.
  template <typename Answer>
  [[nodiscard]] Answer call(const Tool& tool) const;

  // The inner request of a call, in the journey context the caller made sure of: sends
  // `body` to `tool` (renewing the token once after a first 401) and decodes the answer.
  // Throws as call() does after its checks.
  template <typename Answer>
  [[nodiscard]] Answer send(const Tool& tool, const std::string& body, double timeout) const;

  // Calls `tool` with `input` as call() does and returns what `read` makes of the 2xx
  // answer's body (a const AnswerBody&, as StoredForm::decodeAnswerBody takes it). Throws
  // as call() does; a DecodingError thrown by `read`, or a none it answers, becomes VeltoError
  // unreadable naming the tool, and anything else it throws passes through.
  template <typename Read, typename Input>
  [[nodiscard]] auto callReading(const Tool& tool, const Input& input, double timeout,
                                 Read&& read) const;

  // The inner request of callReading, as send() is call()'s.
  template <typename Read>
  [[nodiscard]] auto sendReading(const Tool& tool, const std::string& body, double timeout,
                                 Read&& read) const;

  // The 2xx answer of `tool` for `body`, undecoded; throws as send() does, but for decoding.
  [[nodiscard]] HTTPAnswer sendTool(const Tool& tool, const std::string& body,
                                    double timeout) const;

  // The road every request of this client takes, shared by tool calls and owner routes:
  // asks the token provider once; then, for up to two sends, builds the request with the
  // token, refuses it before sending when a header name or value holds CR, LF or NUL
  // (`UnexpectedFailure`, reported as "a header holds no line break or NUL"), marks the
  // task's RequestDeparture, and sends it following same-origin redirects only, with no size
  // bound. A first 401 renews the token with the refused one and sends again
  // (CallFailure::authorized). Returns a 2xx answer; any other throws CallFailure::ofAnswer
  // of it (a 3xx nobody followed: the unreadable failure naming `options.answerTo`, or the
  // request's path when that is empty). Failures of the provider and of the sender pass
  // through unchanged.
  [[nodiscard]] HTTPAnswer exchange(const RequestBuilder& build,
                                    const ExchangeOptions& options) const;

  // Throws `UnexpectedFailure`, reported as "a timeout of up to two minutes", unless
  // 0 < timeout <= 120 (NaN fails).
  static void checkTimeout(double timeout);

  // ---- Owner routes under /api/v1/ and /api/v2/, and the raw tool call. Defined in
  // client/core/owner_routes.cpp. They share call()'s token, org headers, departure mark,
  // single renewal and failure mapping (exchange), in the task's journey context or a new
  // one. Before anything is sent, a path that is not an owner route ("/" first, its first
  // two non-empty pieces "api" then "v1" or "v2", no "?") throws `UnexpectedFailure`
  // reported as "an Owner API route", and so does a failed checkScope().

  // The methods of an owner write, compared exactly (upper case).
  static constexpr std::array<std::string_view, 3> ownerWriteMethods{"POST", "PUT", "DELETE"};
  // The largest limit of callData.
  static constexpr std::int64_t dataLimit = 16'000'000;

  // Extra request headers, by name.
  using Headers = std::vector<std::pair<std::string, std::string>>;

  // GETs the owner route `path` with `query` (30 s) and returns the answer decoded as
  // `Answer` with the exact field names. Each of `headers` is set last and replaces a header
  // of the same name (Accept among them). Throws unreadable naming the path for a 2xx body
  // that does not decode, and as exchange() does.
  template <typename Answer>
  [[nodiscard]] Answer ownerGet(std::string_view path, const std::vector<URLQueryItem>& query = {},
                                const Headers& headers = {}) const;

  // POSTs `body` as JSON with sorted keys to the owner route `path` (30 s) and decodes the
  // answer as ownerGet does. `journey`, when given, is sent unchanged as
  // "X-Velto-Journey-Id" and must be a UUID in any case ("an opaque timing journey id",
  // `UnexpectedFailure` before sending). A body that cannot be written throws invalid_input
  // "This app couldn't write the request to <path>.".
  template <typename Answer>
  [[nodiscard]] Answer ownerPost(std::string_view path, const JSONValue::Object& body,
                                 std::optional<std::string_view> journey = std::nullopt) const;

  // Sends `method` (one of ownerWriteMethods, else `UnexpectedFailure` reported as "an Owner
  // API write, not <method>") to the owner route `path` (60 s) with `body` sent as
  // `contentType`, and returns the 2xx answer undecoded. A body and a content type come
  // together or not at all ("a body comes with its content type"). Throws as exchange().
  [[nodiscard]] HTTPAnswer ownerWrite(std::string_view method, std::string_view path,
                                      const std::optional<std::string>& body = std::nullopt,
                                      const std::optional<std::string>& contentType =
                                          std::nullopt) const;

  // Calls `tool` with `input` as call() does and returns the 2xx answer's bytes unchanged.
  // Before sending, throws `UnexpectedFailure` unless 0 < `timeout` <= 120 and 1 <= `limit`
  // <= dataLimit ("a bounded answer"), and the failures of checkScope() and encodeToolInput.
  // A whole answer longer than `limit` bytes throws unreadable naming the tool.
  template <typename Input>
  [[nodiscard]] std::string callData(const Tool& tool, const Input& input, std::int64_t limit,
                                     double timeout) const;

  // The 2xx answer of ownerGet, undecoded; throws as ownerGet does, but for decoding.
  [[nodiscard]] HTTPAnswer ownerGetAnswer(std::string_view path,
                                          const std::vector<URLQueryItem>& query,
                                          const Headers& headers) const;
  // The 2xx answer of ownerPost, undecoded; throws as ownerPost does, but for decoding.
  [[nodiscard]] HTTPAnswer ownerPostAnswer(std::string_view path, const JSONValue::Object& body,
                                           std::optional<std::string_view> journey) const;
  // Throws `UnexpectedFailure`, reported as "a bounded answer", unless 1 <= limit <= dataLimit.
  static void checkDataLimit(std::int64_t limit);
  // The inner request of callData for the encoded `body`; throws as callData does after its
  // checks.
  [[nodiscard]] std::string sendData(const Tool& tool, const std::string& body, std::int64_t limit,
                                     double timeout) const;

  // The org every call acts in, or none.
  [[nodiscard]] const std::optional<std::string>& org() const& noexcept { return org_; }
  const std::optional<std::string>& org() const&& = delete;  // would dangle

  // The most bytes a tool's answer may hold (AnswerBound::defaultBytes unless set). A longer
  // answer fails the call as unreadable naming the tool, and no more of it is read.
  [[nodiscard]] std::int64_t answerBound() const noexcept { return answerBound_; }
  // Sets answerBound() for this client and the copies made from it afterwards. A bound below
  // 1 breaks "a bounded answer has a positive limit" (reported) and leaves it as it was.
  void setAnswerBound(std::int64_t bytes);

 private:
  // The server, the token provider, the sender and the scope, with the count of the clients
  // that share them (tool_client.cpp). Never null.
  struct Shared;

  ToolClient(Shared* shared, std::optional<std::string> org, std::int64_t answerBound) noexcept;

  Shared* shared_;
  std::optional<std::string> org_;
  std::int64_t answerBound_ = AnswerBound::defaultBytes;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_TOOL_CLIENT_H_
