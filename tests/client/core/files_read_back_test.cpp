// Every reader of a file of ours, reached through its public entry, with something hostile in
// the file's place: each ends at once (a child process with a deadline turns a hang into a
// failure) with the outcome its header documents.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "client/access/authority_api.h"
#include "client/access/authority_document.h"
#include "client/account/secret_store.h"
#include "client/core/app_group_container.h"
#include "client/core/defaults_store.h"
#include "client/core/private_files.h"
#include "client/core/sha256.h"
#include "client/people/bundle.h"
#include "client/people/picture_disk_cache.h"
#include "client/telemetry/dropped_failures.h"
#include "client/telemetry/extension_failure_reports.h"
#include "client/telemetry/journey_reporter.h"
#include "tests/support/child_deadline.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace velto {
namespace {

// Bounds each read below. A reader that waits on a FIFO without a writer, or reads /dev/zero to
// its end, would otherwise never return.
constexpr std::chrono::seconds kDeadline{5};

// What stands in the reader's place.
enum class Stranger { linkToZero, fifo, folder, pastBound, good };

// Gives words for the trace message alone. The switch has no default, so a compiler that warns
// about unhandled enumerators points here when a new one is added.
const char* nameOf(Stranger stranger) {
  switch (stranger) {
    case Stranger::linkToZero:
      return "a link to /dev/zero";
    case Stranger::fifo:
      return "a FIFO";
    case Stranger::folder:
      return "a folder";
    case Stranger::pastBound:
      return "a file one byte past its bound";
    case Stranger::good:
      return "a good file";
  }
  return "?";
}

// `bytes` followed by `fill` up to `size` bytes.
std::string paddedTo(std::string bytes, std::size_t size, char fill) {
  // `size` is the length of the result, not the number of fill bytes, and a longer `bytes` would
  // be cut. The 7 bytes of {"a":1} padded to a bound plus one gain bound - 6 blanks.
  bytes.resize(size, fill);
  return bytes;
}

// One reader: where it looks, a good file and one a byte past its bound, the public entry
// that reads it (describing what it gave), and the outcomes documented for each.
struct Reader {
  std::string name;
  // Has to be the very path that `read` opens, because `place` puts the stranger exactly here.
  std::filesystem::path file;
  std::string good;
  std::string pastBound;
  // Describes its result as text, so that outcomes of quite different types can come back from the
  // child process and be compared in one way.
  std::function<std::string()> read;
  std::string unreadable;  // for a link, a FIFO and a folder
  // Kept apart from `unreadable` because the two can differ: a place record past its bound still
  // gives "repeats 3", while a link in its place gives "none".
  std::string past;
  std::string readWell;
};

// The stored mirror below carries this same origin and the account "ann". Both are handed to
// `restore`, so changing one without the other would spoil the good case.
constexpr const char* kOrigin = "https://core.velto.app";
// JSON allows blanks after its end, so the padded copy of this text is still well formed and its
// length is the one reason left to refuse it.
constexpr const char* kStoredMirror =
    R"({"version":1,"account":"ann","origin":"https://core.velto.app",)"
    R"("person":"5F0C2B8E-1D4A-4C3B-9E7F-0A1B2C3D4E5F","cursor":"c1",)"
    R"("policy":{"hash":"abC1","schemas":[{"name":"s","text":"entity User;"}],)"
    R"("policies":[{"name":"p","text":"permit(\"x\");"}]},)"
    R"("entities":[{"a":{"x":"é\n","y":1.5},"z":"a/b"}]})";
// The sum stands in the name, as the 3 before ".pending". The content merely names a counted file,
// which is why the good case expects "waiting 3" and not 1.
constexpr const char* kPendingSum = ".5a3c2b1d-0e9f-4a8b-9c7d-6e5f4a3b2c1d_3.pending";

// Builds the table of readers below `root`. Each has a folder of its own, so a stranger placed for
// one can't disturb another. The lambdas capture their paths by value because they run after this
// function has returned.
std::vector<Reader> readers(const std::filesystem::path& root) {
  std::vector<Reader> all;

  const auto defaults = root / "defaults";
  // The store is given the group's name and a folder, and its file is that name with ".json"
  // added. The two spellings of the name here have to agree.
  all.push_back({"the defaults store", defaults / "group.app.velto.json", R"({"a":1})",
                 paddedTo(R"({"a":1})", AppGroupDefaults::maximumFileBytes + 1, ' '),
                 [defaults] {
                   const auto members = AppGroupDefaults("group.app.velto", defaults).all();
                   return members.empty() ? std::string("empty")
                                          : "keys " + std::to_string(members.size());
                 },
                 "empty", "empty", "keys 1"});

  const auto journeys = root / "journeys";
  JourneyReporter::Queue queue;
  // Any number but 0 would do: an unreadable file gives a queue with 0 dropped, so 5 shows that
  // the good file was really read.
  queue.dropped = 5;
  const std::string encodedQueue = JourneyReporter::encodeQueue(queue);
  all.push_back({"the journey queue", journeys / JourneyReporter::fileName, encodedQueue,
                 paddedTo(encodedQueue, JourneyReporter::maximumFileBytes + 1, ' '),
                 [journeys] {
                   // No outcome in this row is "none". A file that can't be used has to give an
                   // empty queue, not the absence of one.
                   const auto loaded = JourneyReporter::loadQueue(journeys);
                   return loaded ? "dropped " + std::to_string(loaded->dropped)
                                 : std::string("none");
                 },
                 "dropped 0", "dropped 0", "dropped 5"});

  // A compaction's pending sum of 3 that names one counted file; past its bound, the one
  // name is as long as it takes.
  const auto dropped = root / "dropped";
  // These 11 bytes end both contents. The long one has bound + 1 - 11 letters before them, which
  // makes it exactly one byte too long while its single line still has the right form.
  const std::string tail = "_1.dropped\n";
  all.push_back(
      {"the dropped counts", dropped / kPendingSum, "a" + tail,
       std::string(DroppedFailures::maximumPendingBytes + 1 - tail.size(), 'a') + tail,
       [dropped] { return "waiting " + std::to_string(DroppedFailures::waiting(dropped).count); },
       "waiting 0", "waiting 0", "waiting 3"});

  // Only the start of a place record is read, so a longer one is cut, not refused.
  const auto places = root / "places";
  // The record's 7 bytes come first and the blanks after them, so the cut drops one blank and both
  // numbers survive. Padding in front would change the outcome.
  all.push_back({"a failure report's place record", places / "record", "100.5 3",
                 paddedTo("100.5 3", ExtensionFailureReports::placeRecordBytes + 1, ' '),
                 [places] {
                   const auto record = ExtensionFailureReports::readPlace(places / "record");
                   return record ? "repeats " + std::to_string(record->repeats)
                                 : std::string("none");
                 },
                 "none", "repeats 3", "repeats 3"});

  const auto pictures = root / "pictures";
  // Used three times: hashed for the file's name, written in the head, and asked for in the
  // lookup. They must be the same text for the good case to find its entry.
  const std::string url = "https://core.velto.app/pictures/ann?size=64";
  const std::string head =
      R"({"headers":{},"status":200,"url":")" + url + R"(","userInfo":{},"version":"HTTP/1.1"})";
  // The file is one line of JSON, a line break, then the body. Padding therefore lengthens the
  // body and leaves the head intact, so the size alone is wrong.
  all.push_back({"the picture disk cache", pictures / (Sha256::hexOf(url) + ".picture"),
                 head + "\nJPEG",
                 paddedTo(head + "\nJPEG", PictureDiskCache::maximumFileBytes + 1, 'x'),
                 [pictures, url] {
                   const auto entry = PictureDiskCache(pictures).cachedResponse(url);
                   // Four bytes are enough to know the body and keep a failure's message short,
                   // should the huge file ever be accepted.
                   return entry ? "body " + entry->body.substr(0, 4) : std::string("none");
                 },
                 "none", "none", "body JPEG"});

  const auto keychain = root / "keychain";
  const SecretItemName item{"velto", "ann", std::nullopt};
  // The store itself is asked for the path, so this row doesn't depend on how items are turned
  // into file names.
  all.push_back({"the keychain's file store", FileSecretStore(keychain).file(item), "token",
                 std::string(FileSecretStore::maximumBytes + 1, 't'),
                 [keychain, item] {
                   const auto read = FileSecretStore(keychain).copy(item);
                   // The statuses are told apart because a stranger has to come back as "failed".
                   // With "not found", a secret that can't be read would look like one that was
                   // never stored.
                   switch (read.status) {
                     case SecretStatus::success:
                       return "secret " + read.data;
                     case SecretStatus::notFound:
                       return std::string("not found");
                     case SecretStatus::noStore:
                       return std::string("no store");
                     case SecretStatus::failed:
                       return std::string("failed");
                   }
                   return std::string("?");
                 },
                 "failed", "failed", "secret token"});

  // The library keeps no mirror: its caller reads the stored form back as its header says.
  const auto mirror = root / "mirror";
  all.push_back(
      {"the authority mirror's stored form", mirror / "authority.json", kStoredMirror,
       paddedTo(kStoredMirror, static_cast<std::size_t>(AuthorityAPI::maximumBytes) + 1, ' '),
       [mirror] {
         // The bound is passed in by the caller here. The result goes on to `restore` without a
         // look at how the read went, so a refused read has to end as "none" there.
         const auto form = private_files::readOwnFile(
             mirror / "authority.json", static_cast<std::size_t>(AuthorityAPI::maximumBytes));
         const auto document = AuthorityDocument::restore(form.bytes, "ann", kOrigin);
         return document ? "cursor " + document->cursor : std::string("none");
       },
       "none", "none", "cursor c1"});

  const auto information = root / "share";
  all.push_back({"a program's information file", information / "velto-widgets.json",
                 R"({"CFBundleVersion":"7"})",
                 paddedTo(R"({"CFBundleVersion":"7"})", Bundle::maximumFileBytes + 1, ' '),
                 [information] {
                   const auto bundle = Bundle::load(information / "velto-widgets.json");
                   if (!bundle) return std::string("none");
                   // A version that is missing or isn't a string leaves nothing after "version ",
                   // which differs from the expected "version 7".
                   return "version " +
                          std::string(bundle->infoValue("CFBundleVersion").string().value_or(""));
                 },
                 "none", "none", "version 7"});
  return all;
}

// Expects nothing at the reader's path yet, since making a link, a FIFO or a folder fails on an
// existing entry. It returns void because ASSERT_EQ needs that, and a failed assertion leaves this
// function but not the calling test.
void place(Stranger stranger, const Reader& reader) {
  std::filesystem::create_directories(reader.file.parent_path());
  switch (stranger) {
    case Stranger::linkToZero:
      std::filesystem::create_symlink("/dev/zero", reader.file);
      return;
    case Stranger::fifo:
      // Nobody opens the writing end, so a plain blocking open for reading would wait for ever.
      ASSERT_EQ(::mkfifo(reader.file.c_str(), 0600), 0);
      return;
    case Stranger::folder:
      std::filesystem::create_directory(reader.file);
      return;
    case Stranger::pastBound:
      // The stream is a temporary that closes at the end of the statement, so the bytes are in the
      // file before the reader's child starts.
      std::ofstream(reader.file, std::ios::binary) << reader.pastBound;
      return;
    case Stranger::good:
      std::ofstream(reader.file, std::ios::binary) << reader.good;
      return;
  }
}

TEST(FilesReadBackTest, EveryReaderEndsAtOnceWithItsOutcomeWhateverStandsInItsPlace) {
  for (const Stranger stranger : {Stranger::linkToZero, Stranger::fifo, Stranger::folder,
                                  Stranger::pastBound, Stranger::good}) {
    // A new folder for each stranger, because the paths are the same in every round and `place`
    // needs them free.
    TempFolder temp;
    for (const auto& reader : readers(temp.path())) {
      SCOPED_TRACE(reader.name + " with " + nameOf(stranger));
      place(stranger, reader);
      // A link, a FIFO and a folder share one outcome; the two regular files have their own.
      const std::string expected = stranger == Stranger::good        ? reader.readWell
                                   : stranger == Stranger::pastBound ? reader.past
                                                                     : reader.unreadable;
      EXPECT_EQ(inChildWithin(kDeadline, reader.read), expected);
    }
  }
}

TEST(FilesReadBackTest, ADefaultsFileThatIsNoFileOfOursIsMovedAsideByTheNextChange) {
  TempFolder temp;
  const auto folder = temp.path() / "defaults";
  std::filesystem::create_directories(folder);
  AppGroupDefaults defaults("group.app.velto", folder);
  std::filesystem::create_symlink("/dev/zero", defaults.file());
  EXPECT_EQ(
      inChildWithin(kDeadline,
                    [&] {
                      // The read comes first, while the link is still in place: it has to find no
                      // value and leave the store able to take the change that follows.
                      if (defaults.get("a")) return std::string("read");
                      return std::string(defaults.set("a", JSONValue(1)) ? "kept" : "refused");
                    }),
      "kept");
  // The change was made in the child, whose memory this process doesn't share, so the value can
  // only have come back through the file.
  EXPECT_EQ(defaults.get("a"), JSONValue(1));
  // `+=` adds to the name without a separator, giving "group.app.velto.json.unreadable" beside the
  // store's own file.
  auto aside = defaults.file();
  aside += ".unreadable";
  EXPECT_TRUE(std::filesystem::is_symlink(aside)) << "the link is kept, not followed";

  // A change that would write more than a read takes back is refused.
  EXPECT_FALSE(defaults.set("b", JSONValue(std::string(AppGroupDefaults::maximumFileBytes, 'b'))));
  // The letters alone fill the bound, and the key and quotes take the text past it. The refused
  // change must leave "a" as the one member.
  EXPECT_EQ(defaults.all().size(), 1u);
}

TEST(FilesReadBackTest, FilesOfOthersAreReadThroughLinksButNeverBlockOn) {
  TempFolder temp;
  const auto config = temp.path() / "config";
  std::filesystem::create_directories(config);
  ScopedEnvironment environment;
  // Both variables point into the temporary folder, so the lookup reads the file placed here and
  // not the settings of whoever runs the test.
  environment.set("HOME", temp.path().c_str());
  environment.set("XDG_CONFIG_HOME", config.c_str());
  const auto documents = [] {
    const auto folder = AppGroupContainer::documents();
    return folder ? folder->string() : std::string("none");
  };

  // With a FIFO in place of the settings the answer falls back to "Documents" below HOME.
  ASSERT_EQ(::mkfifo((config / "user-dirs.dirs").c_str(), 0600), 0);
  EXPECT_EQ(inChildWithin(kDeadline, documents), (temp.path() / "Documents").string());

  std::filesystem::remove(config / "user-dirs.dirs");
  // The text holds a literal $HOME, which the reader has to replace by the HOME set above to
  // arrive at "Papers" in the temporary folder.
  const auto settings = temp.file("settings", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  std::filesystem::create_symlink(settings, config / "user-dirs.dirs");
  EXPECT_EQ(inChildWithin(kDeadline, documents), (temp.path() / "Papers").string())
      << "the user's settings are often links";

  // Removes the link and not its target. Left in place, the stream below would write through it
  // into the settings file.
  std::filesystem::remove(config / "user-dirs.dirs");
  // The valid line comes first and the filler after it, so a reader that cut the file would still
  // answer "Papers". Expecting "Documents" shows that the whole file is refused, unlike a place
  // record.
  std::ofstream(config / "user-dirs.dirs") << paddedTo(
      "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", AppGroupContainer::maximumUserDirsBytes + 1, '#');
  EXPECT_EQ(inChildWithin(kDeadline, documents), (temp.path() / "Documents").string());
}

}  // namespace
}  // namespace velto
