// Uploading and downloading chat files, against the loopback fake Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <chrono>
#include <memory>
#include <string>

#include "client/conversations/chat_api.h"
#include "client/conversations/chat_stored_file.h"
#include "client/conversations/chat_stored_file_capture_request.h"
#include "client/core/core_client.h"
#include "client/core/task.h"
#include "client/core/velto_error.h"
#include "contract/cancellation_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/conversations/chat_files_test_support.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::failureOf;

constexpr const char* kPrepare = "velto_file_prepare";
constexpr const char* kStatus = "velto_file_status";
constexpr const char* kAccount = "person@example.com";
constexpr const char* kConversation = "c1";
constexpr const char* kFileID = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kBytesPath = "/api/conversations/c1/files/f1/bytes";
// The SHA-256 of the five bytes "hello", in lower-case hex. The body used throughout these tests
// is "hello", so manifests pair this digest with size 5 unless a case wants a mismatch.
constexpr const char* kHelloDigest =
    "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824";
// One message covers a wrong size as well as a wrong digest, so a test that expects it cannot tell
// which check failed.
constexpr const char* kDigestMismatch =
    "The original did not match its retained digest. Retry the download.";

std::string sha256Hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  ::SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : digest) {
    // High half of the byte first, so 0x2C becomes "2c". The digits are lower case because a
    // manifest digest in upper case is refused.
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

// The manifest of a file of `size` bytes with `digest`, named `name`.
std::string manifest(std::int64_t size, std::string_view digest,
                     std::string_view name = "notes.txt") {
  // The name goes into the JSON as it stands, so a caller must pass it already escaped: a
  // backslash in the name has to arrive here as two.
  return R"({"attachment_id":")" + std::string(kFileID) + R"(","name":")" + std::string(name) +
         R"(","sha256":")" + std::string(digest) + R"(","size_bytes":)" + std::to_string(size) +
         "}";
}

class ChatFilesTest : public testing::ToolClientTest {
 protected:
  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http), kAccount};
  // Redirects the folders for originals and downloads for the life of the fixture, so it must
  // exist before capture() or downloadFile() runs.
  testing::ScopedFileRoot root;

  ChatStoredFile capture(std::string_view data, std::string_view account = kAccount) {
    // The origin is the fake server's own, which leaves the account as the one thing a test can
    // make foreign.
    return ChatStoredFile::capture(data, {.name = "notes.txt",
                                          .mediaType = "text/plain",
                                          .generation = "3F2504E0-4F89-41D3-9A0C-0305E82C3302",
                                          .origin = core.origin(),
                                          .account = std::string(account)});
  }

  // velto_file_status answers with `file` and the bytes route; the route answers `reply`.
  void serve(std::string_view file, Reply reply) {
    // A download takes two calls: the status tool names the file and the route of its bytes, then
    // the client fetches that route. Both answers are set here so that they agree on the route.
    answer(kStatus, R"({"file":)" + std::string(file) + R"(,"downloadPath":")" + kBytesPath + "\"}");
    core.on("GET", kBytesPath, std::move(reply));
  }
};

TEST_F(ChatFilesTest, UploadAnnouncesTheSelectionThenStreamsItsOriginal) {
  const ChatStoredFile file = capture("hello");
  const std::string answered = R"({"attachment_id":")" + std::string(kFileID) + R"(","sha256":")" +
                               kHelloDigest + R"("})";
  // A "ready" that is not the boolean true still uploads.
  answer(kPrepare, R"({"file":)" + answered + R"(,"ready":"true","uploadPath":")" + kBytesPath +
                       "\"}");
  core.on("PUT", kBytesPath, Reply::json("{}"));

  // What comes back is the `file` object of the prepare answer, not the reply to the PUT, which is
  // a bare {} here.
  EXPECT_EQ(api.uploadFile(kConversation, file), JSONValue::parse(answered));
  const auto requests = core.requests();
  ASSERT_EQ(requests.size(), 2U);
  // The body is compared as text, so the order of the keys matters as well as their values; they
  // are expected in alphabetical order. The key the client gives the file is built from the
  // captured file's id.
  EXPECT_EQ(requests[0].body,
            R"({"clientFileKey":"chat:file:)" + file.id +
                R"(","conversationId":"c1","draftGeneration":"3F2504E0-4F89-41D3-9A0C-0305E82C3302",)"
                R"("expectedAccount":"person@example.com","mediaType":"text/plain","name":"notes.txt",)"
                R"("sha256":")" + kHelloDigest + R"(","sizeBytes":5})");
  EXPECT_EQ(requests[1].method, "PUT");
  EXPECT_EQ(requests[1].body, "hello");
  EXPECT_EQ(requests[1].header("content-type"), "application/octet-stream");
  // Uploading leaves the original for the caller to release.
  EXPECT_TRUE(std::filesystem::exists(file.localURL()));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ChatFilesTest, UploadOfAReadyFileNeedsNoOriginal) {
  const ChatStoredFile file = capture("hello");
  // Drops the stored original, so the upload below can succeed only if a ready answer makes the
  // client skip reading it.
  file.releaseAfterAcceptance();
  answer(kPrepare, R"({"file":{"sha256":")" + std::string(kHelloDigest) +
                       R"("},"ready":true,"uploadPath":")" + kBytesPath + "\"}");
  const JSONValue ready = api.uploadFile(kConversation, file);
  EXPECT_EQ(ready["sha256"].string(), kHelloDigest);
  EXPECT_EQ(core.requestCount(), 1U);

  // Without "ready" the original is needed, and it is gone.
  answer(kPrepare, R"({"file":{"sha256":")" + std::string(kHelloDigest) + R"("},"uploadPath":")" +
                       kBytesPath + "\"}");
  const auto error = failureOf<VeltoError>([&] { (void)api.uploadFile(kConversation, file); });
  ASSERT_TRUE(error);
  EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::invalidInput,
                                   std::string(ChatStoredFile::originalMissing)));
  // One more request than before, the second prepare call. The missing original is noticed after
  // that answer and before a PUT goes out.
  EXPECT_EQ(core.requestCount(), 2U);
}

TEST_F(ChatFilesTest, UploadRefusesAnAnswerItCannotTrust) {
  const ChatStoredFile file = capture("hello");
  const std::string digest = kHelloDigest;
  // In order: no file object, a digest other than the one announced, a route that does not end in
  // /bytes, a parent segment, and the same segment percent-encoded. The third answer is also
  // ready, which shows that the route is checked even when there is nothing left to upload.
  const std::string cases[] = {
      R"({"uploadPath":"/api/conversations/c1/f/bytes"})",
      R"({"file":{"sha256":")" + std::string(64, 'a') + R"("},"uploadPath":"/api/conversations/c1/f/bytes"})",
      R"({"file":{"sha256":")" + digest + R"("},"ready":true,"uploadPath":"/api/conversations/c1/f"})",
      R"({"file":{"sha256":")" + digest + R"("},"uploadPath":"/api/conversations/x/../bytes"})",
      R"({"file":{"sha256":")" + digest + R"("},"uploadPath":"/api/conversations/x/%2e%2e/bytes"})",
  };
  for (const auto& reply : cases) {
    SCOPED_TRACE(reply);
    core.clearRequests();
    answer(kPrepare, reply);
    const auto error = failureOf<VeltoError>([&] { (void)api.uploadFile(kConversation, file); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, VeltoError::unreadable(kPrepare));
    // The prepare call is the one request, so no bytes left for a route that was refused.
    EXPECT_EQ(core.requestCount(), 1U);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ChatFilesTest, UploadChecksTheAccountBeforeAnythingIsSent) {
  const ChatStoredFile file = capture("hello");
  // Shares the tools and Core client of `api` and differs in having no account, so the failure can
  // come from nothing else.
  const ChatAPI anonymous{api.tools, api.core, std::nullopt};
  auto error = failureOf<VeltoError>([&] { (void)anonymous.uploadFile(kConversation, file); });
  ASSERT_TRUE(error);
  EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unauthorized,
                                   "Sign in to the original account before uploading."));
  const ChatStoredFile foreign = capture("hello", "someone@example.com");
  error = failureOf<VeltoError>([&] { (void)api.uploadFile(kConversation, foreign); });
  ASSERT_TRUE(error);
  EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unauthorized,
                                   "This saved file belongs to another account or server."));
  // A conversation id with a space counts as a caller's mistake, not a user's: it breaks a
  // contract and throws UnexpectedFailure. The two account failures above are ordinary VeltoErrors
  // and add no violation, hence the single one expected below.
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.uploadFile("c 1", file); }));
  EXPECT_EQ(core.requestCount(), 0U);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "one selected conversation",
                                      "VeltoClient/chat_files.cpp")));
}

TEST(ChatAPIFiles, FileRoutesArePlainSegments) {
  struct Case {
    const char* path;
    bool plain;
  };
  // A route needs the exact prefix, at least one segment after it and /bytes at the very end.
  // Escapes are judged by what they decode to: %20 passes although a raw space does not, while
  // encoded dots, slashes, backslashes and control characters fail like their raw forms. A
  // malformed escape such as %zz fails too.
  const Case cases[] = {
      {"/api/conversations/c1/files/f1/bytes", true},
      {"/api/conversations/c%201/bytes", true},
      {"/api/conversations/bytes", false},
      {"/api/conversations//bytes", false},
      {"/api/conversations/c1//f1/bytes", false},
      {"/api/conversations/c1/../bytes", false},
      {"/api/conversations/c1/%2e%2e/bytes", false},
      {"/api/conversations/c1/%2E/bytes", false},
      {"/api/conversations/c1%2f..%2fx/bytes", false},
      {"/api/conversations/c1%5cx/bytes", false},
      {"/api/conversations/c1\\x/bytes", false},
      {"/api/conversations/c1?x=/bytes", false},
      {"/api/conversations/c1#/bytes", false},
      {"/api/conversations/c 1/bytes", false},
      {"/api/conversations/c1%zz/bytes", false},
      {"/api/conversations/c1%00/bytes", false},
      {"/api/conversations/c1%0a/bytes", false},
      {"/api/other/c1/bytes", false},
      {"/api/conversations/c1/bytes/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ChatAPI::isFileRoute(c.path), c.plain);
  }
}

TEST_F(ChatFilesTest, FileBytesAreVerifiedAgainstTheManifest) {
  const std::string file = manifest(5, kHelloDigest);
  // The same manifest with its members in another order and the size written as 5.0.
  serve(R"({"size_bytes":5.0,"sha256":")" + std::string(kHelloDigest) +
            R"(","name":"notes.txt","attachment_id":")" + kFileID + "\"}",
        Reply::text("hello"));
  // Passes because the two manifests are compared as values: the order of members does not count,
  // and 5.0 equals 5.
  EXPECT_EQ(api.fileBytes(kConversation, JSONValue::parse(file)), "hello");
  const auto requests = core.requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].body, R"({"conversationId":"c1","expectedAccount":"person@example.com",)"
                              R"("fileId":")" + std::string(kFileID) + "\"}");
  EXPECT_EQ(requests[1].path, kBytesPath);
  EXPECT_EQ(requests[1].header("authorization"), "Bearer " + tokens->accessToken());
}

TEST_F(ChatFilesTest, FileBytesRefuseWhatDoesNotMatch) {
  struct Case {
    const char* name;
    std::string manifest;
    std::string body;
    std::optional<std::string> statusFile;  // the manifest when none
    VeltoError failure;
    // How far the client gets before refusing: 0 means the manifest itself was rejected, 1 that
    // the status answer was, and 2 that the bytes were fetched and then failed the check.
    std::size_t requests;
  };
  // The real digest with its last digit changed from 4 to 5, so it is well formed but belongs to
  // another file.
  const std::string other = std::string(kHelloDigest).substr(0, 63) + "5";
  // The first case keeps the true digest of "hello" and claims 6 bytes, so the size alone gives it
  // away. The upper-case digest fails because the digests are compared as exact text. 26,214,401
  // is 25 × 1,024 × 1,024 plus one, the first size over the limit.
  const Case cases[] = {
      {"a body one byte short", manifest(6, kHelloDigest), "hello", std::nullopt,
       VeltoError(VeltoError::Code::unreadable, kDigestMismatch), 2},
      {"an upper-case manifest digest", manifest(5, "2CF24DBA5FB0A30E26E83B2AC5B9E29E1B161E5C1FA7425E73043362938B9824"),
       "hello", std::nullopt, VeltoError(VeltoError::Code::unreadable, kDigestMismatch), 2},
      {"a size over 25 MiB", manifest(26'214'401, kHelloDigest), "", std::nullopt,
       VeltoError::unreadable("file manifest"), 0},
      {"a negative size", manifest(-1, kHelloDigest), "", std::nullopt,
       VeltoError::unreadable("file manifest"), 0},
      {"an id that is no UUID", R"({"attachment_id":"f1","sha256":"x","size_bytes":1})", "",
       std::nullopt, VeltoError::unreadable("file manifest"), 0},
      {"a status answer about another file", manifest(5, kHelloDigest), "hello",
       manifest(5, other), VeltoError::unreadable(kStatus), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core.clearRequests();
    // Most cases have the server repeat the manifest the client holds; a case with its own
    // statusFile makes the two disagree.
    serve(c.statusFile.value_or(c.manifest), Reply::text(c.body));
    const auto error =
        failureOf<VeltoError>([&] { (void)api.fileBytes(kConversation, JSONValue::parse(c.manifest)); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, c.failure);
    EXPECT_EQ(core.requestCount(), c.requests);
  }
  // A manifest of 0 bytes takes an empty body.
  core.clearRequests();
  const std::string empty = manifest(0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  serve(empty, Reply::text(""));
  EXPECT_EQ(api.fileBytes(kConversation, JSONValue::parse(empty)), "");
}

TEST_F(ChatFilesTest, DownloadWritesOnePrivateFileInANewFolder) {
  // After C++ and JSON unescaping the name is a/b\c.txt, with one separator of each kind, and both
  // turn into underscores.
  const std::string file = manifest(5, kHelloDigest, "a/b\\\\c.txt");
  serve(file, Reply::text("hello"));
  const std::filesystem::path first = api.downloadFile(kConversation, JSONValue::parse(file));
  // The same file again must get a folder of its own, so the second copy neither overwrites the
  // first nor needs another name.
  const std::filesystem::path second = api.downloadFile(kConversation, JSONValue::parse(file));
  EXPECT_EQ(first.filename(), "a_b_c.txt");
  EXPECT_EQ(testing::fileText(first), "hello");
  EXPECT_EQ(testing::permissions(first), 0600U);
  EXPECT_EQ(first.parent_path().parent_path(), root.downloads());
  EXPECT_TRUE(first.parent_path().filename().string().starts_with("velto-file-"));
  EXPECT_EQ(testing::permissions(first.parent_path()), 0700U);
  EXPECT_NE(first.parent_path(), second.parent_path());
  // The finished file is alone in its folder, so no partial or temporary file stays beside it.
  EXPECT_THAT(testing::entriesUnder(first.parent_path()), ElementsAre(first));
}

TEST(ChatAPIFiles, SafeDownloadNames) {
  struct Case {
    const char* name;
    const char* safe;
  };
  // The longest name accepted and the shortest one refused. Both strings must outlive the table,
  // which keeps pointers into them.
  const std::string longest(255, 'n');
  const std::string tooLong(256, 'n');
  // Separators, control characters and the direction override U+202E each become one underscore,
  // while accents and emoji stay. Dots are harmless once the slashes are gone, so ../../etc/passwd
  // keeps them. A name that is empty, a lone . or .., or over 255 bytes is replaced by the
  // fallback and not shortened.
  const Case cases[] = {
      {"notes.txt", "notes.txt"},
      {"a/b\\c.txt", "a_b_c.txt"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"tab\there", "tab_here"},
      {"right\u202Eleft.txt", "right_left.txt"},
      {"caf\u00E9 \U0001F600.pdf", "caf\u00E9 \U0001F600.pdf"},
      {"", "id"},
      {".", "id"},
      {"..", "id"},
      {longest.c_str(), longest.c_str()},
      {tooLong.c_str(), "id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChatAPI::safeDownloadName(c.name, "id"), c.safe);
  }
  // A string with a zero byte cannot go through the table's C strings, where it would end at "a",
  // so it is built here with its length.
  EXPECT_EQ(ChatAPI::safeDownloadName(std::string("a\0b", 3), "id"), "a_b");
}

TEST_F(ChatFilesTest, DownloadTakesTwentyFiveMebibytesAndNotOneByteMore) {
  std::string bytes(ChatStoredFile::maximumBytes, '\0');
  // Builds locally the bytes that Reply::generated is expected to send, so that the digest in the
  // manifest fits the served body.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = Reply::generatedByte(i);
  const std::string file = manifest(ChatStoredFile::maximumBytes, sha256Hex(bytes));
  serve(file, Reply::generated(ChatStoredFile::maximumBytes));
  const std::filesystem::path path = api.downloadFile(kConversation, JSONValue::parse(file));
  EXPECT_EQ(std::filesystem::file_size(path), bytes.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print two 25 MiB strings.
  EXPECT_TRUE(testing::fileText(path) == bytes);

  // A chunked reply announces no length up front, so the extra byte can be noticed only while the
  // body is being read. The status answer set by serve() still stands.
  core.on("GET", kBytesPath, Reply::generated(ChatStoredFile::maximumBytes + 1).chunked());
  const auto error =
      failureOf<VeltoError>([&] { (void)api.downloadFile(kConversation, JSONValue::parse(file)); });
  ASSERT_TRUE(error);
  EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unreadable,
                                   "The file response exceeded its limit."));
  // Only the first download's folder remains.
  EXPECT_THAT(testing::entriesUnder(root.downloads()),
              ElementsAre(path.parent_path(), path));
}

TEST_F(ChatFilesTest, DownloadOfOtherBytesLeavesNothing) {
  // One wrong byte at the right length, a body one byte short, and a longer body that begins with
  // the right bytes.
  const std::string cases[] = {"hellO", "hell", "hello, and more"};
  for (const auto& body : cases) {
    SCOPED_TRACE(body);
    const std::string file = manifest(5, kHelloDigest);
    serve(file, Reply::text(body));
    const auto error =
        failureOf<VeltoError>([&] { (void)api.downloadFile(kConversation, JSONValue::parse(file)); });
    ASSERT_TRUE(error);
    EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unreadable, kDigestMismatch));
    // The listing includes folders, so the new folder made for the download must be gone too, not
    // just the file in it.
    EXPECT_THAT(testing::entriesUnder(root.downloads()), IsEmpty());
  }
  // A manifest without a name is refused before any call.
  core.clearRequests();
  const auto error = failureOf<VeltoError>([&] {
    (void)api.downloadFile(kConversation,
                           JSONValue::parse(R"({"attachment_id":")" + std::string(kFileID) +
                                            R"(","sha256":"x","size_bytes":1})"));
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, VeltoError::unreadable("file manifest"));
  EXPECT_EQ(core.requestCount(), 0U);
}

TEST_F(ChatFilesTest, CancellingMidTransferRemovesThePartialFile) {
  const std::string file = manifest(5, kHelloDigest);
  // Three of the five bytes, then nothing until the server stops.
  serve(file, Reply::events({"hel"}, std::chrono::milliseconds(0)).holdOpen());
  auto task = spawn([&] { return api.downloadFile(kConversation, JSONValue::parse(file)); });
  // The first request is the status call and the second the fetch of the bytes. Waiting for both
  // makes the cancel land in the transfer and not before it.
  ASSERT_TRUE(core.waitForRequests(2, std::chrono::seconds(5)));
  task.cancel();
  // get() waits for the task to finish, so its cleanup is done before the folder is listed.
  EXPECT_THROW((void)task.get(), CancellationError);
  EXPECT_THAT(testing::entriesUnder(root.downloads()), IsEmpty());
  core.stop();
}

}  // namespace
}  // namespace velto
