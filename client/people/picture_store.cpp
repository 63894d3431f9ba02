/*
 * Turns a person's picture into a bitmap of a given width, looking first among decoded bitmaps,
 * then sharing one request per key and size, whose fetch tries the memory-only and disk caches
 * before the server. `lock_` guards the tables of epochs, requests and drawn widths. A load that
 * finds no decoded bitmap notes the store's epoch and the key's epoch before it asks for bytes,
 * and its result is kept only while both still hold. `evict` moves the epoch of one key and
 * `clear` that of the store, so older loads cannot refill the caches.
 */
#include "client/people/picture_store.h"

#include <spdlog/logger.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <utility>
#include <vector>

#include "client/core/app_group_container.h"
#include "client/core/core_client.h"
#include "client/core/id_checks.h"
#include "client/core/internal/logger.h"
#include "client/core/journey_attempt_scope.h"
#include "client/core/task.h"
#include "client/core/url_encoding.h"
#include "client/telemetry/failure_files.h"
#include "contract/check.h"
#include "contract/raw_value.h"

namespace velto {

namespace {

constexpr int kWidestDrawing = 4096;

// The key of a decoded bitmap: K|width.
std::string decodedKey(std::string_view key, int pixels) {
  return std::string(key) + "|" + std::to_string(pixels);
}

bool isPictureKey(std::string_view key) { return PersonPicture::isKey(key); }

// Whether `key`, split at "|" with empty pieces dropped, gives exactly two pieces.
bool isKeyAndSize(std::string_view key) {
  int pieces = 0;
  std::size_t start = 0;
  // `start` may equal the size, so the text after the last "|" is looked at too: "k|s" gives two
  // pieces, "k|" only one.
  while (start <= key.size()) {
    std::size_t end = key.find('|', start);
    if (end == std::string_view::npos) end = key.size();
    if (end > start) ++pieces;
    start = end + 1;
  }
  return pieces == 2;
}

bool startsLikeJPEG(std::string_view data) {
  // The casts matter where `char` is signed: the byte 0xFF would read as -1 and not equal 0xFF.
  return data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xFF &&
         static_cast<unsigned char>(data[1]) == 0xD8 && static_cast<unsigned char>(data[2]) == 0xFF;
}

// Runs `action` when the scope ends, however it ends.
template <typename Action>
class AtScopeEnd {
 public:
  explicit AtScopeEnd(Action action) : action_(std::move(action)) {}
  ~AtScopeEnd() { action_(); }
  // A copy would run the action a second time.
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  Action action_;
};

// One of the store's decode slots, held for a scope.
class DecodeSlot {
 public:
  explicit DecodeSlot(std::counting_semaphore<PictureStore::decodesAtOnce>& slots)
      : slots_(slots) {
    // Waits while `decodesAtOnce` other decodes hold the slots.
    slots_.acquire();
  }
  ~DecodeSlot() { slots_.release(); }
  // A copy would release a slot it never acquired.
  DecodeSlot(const DecodeSlot&) = delete;
  DecodeSlot& operator=(const DecodeSlot&) = delete;

 private:
  std::counting_semaphore<PictureStore::decodesAtOnce>& slots_;
};

std::optional<std::filesystem::path> picturesFolder() {
  const auto caches = AppGroupContainer::caches();
  if (!caches) return std::nullopt;
  return *caches / "Velto" / "Pictures";
}

}  // namespace

// K|size, such as "k|s", names both the memory-only bytes and the request in flight. `evict` finds
// a key's requests by the prefix "K|", so the form must stay the same in both places.
std::string PictureStore::memoryOnlyKey(std::string_view key, PictureSize size) {
  return std::string(key) + "|" + std::string(rawValue(size));
}

std::shared_ptr<PictureStore> PictureStore::make(VeltoServer server,
                                                 std::shared_ptr<AccessTokenProvider> tokens,
                                                 std::optional<std::filesystem::path> directory) {
  return make(std::move(server), std::move(tokens), std::move(directory), Settings{});
}

std::shared_ptr<PictureStore> PictureStore::make(VeltoServer server,
                                                 std::shared_ptr<AccessTokenProvider> tokens,
                                                 std::optional<std::filesystem::path> directory,
                                                 Settings settings) {
  // The store has to be owned by a shared_ptr, since `inflightBytes` calls shared_from_this.
  auto store = std::make_shared<PictureStore>(Token{}, std::move(server), std::move(tokens),
                                              std::move(directory), std::move(settings));
  store->checkInvariants();
  return store;
}

std::shared_ptr<PictureStore> PictureStore::make(const VeltoAPI& api,
                                                 std::optional<std::filesystem::path> directory) {
  return make(api.server, api.core.tokens, std::move(directory));
}

// Without a directory `disk_` stays null and the store works from memory and the server alone;
// without a clock in the settings it takes the system's.
PictureStore::PictureStore(Token, VeltoServer server, std::shared_ptr<AccessTokenProvider> tokens,
                           std::optional<std::filesystem::path> directory, Settings settings)
    : server_(std::move(server)),
      tokens_(std::move(tokens)),
      session_(std::make_shared<CurlTransport>(settings.transport)),
      disk_(directory ? std::make_unique<PictureDiskCache>(std::move(*directory)) : nullptr),
      clock_(settings.clock ? std::move(settings.clock) : Clock::system()),
      connections_(std::make_unique<ConnectionSlots>(connectionsPerHost)) {}

std::optional<std::filesystem::path> PictureStore::directory() {
  auto folder = picturesFolder();
  if (!folder) return std::nullopt;
  // A folder that cannot be made is logged and gives none, which `make` accepts as a store without
  // a disk cache.
  if (const int failure = failure_files::makeFolders(*folder); failure != 0) {
    logger("pictures")->info("picture.cache_unavailable {}", failure);
    return std::nullopt;
  }
  return folder;
}

void PictureStore::clearDisk() {
  const auto folder = picturesFolder();
  if (!folder) return;
  std::error_code error;
  std::filesystem::remove_all(*folder, error);
  // A folder that is not there counts as cleared.
  if (error && error.value() != ENOENT) {
    logger("pictures")->info("picture.clear_failed {}", error.value());
  }
}

// Null when no bytes came or they do not decode. A bitmap whose epochs moved during the load is
// still returned to this caller, only not kept.
std::shared_ptr<const PictureBitmap> PictureStore::image(const PersonPicture& picture, int pixels) {
  VELTO_PRE(pixels >= 1 && pixels <= kWidestDrawing, "a picture is drawn 1 to 4096 pixels wide");
  VELTO_PRE(pixels > 0, "a picture is drawn some pixels wide");
  const std::string key = decodedKey(picture.key, pixels);
  if (const auto hit = decoded_.object(key)) return hit->image;

  std::int64_t epoch = 0;
  std::int64_t keyEpoch = 0;
  {
    // The snapshot comes before any bytes are asked for, so an evict or clear from here on is
    // noticed by the later checks. A key never evicted counts as epoch 0.
    const std::lock_guard guard(lock_);
    epoch = epoch_;
    const auto found = keyEpochs_.find(picture.key);
    keyEpoch = found == keyEpochs_.end() ? 0 : found->second;
  }
  // Widths 64 and 128 both ask for `s` and share its request; 129 asks for `l`.
  const PictureSize size = pictureSizeForPixels(pixels);
  const auto bytes = inflightBytes(picture, size, epoch, keyEpoch);
  if (!bytes) return nullptr;
  std::shared_ptr<const PictureBitmap> bitmap;
  {
    // `lock_` is not held here, so a slow decode does not hold up `evict`, `clear` or other loads.
    const DecodeSlot slot(decodes_);
    bitmap = decodePicture(*bytes, pixels);
  }
  if (!bitmap) return nullptr;

  const std::lock_guard guard(lock_);
  // Check and write share one lock, so no evict falls between them. The width is noted in `sizes_`
  // because `evict` needs it to rebuild the K|width keys of `decoded_`.
  if (epochHolds(picture.key, epoch, keyEpoch)) {
    sizes_[picture.key].insert(pixels);
    decoded_.set(key, PictureImage{bitmap}, bitmap->cost());
  }
  return bitmap;
}

// Joins the request in flight for this key and size or starts one, then waits for it without
// `lock_`.
std::optional<std::string> PictureStore::inflightBytes(const PersonPicture& picture,
                                                       PictureSize size, std::int64_t epoch,
                                                       std::int64_t keyEpoch) {
  const std::string key = memoryOnlyKey(picture.key, size);
  std::optional<UnstructuredTask<std::optional<std::string>>> task;
  {
    const std::lock_guard guard(lock_);
    // Without this check, a caller from before an evict could put a request with old epochs in the
    // table, and newer callers would join one whose answer is not kept.
    if (!epochHolds(picture.key, epoch, keyEpoch)) return std::nullopt;
    if (const auto found = inflight_.find(key); found != inflight_.end()) {
      task = found->second.task;
    } else {
      const std::uint64_t serial = ++lastSerial_;
      // The task shares ownership of the store, which therefore lives until the request ends. It
      // starts under `lock_`, which `requestEnded` also takes, so even a quick fetch finds its
      // entry already in the table.
      task = UnstructuredTask<std::optional<std::string>>::start(
          [store = shared_from_this(), picture, size, epoch, keyEpoch, key, serial] {
            // Out of the table before the result is handed over, however the fetch ends: a
            // caller from then on starts a request of its own, and the bytes stay only with
            // the callers waiting now (and in the caches, as the answer allowed).
            const AtScopeEnd leave([&] { store->requestEnded(key, serial); });
            return JourneyAttemptScope::run(
                [&] { return store->fetch(picture, size, epoch, keyEpoch); });
          });
      inflight_.emplace(key, Inflight{*task, serial});
    }
  }
  // A cancelled caller stops waiting, also when the last one leaves: the request goes on for
  // the callers that join it while it runs. A caller cancelled just as it ends takes the
  // result when it is there already, else throws; either way it is dropped with the task.
  return task->valueUnlessCancelled();
}

void PictureStore::requestEnded(const std::string& key, std::uint64_t serial) {
  const std::lock_guard guard(lock_);
  // The serial tells this request from a later one under the same key. If request 1 is evicted and
  // request 2 takes its place, the end of 1 finds serial 2 and leaves that entry alone.
  if (const auto found = inflight_.find(key);
      found != inflight_.end() && found->second.serial == serial) {
    inflight_.erase(found);
  }
}

// Waits for the requests in the table at the time of the call; later ones, and those `evict` or
// `clear` took out, are not counted. The tasks are copied first because each needs `lock_` to end.
bool PictureStore::requestsEndWithin(std::chrono::nanoseconds bound) const {
  std::vector<UnstructuredTask<std::optional<std::string>>> running;
  {
    const std::lock_guard guard(lock_);
    for (const auto& entry : inflight_) running.push_back(entry.second.task);
  }
  // One deadline for all: with a bound of 100 ms and a first task that takes 60, the second has 40
  // left.
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (const auto& task : running) {
    if (!task.waitFor(deadline - std::chrono::steady_clock::now())) return false;
  }
  return true;
}

// Looks only among decoded bitmaps of exactly this width and starts no request.
std::shared_ptr<const PictureBitmap> PictureStore::memoryImage(const PersonPicture& picture,
                                                               int pixels) const {
  VELTO_PRE(pixels > 0, "a picture is drawn some pixels wide");
  const auto hit = decoded_.object(decodedKey(picture.key, pixels));
  return hit ? hit->image : nullptr;
}

void PictureStore::seed(const PersonPicture& picture, std::string jpeg) {
  VELTO_PRE(!jpeg.empty() && static_cast<std::int64_t>(jpeg.size()) <= maximumSeedBytes &&
                startsLikeJPEG(jpeg),
            "a JPEG this device made");
  {
    const std::lock_guard guard(lock_);
    // Read before the second `set` moves `jpeg` away. The same bytes stand for both sizes, and
    // `fetch` finds them before it looks at the disk or the server.
    const std::size_t cost = jpeg.size();
    memoryOnly_.set(memoryOnlyKey(picture.key, PictureSize::s), jpeg, cost);
    memoryOnly_.set(memoryOnlyKey(picture.key, PictureSize::l), std::move(jpeg), cost);
  }
  checkInvariants();
}

void PictureStore::evict(std::string_view key) {
  VELTO_PRE(isPictureKey(key), "a picture's key");
  {
    const std::lock_guard guard(lock_);
    // A missing key starts at 0, so its first evict makes it 1 and no longer matches a snapshot of
    // 0.
    ++keyEpochs_[std::string(key)];
    const std::string prefix = std::string(key) + "|";
    for (auto it = inflight_.begin(); it != inflight_.end();) {
      // Taken out but not cancelled: callers already waiting still get their bytes, while the next
      // one starts a new request. The "|" in the prefix keeps "ab" from matching "abc|s".
      it = it->first.starts_with(prefix) ? inflight_.erase(it) : std::next(it);
    }
    if (const auto found = sizes_.find(key); found != sizes_.end()) {
      for (const int pixels : found->second) decoded_.remove(decodedKey(key, pixels));
      sizes_.erase(found);
    }
    for (const PictureSize size : {PictureSize::s, PictureSize::l}) {
      memoryOnly_.remove(memoryOnlyKey(key, size));
      if (disk_) {
        // Removed under `lock_`, which `handleAnswer` also holds while it checks the epochs and
        // writes, so an older answer cannot bring the entry back.
        if (const auto url = diskEntryURL(key, size)) disk_->remove(*url);
      }
    }
  }
  checkInvariants();
}

void PictureStore::clear() {
  {
    const std::lock_guard guard(lock_);
    ++epoch_;
    // Key epochs may start again at 0 because `epoch_` has moved: a snapshot of 0 and 0 now fails
    // on the store's epoch.
    keyEpochs_.clear();
    // Unlike in `evict`, the requests are cancelled. Their `requestEnded` then finds no entry with
    // its serial and does nothing.
    for (const auto& entry : inflight_) entry.second.task.cancel();
    inflight_.clear();
    sizes_.clear();
    decoded_.removeAll();
    memoryOnly_.removeAll();
    if (disk_) disk_->removeAll();
  }
  checkInvariants();
}

// Call with `lock_` held, and keep it until the write that depends on the answer is done.
bool PictureStore::epochHolds(const std::string& key, std::int64_t epoch,
                              std::int64_t keyEpoch) const {
  if (epoch_ != epoch) return false;
  const auto found = keyEpochs_.find(key);
  return (found == keyEpochs_.end() ? 0 : found->second) == keyEpoch;
}

// Names the disk entry only; `send` takes its address from the picture. None for a key that makes
// an empty or dot segment, or when the server's URL cannot be built, and callers then leave the
// disk out.
std::optional<std::string> PictureStore::diskEntryURL(std::string_view key,
                                                      PictureSize size) const {
  const std::string segment = percentEncodePathSegment(key);
  if (segment.empty() || isDotSegment(segment)) return std::nullopt;
  try {
    return server_.url("/.velto-picture-cache/" + segment + "/" + std::string(rawValue(size)));
  } catch (const UnexpectedFailure&) {
    return std::nullopt;
  }
}

// Takes `lock_` itself, so callers let go of theirs first. The findings are gathered under the
// lock and reported after it.
void PictureStore::checkInvariants() {
  bool sizesByKey = true;
  bool inflightByKeyAndSize = true;
  {
    const std::lock_guard guard(lock_);
    for (const auto& entry : sizes_) sizesByKey = sizesByKey && isPictureKey(entry.first);
    for (const auto& entry : inflight_) {
      inflightByKeyAndSize = inflightByKeyAndSize && isKeyAndSize(entry.first);
    }
  }
  VELTO_INVARIANT(sizesByKey, "drawn sizes are kept by picture key");
  VELTO_INVARIANT(inflightByKeyAndSize, "requests in flight by key and size");
}

}  // namespace velto
