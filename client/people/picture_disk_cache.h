// PictureDiskCache: the picture bytes kept on disk between runs, one entry per picture key
// and size, each named by the URL of its cache request: the answer it was made from (status,
// HTTP version, Content-Type and ETag), the JPEG bytes, and when it was written and for how
// long it stays fresh. At most 32 MiB of entries; the oldest written go first.
//
// Not a general HTTP cache: the picture store decides what is kept and when it is fresh.
#ifndef VELTO_CLIENT_PEOPLE_PICTURE_DISK_CACHE_H_
#define VELTO_CLIENT_PEOPLE_PICTURE_DISK_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// One cached answer. A plain value.
struct PictureDiskEntry {
  int status = 200;
  std::string version = "HTTP/1.1";
  // Header fields by name ("Content-Type", "ETag"), in order.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // "at": seconds since 1970 when written; "maxAge": the freshness lifetime in seconds.
  JSONValue userInfo = JSONValue(JSONValue::Object{});

  // The value of header `name` (any case), or none.
  [[nodiscard]] std::optional<std::string> header(std::string_view name) const;

  // Whether the entry is fresh at `now`: it has an "at" and its age is at least 0 and less
  // than the smaller of "maxAge" (0 when missing or not a number) and 86,400 seconds. An
  // entry written in the future (the clock was set back since) is stale, so a clock set
  // back never keeps an entry fresh for longer than its lifetime.
  [[nodiscard]] bool isFresh(Date now) const;

  friend bool operator==(const PictureDiskEntry&, const PictureDiskEntry&) = default;
};

// The entries of one folder. Files are written whole (a temporary file renamed over the
// entry) with mode 0600 in a folder made with mode 0700; each file name is the SHA-256 of its
// request URL, so no URL ever names a path.
//
// Thread safety: every member may be called from any thread; a reader sees an entry before
// or after a write, never half of one. Writers of one store are serialized by the store.
class PictureDiskCache {
 public:
  // The most bytes of entries kept in the folder.
  static constexpr std::int64_t defaultCapacity = 33'554'432;
  // An entry file holds its head (a line of JSON) of at most maximumHeadBytes and at most
  // 1 MiB of body; a longer file reads as no entry (private_files::readOwnFile).
  static constexpr std::size_t maximumHeadBytes = 65'536;
  static constexpr std::size_t maximumFileBytes = 1'048'576 + maximumHeadBytes;
  // The longest lifetime an entry is fresh for, in seconds.
  static constexpr double longestLifetime = 86'400;

  explicit PictureDiskCache(std::filesystem::path folder, std::int64_t capacity = defaultCapacity);

  // The entry kept for `url`, or none (missing, unreadable, or made for another URL).
  [[nodiscard]] std::optional<PictureDiskEntry> cachedResponse(std::string_view url) const;

  // Keeps `entry` for `url`, replacing what was kept, then drops the entries written
  // longest ago while the folder holds more than the capacity. A failure keeps nothing.
  void store(std::string_view url, const PictureDiskEntry& entry);

  // Drops the entry for `url`, if any.
  void remove(std::string_view url);

  // Drops every entry of the folder.
  void removeAll();

  [[nodiscard]] const std::filesystem::path& folder() const& noexcept { return folder_; }
  const std::filesystem::path& folder() const&& = delete;  // would dangle

 private:
  [[nodiscard]] std::filesystem::path fileOf(std::string_view url) const;
  void trim() const;

  std::filesystem::path folder_;
  std::int64_t capacity_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_PICTURE_DISK_CACHE_H_
