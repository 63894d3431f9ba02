// CoreClient: the client of Core's plain HTTP routes under /api (everything that is not a
// tool call): JSON GET and POST, bounded GETs, the upload of one file original streamed
// from disk, bounded downloads, and server-sent event streams. Every call carries the
// person's bearer token, renews a refused token once and fails with a VeltoError.
//
// Not for tool calls (client/core/tool_client.h) or for readers that fetch a body of their
// own (client/core/bounded_fetch.h).
#ifndef VELTO_CLIENT_CORE_CORE_CLIENT_H_
#define VELTO_CLIENT_CORE_CORE_CLIENT_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/core/access_token_provider.h"
#include "client/core/call_failure.h"
#include "client/core/core_events_request.h"
#include "client/core/event_stream.h"
#include "client/core/http_answer.h"
#include "client/core/http_request.h"
#include "client/core/json_value.h"
#include "client/core/server_sent_event.h"
#include "client/core/stored_form.h"
#include "client/core/velto_error.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"

namespace velto {

// Whether `path` names a Core route (rule phrase "Core's routes are under /api"): it starts
// with "/", split at every "/" it gives more than two pieces, the second is exactly "api"
// and the third is not empty. So /api/x and /api/conversations/c/events are Core routes;
// /api, /api/, //api/x, /api//x, /apis/x and /API/x are not. Nothing else is looked at.
[[nodiscard]] bool isCoreRoute(std::string_view path);

// The client of Core's plain routes.
//
// A value record: copies share the token provider and the HTTP client's transport. It holds
// no mutable state; every operation may run on many threads at once. Operations block the
// calling thread; cancelling the calling task stops a transfer (CancellationError).
//
// Failures, common to every operation: `UnexpectedFailure` (after a reported rule) when a
// precondition fails, before anything is sent; what the token provider throws, unchanged;
// `CancellationError` when the calling task is cancelled; VeltoError for everything else,
// made by CallFailure (a server named by its host without the port). Every operation's
// sends, a resend after a renewal among them, share one journey context (the caller's, or
// a fresh one), so one request id.
class CoreClient {
 public:
  // The only upload bound a caller may pass; the largest download limit.
  static constexpr std::int64_t fileTransferBound = 26'214'400;
  // The most bytes read of an upload's answer, and of a download's answer outside 2xx.
  static constexpr std::int64_t transferAnswerBound = 10'000;
  // The most bytes of an event stream's error body read into its failure.
  static constexpr std::int64_t eventErrorBodyBound = 4'096;

  // A request builder: from an access token to a finished request.
  using RequestBuilder = std::function<HTTPRequest(const std::string& accessToken)>;

  // Stores the three fields. A null `tokens` makes every call fail with
  // `UnexpectedFailure` (rule "a Core client has a token source").
  CoreClient(VeltoServer server, std::shared_ptr<AccessTokenProvider> tokens, VeltoHTTP http);

  // The origin every route is resolved against.
  VeltoServer server;
  // The shared token source.
  std::shared_ptr<AccessTokenProvider> tokens;
  // The sender; its transport also carries the file transfers and the event streams.
  VeltoHTTP http;
  // The most bytes the answer of get() and post() may hold; a longer answer fails as
  // unreadable naming the path, and no more of it is read. At least 1.
  std::int64_t answerBound = AnswerBound::defaultBytes;

  // GET `path` with `query` (30 s; redirects to the same origin followed) and the answer
  // decoded as T from JSON whose snake_case keys are read as camelCase (T's stored form;
  // JSONValue itself gives the converted value). Throws the unreadable failure naming the
  // path when the body is not JSON, does not fit T or holds more than answerBound bytes; a
  // 4xx or 5xx answer (after one renewal on a 401) becomes CallFailure::ofAnswer with its
  // headers, and any other status outside 2xx the unreadable failure naming the path. The
  // 30 s are a silence limit; the whole exchange ends at VeltoHTTP::totalTimeMultiple times
  // that.
  template <typename T>
  [[nodiscard]] T get(std::string_view path, const std::vector<URLQueryItem>& query = {}) const {
    return decodeAnswerTo<T>(getAnswer(path, query), path);
  }

  // POST `body` (JSON, keys converted to snake_case and sorted; a record through its stored
  // form) to `path` (30 s) and decode the answer as get does. A body that cannot be written
  // (a non-finite number) throws invalid_input "This app couldn't write the request to
  // <path>." before anything is sent.
  template <typename T, typename Body>
  [[nodiscard]] T post(std::string_view path, const Body& body) const {
    if constexpr (std::is_same_v<Body, JSONValue>) {
      return decodeAnswerTo<T>(postAnswer(path, body), path);
    } else {
      return decodeAnswerTo<T>(postAnswer(path, encodeStored(body)), path);
    }
  }

  // GET `path` with `query` and the extra `headers` (a same-named header replaced), 15 s for
  // the whole exchange, redirects refused (a 3xx is unreadable, as get says), the body read up to
  // `maximumBytes` (more fails as unreadable naming the path). Returns the 2xx answer.
  // Precondition "a bounded route": maximumBytes > 0 and a Core route.
  [[nodiscard]] HTTPAnswer boundedGet(
      std::string_view path, const std::vector<URLQueryItem>& query,
      const std::vector<std::pair<std::string, std::string>>& headers,
      std::int64_t maximumBytes) const;

  // PUTs the regular file at `source` to `path`, streamed from disk with its exact size as
  // Content-Length (0 allowed), as application/octet-stream; no redirect is followed; 320 s
  // of silence at most, and 320 s plus a second per 32 KiB of the file and its answer's
  // bound in all. Preconditions "one exact original upload" (path under
  // "/api/conversations/", ending "/bytes", without ".."; `source` absolute) and "launch
  // transfer bound" (maximumBytes == fileTransferBound). Throws invalid_input "This file's
  // original isn't on this device. Remove it and attach it again." when the file cannot be
  // examined or opened, and "The saved original is unavailable or exceeds 25 MiB." when it
  // is not a regular file or is larger than the bound; the unreadable failure naming "file
  // upload" for an answer that is not HTTP, holds more than 10,000 bytes or has a status
  // neither 2xx nor 4xx/5xx (a redirect); CallFailure::ofAnswer of the status and body (no
  // headers) for 4xx and 5xx.
  void uploadFile(std::string_view path, const std::filesystem::path& source,
                  std::int64_t maximumBytes) const;

  // The bytes of the file original at `path` (precondition "one exact file download": under
  // "/api/conversations/", ending "/bytes", without ".."), at most fileTransferBound.
  [[nodiscard]] std::string fileBytes(std::string_view path) const;

  // GETs `path` with `query` and returns the 2xx body, read as it arrives and at most
  // `limit` bytes (precondition "a bounded authenticated download": 1 <= limit <=
  // fileTransferBound and a Core route). No redirect is followed; 320 s of silence at most,
  // and 320 s plus a second per 32 KiB of the limit in all.
  // Throws unreadable "The file response exceeded its limit." at the first byte past the
  // bound (the limit, or 10,000 for 4xx and 5xx); CallFailure::ofAnswer of the status and
  // body (no headers) for 4xx and 5xx; the unreadable failure naming "file download" when the answer
  // is not HTTP or its status is neither 2xx nor 4xx/5xx (a redirect).
  [[nodiscard]] std::string boundedDownload(std::string_view path,
                                            const std::vector<URLQueryItem>& query,
                                            std::int64_t limit) const;

  // As boundedDownload, handing the 2xx body to `onBytes` piece by piece as it arrives
  // instead of holding it: no piece goes past the limit (the failure comes first), and what
  // `onBytes` throws stops the transfer and is rethrown. Pieces of a first 401 answer that
  // is renewed, or of a 4xx/5xx answer, never reach it.
  void streamedDownload(std::string_view path, const std::vector<URLQueryItem>& query,
                        std::int64_t limit,
                        const std::function<void(std::string_view)>& onBytes) const;

  // Opens the server-sent event stream at `path` and returns at once; a reader task of the
  // stream's own (seeing the caller's journey context) reads it. Sends Accept
  // text/event-stream and Last-Event-ID when `lastEventID` is given; 120 s of silence at
  // most, no total deadline. `onOpen` (any thread) runs once: on the line ": connected", or
  // on the first event delivered. With `renewOnAuth`, an "auth" event renews the token and
  // ends the stream normally (not delivered). A first 401 renews the token once and opens the
  // stream again, unless `onRefusedToken` is fail (the change feed): then a 401 fails the
  // stream at once like any 4xx. Events are
  // decoded on the reader task; the stream's next() gives them owned, nextView() in place
  // (no copy). When more than EventStreamSink::backlogBound bytes of them wait for the
  // consumer, the transfer is held back until the consumer takes them.
  // The stream fails with: `UnexpectedFailure` at once, nothing sent, for a path that is not
  // a Core route or a last event id holding CR or LF; CallFailure::ofAnswer of at most 4,096 body bytes
  // and Retry-After for 4xx/5xx; the unreadable failure naming the path for another status
  // outside 2xx, a line over ServerSentEventParser::maxLine bytes or an event whose data
  // passes ServerSentEventDecoder::maxData bytes; transport failures (with a live phase on
  // the "chat.live" journey). It finishes at the end of the body.
  [[nodiscard]] EventStream<ServerSentEvent> events(CoreEventsRequest request) const;

  // The route of one conversation's live event stream: "/api/conversations/", the id
  // percent-encoded as exactly one path segment, "/events". Throws `UnexpectedFailure`
  // (rule "a conversation id is one path segment") for an empty id, "." or "..".
  [[nodiscard]] static std::string conversationEventsPath(std::string_view conversationID);

  // The authenticated exchange under every JSON operation: token, build, send (redirects
  // followed exactly when no `bound`), one renewal and resend on a first 401, a 4xx or 5xx
  // answer thrown as CallFailure::ofAnswer with the answer's headers and any other status
  // outside 2xx as the unreadable failure naming what the request answers (its answer
  // bound's answerTo, else its path). Returns the 2xx answer. Runs in the caller's journey
  // context, or a fresh one for its length, so both sends share a request id.
  [[nodiscard]] HTTPAnswer withRequestContext(std::optional<std::int64_t> bound,
                                              const RequestBuilder& build) const;
  // As withRequestContext (CallFailure::authorized makes sure of a journey context itself).
  [[nodiscard]] HTTPAnswer request(const RequestBuilder& build,
                                   std::optional<std::int64_t> bound) const;

 private:
  [[nodiscard]] HTTPAnswer getAnswer(std::string_view path,
                                     const std::vector<URLQueryItem>& query) const;
  [[nodiscard]] HTTPAnswer postAnswer(std::string_view path, const JSONValue& body) const;

  template <typename T>
  [[nodiscard]] static T decodeAnswerTo(const HTTPAnswer& answer, std::string_view path) {
    // The keys are rewritten while the answer is read: no second tree is made.
    JSONValue converted;
    try {
      converted = JSONValue::parseCamelCasingKeys(answer.data);
    } catch (const DecodingError&) {
      throw VeltoError::unreadable(path);
    }
    if constexpr (std::is_same_v<T, JSONValue>) {
      return converted;
    } else {
      std::optional<T> decoded = converted.decodeTools<T>();
      if (!decoded) throw VeltoError::unreadable(path);
      return std::move(*decoded);
    }
  }

  // The download under boundedDownload and streamedDownload: `onLength` (may be empty) gets
  // the announced length of a 2xx answer before its first piece.
  void download(std::string_view path, const std::vector<URLQueryItem>& query,
                std::int64_t limit,
                const std::function<void(std::optional<std::uint64_t>)>& onLength,
                const std::function<void(std::string_view)>& onBytes) const;

  // The token source. Throws `UnexpectedFailure` ("a Core client has a token source") when
  // there is none.
  [[nodiscard]] AccessTokenProvider& tokenSource() const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_CORE_CLIENT_H_
