/*
 * Exercises the bounded file reads of private_files on regular files, symbolic links, FIFOs, a
 * socket, a folder, a device and kernel files. Most tests lay out a TempFolder, call one read for
 * each table row and pass the result to outcome(), so that a row can state the bytes or the errno
 * as one text. Reads that might block are run through inChildWithin with five seconds each. The
 * test of a throwing read stays in this process, because descriptorOpenOn looks at this process's
 * own descriptors.
 */
#include "client/core/private_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>

#include "tests/support/child_deadline.h"
#include "tests/support/temp_folder.h"

namespace velto {
namespace {

// The bound is inclusive: a file of 64 bytes is read, and one of 65 gives EFBIG.
constexpr std::size_t kBound = 64;

// What readOwnFile gives, as one text: the bytes, or the errno's name.
std::string outcome(const private_files::BoundedRead& read) {
  // Success is decided by the error alone, so an empty file gives "bytes: " with nothing after it
  // and differs from every failure.
  if (read.error == 0) return "bytes: " + read.bytes;
  // A failed read must hand back no bytes. No row expects this text, so bytes left beside an error
  // fail the test.
  if (!read.bytes.empty()) return "bytes beside an error";
  switch (read.error) {
    case ENOENT:
      return "ENOENT";
    case ELOOP:
      return "ELOOP";
    case EISDIR:
      return "EISDIR";
    case ENXIO:
      return "ENXIO";
    case EFBIG:
      return "EFBIG";
    case EACCES:
      return "EACCES";
    default:
      // An errno without a case, such as ENOTDIR, becomes its strerror text, and the row that
      // expects it builds the same text.
      return std::string("errno ") + std::strerror(read.error);
  }
}

// Whether a descriptor of this process is open on `file`.
bool descriptorOpenOn(const std::filesystem::path& file) {
  // The links in /proc/self/fd name the resolved path of an open file, so the wanted path is
  // resolved too. A temporary folder reached through a link would otherwise never match.
  const auto wanted = std::filesystem::canonical(file);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // A descriptor may be gone by the time its link is read. The error code form then skips the
    // entry where the other form would throw.
    if (std::filesystem::read_symlink(entry.path(), error) == wanted && !error) return true;
  }
  return false;
}

TEST(ReadOwnFileTest, ReadsOnlyARegularFileWithinItsBoundAndEndsAtOnceOtherwise) {
  TempFolder temp;
  const auto& folder = temp.path();
  const std::string exact(kBound, 'x');
  // Nobody writes to this FIFO, so a plain blocking open for reading would wait for a writer and
  // not return.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", folder / "zero");
  std::filesystem::create_symlink(temp.file("target", "linked"), folder / "link");
  std::filesystem::create_directory(folder / "folder");
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (folder / "socket").string();
  // sun_path is a small fixed array. Strictly less leaves room for the closing NUL, which the copy
  // of size() + 1 bytes takes along.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  // /dev/zero stands here twice: through a link it is ELOOP whatever the link points to, and named
  // directly it is ENXIO because it is no regular file. The last row uses the regular file "good"
  // as if it were a folder.
  const struct {
    std::filesystem::path file;
    std::string expected;
  } cases[] = {
      {temp.file("good", "{\"a\":1}"), "bytes: {\"a\":1}"},
      {temp.file("empty", ""), "bytes: "},
      {temp.file("exact", exact), "bytes: " + exact},
      {temp.file("past", exact + "x"), "EFBIG"},
      {folder / "absent", "ENOENT"},
      {folder / "zero", "ELOOP"},
      {folder / "link", "ELOOP"},
      {folder / "fifo", "ENXIO"},
      {"/dev/zero", "ENXIO"},
      {folder / "socket", "ENXIO"},
      {folder / "folder", "EISDIR"},
      {folder / "good" / "below", "errno " + std::string(std::strerror(ENOTDIR))},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.file.string());
    EXPECT_EQ(inChildWithin(std::chrono::seconds(5),
                            [&] { return outcome(private_files::readOwnFile(row.file, kBound)); }),
              row.expected);
  }
  ::close(socket);
}

TEST(ReadOwnFileTest, AFifoWithAWriterIsStillRefused) {
  // A writer holding the FIFO open would make a blocking read wait for its bytes.
  TempFolder temp;
  const auto fifo = temp.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(inChildWithin(std::chrono::seconds(5),
                          [&] {
                            // The reader comes first, because a non-blocking open for writing
                            // fails with ENXIO while no reader has the FIFO open. Both descriptors
                            // stay open during the read below.
                            const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
                            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                            // This text differs from the expected "ENXIO", so a failed setup
                            // cannot pass for the refusal under test.
                            if (reader < 0 || writer < 0) return std::string("no writer");
                            return outcome(private_files::readOwnFile(fifo, kBound));
                          }),
            "ENXIO");
}

// With a limit of 4, "0123456789" gives "0123" where readOwnFile would give EFBIG, and "01" comes
// back whole. What is no regular file is refused with the same errors as there.
TEST(ReadOwnFileTest, TheStartOfALongerFileIsCutAndTheRestRefusedAlike) {
  TempFolder temp;
  const auto& folder = temp.path();
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", folder / "zero");
  const struct {
    std::filesystem::path file;
    std::string expected;
  } cases[] = {
      {temp.file("long", "0123456789"), "bytes: 0123"},
      {temp.file("short", "01"), "bytes: 01"},
      {folder / "zero", "ELOOP"},
      {folder / "fifo", "ENXIO"},
      {folder, "EISDIR"},
      {folder / "absent", "ENOENT"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.file.string());
    EXPECT_EQ(inChildWithin(std::chrono::seconds(5),
                            [&] { return outcome(private_files::readOwnFileStart(row.file, 4)); }),
              row.expected);
  }
}

TEST(ReadOwnFileTest, TheFileIsClosedWhenTheReadThrows) {
  // A start longer than any string can hold: making room for it throws once the file is
  // open, and the file is closed all the same.
  TempFolder temp;
  const auto file = temp.file("record", "0123");
  EXPECT_THROW(
      (void)private_files::readOwnFileStart(file, std::numeric_limits<std::size_t>::max()),
      std::length_error);
  // The read after this one shows that the file itself is still readable, so the exception came
  // from the length asked for.
  EXPECT_FALSE(descriptorOpenOn(file));
  EXPECT_EQ(outcome(private_files::readOwnFileStart(file, 4)), "bytes: 0123");
}

// Following a link does not lift the check of what lies behind it: the link to /dev/zero that is
// ELOOP for readOwnFile is ENXIO here, and a dangling link is ENOENT.
TEST(ReadOwnFileTest, AFileNamedBySomeoneElseIsReadThroughItsLinks) {
  TempFolder temp;
  const auto& folder = temp.path();
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", folder / "zero");
  std::filesystem::create_symlink(folder / "fifo", folder / "to-fifo");
  std::filesystem::create_symlink(temp.file("target", "linked"), folder / "link");
  std::filesystem::create_symlink(folder / "absent", folder / "dangling");
  const struct {
    std::filesystem::path file;
    std::string expected;
  } cases[] = {
      {folder / "link", "bytes: linked"},
      {folder / "zero", "ENXIO"},
      {folder / "to-fifo", "ENXIO"},
      {folder / "dangling", "ENOENT"},
      {temp.file("past", std::string(kBound + 1, 'x')), "EFBIG"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.file.string());
    EXPECT_EQ(
        inChildWithin(std::chrono::seconds(5),
                      [&] { return outcome(private_files::readFollowingLinks(row.file, kBound)); }),
        row.expected);
  }
}

TEST(ReadOwnFileTest, TheKernelsFilesReadThoughTheirSizeSaysNothing) {
  // /proc gives a size of 0 and /sys a page: neither is taken for the length.
  const auto stat = private_files::readOwnFile("/proc/self/stat", 4096);
  EXPECT_EQ(stat.error, 0);
  // The process name stands in parentheses near the start of this file, so finding its end shows
  // that real content was read.
  EXPECT_NE(stat.bytes.find(") "), std::string::npos);
  // The reported size of 0 is within the bound of 4, so EFBIG can only come from counting the
  // bytes read.
  EXPECT_EQ(private_files::readOwnFile("/proc/self/stat", 4).error, EFBIG);
  // Not every environment has this file. Its reported size of a page is far over the bound of 64,
  // yet the read must succeed because the content is short.
  if (std::filesystem::exists("/sys/class/net/lo/type")) {
    EXPECT_EQ(private_files::readOwnFile("/sys/class/net/lo/type", 64).bytes, "772\n");
  }
}

TEST(ReadOwnFileTest, AFileOfManyPiecesIsReadWhole) {
  TempFolder temp;
  std::string bytes(200'000, '\0');
  // The letters repeat every 26 bytes, which divides no power of two, so pieces of such a size put
  // in the wrong order would show.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  const auto file = temp.file("large", bytes);
  const auto read = private_files::readOwnFile(file, bytes.size());
  EXPECT_EQ(read.error, 0);
  EXPECT_EQ(read.bytes, bytes);
  EXPECT_EQ(private_files::readOwnFile(file, bytes.size() - 1).error, EFBIG);
}

}  // namespace
}  // namespace velto
