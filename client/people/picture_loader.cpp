// The loader of the picture store: the work of one request in flight. For one picture key and
// size it gives the JPEG bytes from the memory-only cache, from a fresh disk entry, or from
// the server (revalidating a stale entry with its entity tag), keeps them as the answer's
// Cache-Control allows, serves a stale copy when the network fails, and writes nothing once a
// clear or an evict came after the load's snapshot.
#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "client/core/bounded_data_limits.h"
#include "client/core/bounded_fetch.h"
#include "client/core/call_failure.h"
#include "client/core/velto_error.h"
#include "client/core/velto_http.h"
#include "client/people/picture_store.h"
#include "contract/cancellation_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr std::size_t kLongestEntityTag = 1024;

std::string lowercasedASCII(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The values of header `name` (lower case) of an answer, joined with ", "; none without one.
std::optional<std::string> headerOf(const HTTPResponseHead& response, std::string_view name) {
  std::optional<std::string> joined;
  for (const auto& [key, value] : response.headers) {
    if (key != name) continue;
    joined = joined ? *joined + ", " + value : value;
  }
  return joined;
}

// An entity tag that can be sent back as it came: 1 to 1024 printable ASCII bytes. Any other
// is left out, so a server's odd bytes never reach a request header.
std::optional<std::string> usableEntityTag(const std::optional<std::string>& tag) {
  if (!tag || tag->empty() || tag->size() > kLongestEntityTag) return std::nullopt;
  for (const char c : *tag) {
    if (c < 0x20 || c > 0x7E) return std::nullopt;
  }
  return tag;
}

bool startsLikeJPEG(std::string_view data) {
  return data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xFF &&
         static_cast<unsigned char>(data[1]) == 0xD8 && static_cast<unsigned char>(data[2]) == 0xFF;
}

std::string_view trimmedSpacesAndTabs(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

double secondsSince1970(Date moment) {
  return std::chrono::duration<double>(moment.time_since_epoch()).count();
}

}  // namespace

// What one send brought back: the body (within the cap) and the answer's head.
struct PictureStore::Answer {
  std::string data;
  HTTPResponseHead response;
};

double PictureStore::maxAge(std::string_view cacheControl) {
  if (cacheControl.find("no-store") != std::string_view::npos) return 0;
  double candidate = 0;
  std::size_t start = 0;
  while (start <= cacheControl.size()) {
    std::size_t end = cacheControl.find(',', start);
    if (end == std::string_view::npos) end = cacheControl.size();
    const std::string_view piece = trimmedSpacesAndTabs(cacheControl.substr(start, end - start));
    start = end + 1;
    if (!piece.starts_with("max-age=")) continue;
    const std::string_view rest = piece.substr(8);
    double value = 0;
    const auto [stop, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    candidate =
        (error == std::errc{} && stop == rest.data() + rest.size() && !rest.empty()) ? value : 0;
    break;
  }
  if (std::isnan(candidate) || candidate < 0) candidate = 0;
  if (candidate > PictureDiskCache::longestLifetime) candidate = PictureDiskCache::longestLifetime;
  VELTO_POST(candidate <= PictureDiskCache::longestLifetime, "an age of at most a day");
  return candidate;
}

std::optional<std::string> PictureStore::fetch(const PersonPicture& picture, PictureSize size,
                                               std::int64_t epoch, std::int64_t keyEpoch) {
  if (auto bytes = memoryOnly_.object(memoryOnlyKey(picture.key, size))) return bytes;
  std::optional<PictureDiskEntry> entry;
  if (disk_) {
    if (const auto url = diskEntryURL(picture.key, size)) entry = disk_->cachedResponse(*url);
  }
  std::optional<std::string> entityTag;
  if (entry) {
    if (entry->isFresh(clock_->now())) return entry->body;
    entityTag = usableEntityTag(entry->header("ETag"));
  }
  // Whether a failure came from a send (a failure on the way, or an answer that is not
  // HTTP) rather than from the token provider.
  bool sending = false;
  try {
    // A first 401 renews once; the answer of the resend is handled whatever its status. No
    // answer (a body over the cap) is the end either way.
    const std::optional<Answer> answer = CallFailure::authorized(
        *tokens_, CallFailure::RefusedToken::renewOnce,
        [&](const std::string& token, bool renewable) -> std::optional<std::optional<Answer>> {
          sending = true;
          auto sent = send(picture, size, token, entityTag);
          sending = false;
          if (sent && CallFailure::asksRenewal(sent->response.status, renewable)) {
            return std::nullopt;
          }
          return sent;
        });
    if (!answer) return std::nullopt;
    return handleAnswer(answer->data, answer->response, picture, size, entry, epoch, keyEpoch);
  } catch (const CancellationError&) {
    return std::nullopt;
  } catch (const VeltoError& error) {
    // A failure on the way (offline, a time-out, a refused connection, an answer that is not
    // HTTP) serves what is kept; a refusal of the token provider (signed out) gives nothing.
    if ((sending || error.transportCode) && entry) return entry->body;
    return std::nullopt;
  } catch (...) {
    VELTO_FAILED(std::current_exception());
    return std::nullopt;
  }
}

std::optional<PictureStore::Answer> PictureStore::send(
    const PersonPicture& picture, PictureSize size, const std::string& token,
    const std::optional<std::string>& entityTag) {
  HTTPRequest request;
  request.url = picture.url(server_, size);
  request.method = "GET";
  request.timeout = requestTimeout;
  request.setHeader("Authorization", "Bearer " + token);
  request.setHeader("Accept", "image/jpeg");
  if (entityTag) request.setHeader("If-None-Match", *entityTag);
  VeltoHTTP::stamp(request);

  const ConnectionSlots::Held slot(*connections_);
  auto body = boundedData(
      request, *session_,
      {.cap = maximumPictureBytes, .policy = RedirectPolicy::sameOriginAs(server_.origin())});
  if (!body) return std::nullopt;
  return Answer{std::move(body->data), std::move(body->response)};
}

std::optional<std::string> PictureStore::handleAnswer(const std::string& bytes,
                                                      const HTTPResponseHead& response,
                                                      const PersonPicture& picture,
                                                      PictureSize size,
                                                      const std::optional<PictureDiskEntry>& entry,
                                                      std::int64_t epoch, std::int64_t keyEpoch) {
  const std::string cacheControl =
      lowercasedASCII(headerOf(response, "cache-control").value_or(""));
  const double lifetime = maxAge(cacheControl);
  const auto url = diskEntryURL(picture.key, size);

  std::string kept;
  std::optional<std::string> keptTag;
  if (response.status == 304) {
    if (!entry) return std::nullopt;
    kept = entry->body;
    keptTag = usableEntityTag(entry->header("ETag"));
  } else if (response.status == 200) {
    const std::string type = lowercasedASCII(headerOf(response, "content-type").value_or(""));
    if (!type.starts_with("image/jpeg") || bytes.empty() ||
        static_cast<std::int64_t>(bytes.size()) > maximumPictureBytes || !startsLikeJPEG(bytes)) {
      return std::nullopt;
    }
    kept = bytes;
    keptTag = usableEntityTag(headerOf(response, "etag"));
  } else {
    const std::lock_guard guard(lock_);
    if (epochHolds(picture.key, epoch, keyEpoch) && disk_ && url) disk_->remove(*url);
    return std::nullopt;
  }

  const std::lock_guard guard(lock_);
  if (epochHolds(picture.key, epoch, keyEpoch)) {
    if (cacheControl.find("no-store") != std::string::npos) {
      if (disk_ && url) disk_->remove(*url);
      memoryOnly_.set(memoryOnlyKey(picture.key, size), kept, kept.size());
    } else if (disk_ && url) {
      storeOnDisk(kept, keptTag, *url, lifetime);
    }
  }
  return kept;
}

void PictureStore::storeOnDisk(const std::string& bytes,
                               const std::optional<std::string>& entityTag, const std::string& url,
                               double lifetime) {
  if (!disk_) return;
  PictureDiskEntry entry;
  entry.status = 200;
  entry.version = "HTTP/1.1";
  entry.headers.emplace_back("Content-Type", "image/jpeg");
  if (entityTag && !entityTag->empty()) entry.headers.emplace_back("ETag", *entityTag);
  entry.body = bytes;
  entry.userInfo = JSONValue(JSONValue::Object{{"at", JSONValue(secondsSince1970(clock_->now()))},
                                               {"maxAge", JSONValue(lifetime)}});
  disk_->store(url, entry);
}

}  // namespace velto
