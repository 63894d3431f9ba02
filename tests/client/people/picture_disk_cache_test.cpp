/*
 * Stores picture answers as files and checks when they count as fresh, who may read them and how
 * the folder stays within its capacity. Freshness is judged from the entry's own `userInfo`, while
 * the cache only stores, finds and removes entries by URL. The file tests each work in a temporary
 * folder and look at the files directly where the cache's answers can't show enough.
 */
#include "client/people/picture_disk_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace velto {
namespace {

using namespace std::chrono_literals;

// Must stay equal to `now` in the freshness test, whose ages are offsets from that number.
const Date kNow = Date(std::chrono::seconds(1'704'067'200));

// Puts the time of writing and the lifetime in `userInfo` under `at` and `maxAge`, the names
// `isFresh` reads.
PictureDiskEntry entryOf(std::string body, double at, JSONValue maxAge) {
  PictureDiskEntry entry;
  entry.headers = {{"Content-Type", "image/jpeg"}, {"ETag", "\"v1\""}};
  entry.body = std::move(body);
  entry.userInfo =
      JSONValue(JSONValue::Object{{"at", JSONValue(at)}, {"maxAge", std::move(maxAge)}});
  return entry;
}

// Keeps only the permission bits. A path that can't be read gives 0, which matches none of the
// modes expected below.
mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST(PictureDiskEntry, Freshness) {
  const double now = 1'704'067'200;
  const struct {
    const char* name;
    JSONValue userInfo;
    bool fresh;
  } cases[] = {
      {"young",
       JSONValue(JSONValue::Object{{"at", JSONValue(now - 10)}, {"maxAge", JSONValue(60)}}), true},
      {"at its lifetime",
       JSONValue(JSONValue::Object{{"at", JSONValue(now - 60)}, {"maxAge", JSONValue(60)}}), false},
      {"a day at most",
       JSONValue(
           JSONValue::Object{{"at", JSONValue(now - 86'400)}, {"maxAge", JSONValue(604'800)}}),
       false},
      {"lifetime 0", JSONValue(JSONValue::Object{{"at", JSONValue(now)}, {"maxAge", JSONValue(0)}}),
       false},
      {"no lifetime", JSONValue(JSONValue::Object{{"at", JSONValue(now - 1)}}), false},
      {"lifetime as text",
       JSONValue(JSONValue::Object{{"at", JSONValue(now - 1)}, {"maxAge", JSONValue("60")}}),
       false},
      {"no at", JSONValue(JSONValue::Object{{"maxAge", JSONValue(60)}}), false},
      {"written in the future",
       JSONValue(JSONValue::Object{{"at", JSONValue(now + 30)}, {"maxAge", JSONValue(600)}}),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PictureDiskEntry entry;
    entry.userInfo = c.userInfo;
    EXPECT_EQ(entry.isFresh(kNow), c.fresh);
  }
}

TEST(PictureDiskCache, KeepsWholeEntriesPrivately) {
  TempFolder temp;
  // Nothing in the test makes these nested folders, so the cache has to, with access for the owner
  // alone.
  const auto folder = temp.path() / "Velto" / "Pictures";
  PictureDiskCache cache(folder);
  const std::string url = "https://core.example/.velto-picture-cache/k/s";
  EXPECT_EQ(cache.cachedResponse(url), std::nullopt);

  // The explicit length of 9 is needed, as the string would otherwise end at the zero byte. The
  // line break and the zero show that a body is kept byte for byte, even where it looks like the
  // end of a line or of a text.
  const auto entry = entryOf(std::string("\xFF\xD8\xFF\n\0body", 9), 1'704'067'200, JSONValue(60));
  cache.store(url, entry);
  EXPECT_EQ(cache.cachedResponse(url), entry);
  // The URLs differ only in the last segment, so the two sizes of one picture are separate
  // entries.
  EXPECT_EQ(cache.cachedResponse("https://core.example/.velto-picture-cache/k/l"), std::nullopt);
  EXPECT_EQ(modeOf(folder), 0700u);
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    EXPECT_EQ(modeOf(file.path()), 0600u);
    EXPECT_EQ(file.path().extension(), ".picture");
  }

  cache.remove(url);
  EXPECT_EQ(cache.cachedResponse(url), std::nullopt);
}

TEST(PictureDiskCache, StaysWithinItsCapacity) {
  TempFolder temp;
  // Each body takes 1,000 bytes, so two fit in 2,500 with their headers and a third can't. The
  // entry stored last has to be among those kept.
  PictureDiskCache cache(temp.path(), 2'500);
  for (int i = 0; i < 5; ++i) {
    cache.store("u" + std::to_string(i), entryOf(std::string(1'000, 'b'), 1, JSONValue(60)));
  }
  std::size_t kept = 0;
  for (int i = 0; i < 5; ++i) kept += cache.cachedResponse("u" + std::to_string(i)) ? 1 : 0;
  EXPECT_EQ(kept, 2u);
  EXPECT_TRUE(cache.cachedResponse("u4"));
  cache.removeAll();
  EXPECT_FALSE(cache.cachedResponse("u4"));
}

TEST(PictureDiskCache, AnUnreadableFileIsNoEntry) {
  TempFolder temp;
  PictureDiskCache cache(temp.path());
  cache.store("u", entryOf("body", 1, JSONValue(60)));
  for (const auto& file : std::filesystem::directory_iterator(temp.path())) {
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the cache reads it. A damaged file then counts as a miss and not as an error.
    std::ofstream(file.path(), std::ios::trunc) << "not a head";
  }
  EXPECT_EQ(cache.cachedResponse("u"), std::nullopt);
}

}  // namespace
}  // namespace velto
