// PictureStore: people's pictures as bitmaps of exactly the width they are drawn at, from a
// two-level cache with a loader behind it: decoded bitmaps in memory (per picture key and
// drawn width), the JPEG bytes per picture key and size ("s" or "l") on disk under the
// user's caches folder (or in memory only, where the server forbids storing them or this
// device made them), and the server, asked through at most one request in flight per
// picture key and size. Forgetting one key (evict) or everything (clear) is safe against
// requests under way: a request that started before never writes its result afterwards.
//
// Not the picture routes of the person's own picture (pictures_api.h) and not the people
// map (people_map.h), which holds one store per server.
#ifndef VELTO_CLIENT_PEOPLE_PICTURE_STORE_H_
#define VELTO_CLIENT_PEOPLE_PICTURE_STORE_H_

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <set>
#include <string>
#include <string_view>

#include "client/core/access_token_provider.h"
#include "client/core/clock.h"
#include "client/core/curl_transport.h"
#include "client/core/http_transport.h"
#include "client/core/velto_api.h"
#include "client/core/velto_server.h"
#include "client/people/connection_slots.h"
#include "client/people/cost_limited_cache.h"
#include "client/people/person_picture.h"
#include "client/people/picture_bitmap.h"
#include "client/people/picture_disk_cache.h"
#include "client/people/picture_size.h"
#include "client/people/unstructured_task.h"

namespace velto {

// A decoded bitmap as the memory cache holds it.
struct PictureImage {
  std::shared_ptr<const PictureBitmap> image;
};

// The store of one server connection.
//
// Made with make() and shared: the requests it starts keep it alive until they end.
// Thread safety: every operation may be called from any thread at once. One lock guards the
// requests in flight, the drawn widths and the epochs, and every check-then-write on the
// caches; it is never held across a request, a decode or a wait. No operation throws.
class PictureStore : public std::enable_shared_from_this<PictureStore> {
 public:
  // How the store reaches the server and tells the time.
  struct Settings {
    // The store's own HTTP session (an extra CA for tests); at most four transfers run at once.
    HTTPTransportOptions transport{.keptHandles = 4};
    // The clock that dates disk entries and tells whether they are fresh.
    std::shared_ptr<const Clock> clock = Clock::system();
  };

  // Limits of the caches and of a request.
  static constexpr std::size_t decodedCostLimit = 25'165'824;
  static constexpr std::size_t memoryOnlyCostLimit = 8'388'608;
  static constexpr std::int64_t maximumPictureBytes = 1'048'576;
  static constexpr std::int64_t maximumSeedBytes = 10'485'760;
  static constexpr double requestTimeout = 20;
  static constexpr int connectionsPerHost = 4;
  // Decodes under way at once; the callers beyond wait, so that memory stays bounded however
  // many pictures are asked for together.
  static constexpr int decodesAtOnce = 2;

  // A store of `server`'s pictures with `tokens`; the disk cache in `directory`, none
  // without one. Checks the invariants.
  [[nodiscard]] static std::shared_ptr<PictureStore> make(
      VeltoServer server, std::shared_ptr<AccessTokenProvider> tokens,
      std::optional<std::filesystem::path> directory);
  [[nodiscard]] static std::shared_ptr<PictureStore> make(
      VeltoServer server, std::shared_ptr<AccessTokenProvider> tokens,
      std::optional<std::filesystem::path> directory, Settings settings);
  // The same with the API's server and token provider.
  [[nodiscard]] static std::shared_ptr<PictureStore> make(
      const VeltoAPI& api, std::optional<std::filesystem::path> directory);

  // The server whose pictures the store holds.
  [[nodiscard]] const VeltoServer& server() const& noexcept { return server_; }
  const VeltoServer& server() const&& = delete;  // would dangle

  // The store's disk folder, caches/Velto/Pictures, made (mode 0700) when missing; none
  // without a caches folder or when it cannot be made (logged as
  // "picture.cache_unavailable <errno>").
  [[nodiscard]] static std::optional<std::filesystem::path> directory();

  // The bitmap of `picture` `pixels` wide: from memory, else decoded from the bytes kept in
  // memory or on disk, else from the server; none when no bytes come or they do not decode.
  // Callers asking for the same key and size while its request runs share it; each decodes
  // at its own width, at most decodesAtOnce of them at a time. A caller that comes after the
  // request ended starts a new one (its bytes are kept only where the caches keep them).
  // Throws `CancellationError` when the calling task is cancelled while it waits for the
  // request, which goes on for the others and for callers still to come. Preconditions "a
  // picture is drawn 1 to 4096 pixels wide" and "a picture is drawn some pixels wide" are
  // reported only.
  [[nodiscard]] std::shared_ptr<const PictureBitmap> image(const PersonPicture& picture,
                                                           int pixels);

  // The bitmap of `picture` at `pixels` when memory holds it; never loads. Precondition "a
  // picture is drawn some pixels wide" is reported only.
  [[nodiscard]] std::shared_ptr<const PictureBitmap> memoryImage(const PersonPicture& picture,
                                                                 int pixels) const;

  // Keeps `jpeg`, which this device made (the person's own upload), for the picture's key in
  // both sizes in memory only; the next image() at a width not yet decoded is drawn from it
  // with no request. Precondition "a JPEG this device made" (1 byte to 10 MiB, beginning
  // FF D8 FF) is reported; the bytes are kept all the same.
  void seed(const PersonPicture& picture, std::string jpeg);

  // Forgets the picture key `key` everywhere (bitmaps, bytes in memory and on disk). Requests
  // of the key under way go on for their waiters, but their results are kept nowhere.
  // Precondition "a picture's key" (22 bytes of base64url) is reported only.
  void evict(std::string_view key);

  // Forgets everything the store holds and cancels its requests under way.
  void clear();

  // Removes the disk folder of directory(); a missing folder is no failure; another failure
  // is logged as "picture.clear_failed <errno>".
  static void clearDisk();

  // Waits at most `bound` for the requests in flight now (those a caller would join) to end;
  // whether they all have. For tests.
  [[nodiscard]] bool requestsEndWithin(std::chrono::nanoseconds bound) const;

  // The freshness lifetime of a lower-cased Cache-Control value, in seconds: 0 with
  // "no-store"; else the first max-age= directive read as a number (0 when it does not
  // read), at least 0 and at most 86,400. Postcondition "an age of at most a day".
  [[nodiscard]] static double maxAge(std::string_view cacheControl);

  PictureStore(const PictureStore&) = delete;
  PictureStore& operator=(const PictureStore&) = delete;

 private:
  struct Token {};

 public:
  // Use make().
  PictureStore(Token, VeltoServer server, std::shared_ptr<AccessTokenProvider> tokens,
               std::optional<std::filesystem::path> directory, Settings settings);

 private:
  struct Answer;

  // A request in flight: its task, and the serial number that tells it from a later request
  // of the same key and size.
  struct Inflight {
    UnstructuredTask<std::optional<std::string>> task;
    std::uint64_t serial = 0;
  };

  // The bytes of `picture` in `size` through the request in flight for its key and size,
  // started when there is none; none when a forget came after the snapshot.
  [[nodiscard]] std::optional<std::string> inflightBytes(const PersonPicture& picture,
                                                         PictureSize size, std::int64_t epoch,
                                                         std::int64_t keyEpoch);
  // Takes request `serial` of `key` (K|s) out of the requests in flight, unless a forget
  // took it out already. Called by the request itself as it ends.
  void requestEnded(const std::string& key, std::uint64_t serial);
  // ---- The loader (picture_loader.cpp).
  [[nodiscard]] std::optional<std::string> fetch(const PersonPicture& picture, PictureSize size,
                                                 std::int64_t epoch, std::int64_t keyEpoch);
  [[nodiscard]] std::optional<Answer> send(const PersonPicture& picture, PictureSize size,
                                           const std::string& token,
                                           const std::optional<std::string>& entityTag);
  [[nodiscard]] std::optional<std::string> handleAnswer(
      const std::string& bytes, const HTTPResponseHead& response, const PersonPicture& picture,
      PictureSize size, const std::optional<PictureDiskEntry>& entry, std::int64_t epoch,
      std::int64_t keyEpoch);
  void storeOnDisk(const std::string& bytes, const std::optional<std::string>& entityTag,
                   const std::string& url, double lifetime);

  // The key of the bytes of a picture key in one size, in flight and in memory only: K|s.
  [[nodiscard]] static std::string memoryOnlyKey(std::string_view key, PictureSize size);
  // Whether results of a load that took (epoch, keyEpoch) for `key` may still be kept.
  // Called under the lock.
  [[nodiscard]] bool epochHolds(const std::string& key, std::int64_t epoch,
                                std::int64_t keyEpoch) const;
  // The disk entry's URL of a key and size, or none when the key cannot name one.
  [[nodiscard]] std::optional<std::string> diskEntryURL(std::string_view key,
                                                        PictureSize size) const;
  void checkInvariants();

  const VeltoServer server_;
  const std::shared_ptr<AccessTokenProvider> tokens_;
  const std::shared_ptr<HTTPTransport> session_;
  const std::unique_ptr<PictureDiskCache> disk_;
  const std::shared_ptr<const Clock> clock_;
  const std::unique_ptr<ConnectionSlots> connections_;
  std::counting_semaphore<decodesAtOnce> decodes_{decodesAtOnce};
  mutable CostLimitedCache<PictureImage> decoded_{decodedCostLimit};
  CostLimitedCache<std::string> memoryOnly_{memoryOnlyCostLimit};

  mutable std::mutex lock_;
  // Only requests still running: each takes itself out as it ends, so a finished request's
  // result stays with the callers that waited for it and nowhere else.
  std::map<std::string, Inflight, std::less<>> inflight_;
  std::uint64_t lastSerial_ = 0;
  std::map<std::string, std::set<int>, std::less<>> sizes_;
  std::int64_t epoch_ = 0;
  std::map<std::string, std::int64_t, std::less<>> keyEpochs_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_PICTURE_STORE_H_
