/*
 * Checks the record of a file attached to a chat draft and the private copy of its bytes on disk.
 * Capture validates the input, writes the bytes under a folder named by the custody, and returns a
 * record from which the path can be found again until release deletes the file. The record has two
 * JSON forms: the stored form keeps the custody, while the draft form omits it and has it
 * recomputed when read. Tests that capture first open a `ScopedFileRoot`, whose folder they then
 * inspect, and pass in a manual clock where the order or a file's age matters.
 */
#include "client/conversations/chat_stored_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "client/conversations/chat_stored_file_capture_request.h"
#include "client/core/clock.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/conversations/chat_files_test_support.h"
#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

// A valid record with no file behind it, for tests of the fields alone. Each call returns a fresh
// copy, so a test may spoil one member without touching the others. The mixed case of the two
// UUIDs is deliberate input: both spellings are accepted, whereas the digests must be lower case.
ChatStoredFile sample() {
  return ChatStoredFile{"3f2504e0-4f89-41d3-9a0c-0305e82c3301",
                        "3F2504E0-4F89-41D3-9A0C-0305E82C3302",
                        "notes.pdf",
                        "application/pdf",
                        12,
                        std::string(64, 'a'),
                        "0001700000000000:3f2504e0-4f89-41d3-9a0c-0305e82c3301",
                        std::string(64, 'b')};
}

TEST(HasControlCharacter, LooksAtEveryScalar) {
  struct Case {
    const char* text;
    bool control;
  };
  // Invisible format characters such as the soft hyphen and the zero-width joiner count as control
  // characters here, beside tab, line feed and delete. The emoji guards against a test by bytes:
  // its UTF-8 form is F0 9F 98 80, and the last three bytes would be control codes if each were
  // read as a scalar.
  const Case cases[] = {
      {"", false},          {"plain letters", false}, {"\U0001F600 emoji", false},
      {"tab\there", true},  {"line\n", true},         {"soft\u00ADhyphen", true},
      {"a\u200Djoiner", true}, {"\u200Emark", true},  {"\x7F", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hasControlCharacter(c.text), c.control);
  }
}

TEST(ChatStoredFile, WellFormedness) {
  EXPECT_TRUE(sample().isWellFormed());
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; each edits the copy
    // it is given.
    void (*change)(ChatStoredFile&);
    bool wellFormed;
  };
  // Limits come in pairs where both sides matter: 255 and 256 scalars for the name, 200 and 201
  // bytes for the media type, and the maximum size and one byte more. Apart from those accepted
  // limits, each row spoils one member, so a wrong result points at one rule.
  const Case cases[] = {
      {"id not a UUID", [](ChatStoredFile& f) { f.id = "notes"; }, false},
      {"generation not a UUID", [](ChatStoredFile& f) { f.generation = ""; }, false},
      {"name of 255 scalars", [](ChatStoredFile& f) { f.name = std::string(255, 'n'); }, true},
      {"name of 256 scalars", [](ChatStoredFile& f) { f.name = std::string(256, 'n'); }, false},
      {"empty name", [](ChatStoredFile& f) { f.name = ""; }, false},
      {"name with a line feed", [](ChatStoredFile& f) { f.name = "a\nb"; }, false},
      {"media type with a trailing space", [](ChatStoredFile& f) { f.mediaType = "text/plain "; },
       false},
      {"media type of 200 bytes", [](ChatStoredFile& f) { f.mediaType = std::string(200, 'm'); },
       true},
      {"media type of 201 bytes", [](ChatStoredFile& f) { f.mediaType = std::string(201, 'm'); },
       false},
      {"largest size", [](ChatStoredFile& f) { f.sizeBytes = ChatStoredFile::maximumBytes; }, true},
      {"size over 25 MiB", [](ChatStoredFile& f) { f.sizeBytes = ChatStoredFile::maximumBytes + 1; },
       false},
      {"negative size", [](ChatStoredFile& f) { f.sizeBytes = -1; }, false},
      {"upper-case digest", [](ChatStoredFile& f) { f.sha256 = std::string(64, 'A'); }, false},
      {"short custody", [](ChatStoredFile& f) { f.custody = std::string(63, 'b'); }, false},
      {"order of 101", [](ChatStoredFile& f) { f.order = std::string(101, 'o'); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChatStoredFile file = sample();
    c.change(file);
    EXPECT_EQ(file.isWellFormed(), c.wellFormed);
  }
}

TEST(ChatStoredFile, StoredFormRequiresAWellFormedRecord) {
  testing::expectRoundTrip(sample());
  const JSONValue stored = StoredForm::encode(sample());
  // Eight members means the custody is stored here, unlike in the draft form, which has seven.
  EXPECT_EQ(stored.object()->size(), 8U);
  EXPECT_EQ(stored["sizeBytes"].intValue(), 12);

  // Each edit starts from its own copy of the valid form, so the three failures cannot mix. An
  // upper-case digest is still a string and fails only the check of the finished record, while a
  // missing member fails earlier with its own kind of error.
  JSONValue upper = stored;
  upper.object()->insertOrAssign("sha256", std::string(64, 'A'));
  testing::expectDecodingError<ChatStoredFile>(upper.encoded(), DecodingError::Kind::dataCorrupted,
                                               "id", "invalid retained file selection");
  JSONValue fractional = stored;
  // A size of 12.5 must be an error; rounding it to 12 would silently describe a different file.
  fractional.object()->insertOrAssign("sizeBytes", 12.5);
  EXPECT_THROW((void)StoredForm::decode<ChatStoredFile>(fractional), DecodingError);
  JSONValue missing = stored;
  missing.object()->erase("custody");
  testing::expectDecodingError<ChatStoredFile>(missing.encoded(), DecodingError::Kind::keyNotFound,
                                               "", "No value associated with key \"custody\".");
}

TEST(ChatStoredFile, DraftValueLeavesOutTheCustody) {
  // Installed before the first call so that the valid draft can be shown to raise nothing and the
  // broken one exactly one violation.
  ScopedContractRecorder contracts;
  const JSONValue draft = sample().draftValue();
  EXPECT_EQ(draft, JSONValue::parse(
                       R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301",)"
                       R"("generation":"3F2504E0-4F89-41D3-9A0C-0305E82C3302","name":"notes.pdf",)"
                       R"("media_type":"application/pdf","size_bytes":12,"sha256":")" +
                       std::string(64, 'a') +
                       R"(","order":"0001700000000000:3f2504e0-4f89-41d3-9a0c-0305e82c3301"})"));
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
  ChatStoredFile broken = sample();
  broken.name = "";
  // Unlike `localURL`, this call reports the broken record and still returns a value, here with
  // the empty name in it. The test therefore reads the result instead of expecting a throw.
  const JSONValue brokenDraft = broken.draftValue();
  EXPECT_EQ(brokenDraft["name"].string(), "");
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(IsViolation(ContractKind::precondition,
                                                 "validated immutable selection",
                                                 "VeltoClient/chat_stored_file.cpp")));
}

constexpr const char* kGeneration = "3F2504E0-4F89-41D3-9A0C-0305E82C3302";
constexpr const char* kOrigin = "https://core.example";
constexpr const char* kAccount = "person@example.com";
// The expected SHA-256 of the five bytes `hello`, written out so that the result is compared with
// a fixed value and not with a second run of the same code.
constexpr const char* kHelloDigest =
    "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824";

// Counts milliseconds from the Unix epoch. A fixed time makes the numeric prefix of an order
// predictable.
std::shared_ptr<ManualClock> clockAt(std::int64_t milliseconds) {
  return std::make_shared<ManualClock>(Date(std::chrono::milliseconds(milliseconds)));
}

// Holds the name, type, draft and account fixed and leaves open the three inputs that the tests
// vary. `after` is the order of the selection before, or nothing for the first one.
ChatStoredFile captured(std::string_view data, std::optional<std::string> after,
                        const std::shared_ptr<ManualClock>& clock) {
  return ChatStoredFile::capture(data, {.name = "notes.txt",
                                        .mediaType = "text/plain",
                                        .generation = kGeneration,
                                        .origin = kOrigin,
                                        .account = kAccount,
                                        .after = std::move(after),
                                        .clock = clock});
}

TEST(ChatStoredFile, CaptureKeepsTheBytesInAPrivateFile) {
  // Must exist before the capture, since the expected path below starts from this root.
  testing::ScopedFileRoot root;
  ScopedContractRecorder contracts;
  const ChatStoredFile file = captured("hello", std::nullopt, clockAt(1'700'000'000'000));
  EXPECT_TRUE(file.isWellFormed());
  EXPECT_EQ(file.generation, kGeneration);
  EXPECT_EQ(file.sizeBytes, 5);
  EXPECT_EQ(file.sha256, kHelloDigest);
  // The count is the clock's milliseconds padded to sixteen digits: 1700000000000 has thirteen, so
  // three zeros go in front. The id after the colon tells apart two files with the same count.
  EXPECT_EQ(file.order, "0001700000000000:" + file.id);
  EXPECT_EQ(file.custody, ChatStoredFile::custodyOf(kOrigin, kAccount));

  const std::filesystem::path url = file.localURL();
  EXPECT_EQ(url, root.originals() / file.custody / file.id);
  EXPECT_EQ(testing::fileText(url), "hello");
  // The owner alone can read the file, and the two folders above it admit the owner alone as well.
  EXPECT_EQ(testing::permissions(url), 0600U);
  EXPECT_EQ(testing::permissions(url.parent_path()), 0700U);
  EXPECT_EQ(testing::permissions(root.originals()), 0700U);
  // Only the original itself: no temporary file or index beside it.
  EXPECT_THAT(testing::entriesUnder(url.parent_path()), ::testing::ElementsAre(url));
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

TEST(ChatStoredFile, CaptureRemovesWhatAKilledCaptureLeftBehind) {
  testing::ScopedFileRoot root;
  const auto clock = clockAt(1'700'000'000'000);
  // The first capture is made for its folder: the leftovers must lie where the second capture will
  // write.
  const auto folder =
      std::filesystem::path(captured("a", std::nullopt, clock).localURL()).parent_path();
  const auto stale = folder / ".velto-part-Ab12Cd";
  const auto young = folder / ".velto-part-Ef34Gh";
  // The stream is a temporary and closes at the end of the statement. The times must be set after
  // that, because a later write would overwrite them.
  std::ofstream(stale) << "half";
  std::ofstream(young) << "half";
  // Ages are set against the manual clock, not the real one, because the capture is given that
  // clock. The conversion is needed as file times use a clock of their own.
  const auto written = std::chrono::file_clock::from_sys(clock->now());
  std::filesystem::last_write_time(stale, written - std::chrono::hours(2));
  std::filesystem::last_write_time(young, written - std::chrono::minutes(10));
  (void)captured("b", std::nullopt, clock);
  EXPECT_FALSE(std::filesystem::exists(stale));
  // A ten-minute-old partial file may belong to a capture that is still running, so it stays; one
  // of two hours is removed. The limit lies somewhere between, and this test does not fix it more
  // closely.
  EXPECT_TRUE(std::filesystem::exists(young));
}

TEST(ChatStoredFile, CaptureBoundsEachFieldWithItsOwnWords) {
  // Both buffers must outlive the table, which holds views into them. At 25 MiB they are
  // 26,214,400 bytes and one byte more.
  const std::string atLimit(ChatStoredFile::maximumBytes, 'x');
  const std::string overLimit(ChatStoredFile::maximumBytes + 1, 'x');
  struct Case {
    const char* name;
    std::string_view data;
    std::string fileName;
    std::string mediaType;
    // The expected message, or nothing when the capture should succeed.
    std::optional<std::string_view> failure;
  };
  const Case cases[] = {
      {"empty data", "", "a.txt", "text/plain", std::nullopt},
      {"25 MiB", atLimit, "a.txt", "text/plain", std::nullopt},
      {"one byte over", overLimit, "a.txt", "text/plain", ChatStoredFile::tooLarge},
      {"name of 255 scalars", "x", std::string(255, 'n'), "text/plain", std::nullopt},
      {"name of 256 scalars", "x", std::string(256, 'n'), "text/plain",
       ChatStoredFile::unusableName},
      {"empty name", "x", "", "text/plain", ChatStoredFile::unusableName},
      {"name with a line feed", "x", "a\nb", "text/plain", ChatStoredFile::unusableName},
      {"media type with a trailing space", "x", "a.txt", "text/plain ",
       ChatStoredFile::unusableMediaType},
      {"media type of 201 bytes", "x", "a.txt", std::string(201, 'm'),
       ChatStoredFile::unusableMediaType},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new root for each row, so the check for an empty folder cannot be upset by the files of
    // the rows that succeed.
    testing::ScopedFileRoot root;
    const auto capture = [&] {
      return ChatStoredFile::capture(c.data, {.name = c.fileName,
                                              .mediaType = c.mediaType,
                                              .generation = kGeneration,
                                              .origin = kOrigin,
                                              .account = kAccount,
                                              .clock = clockAt(1'000)});
    };
    if (c.failure) {
      const auto error = testing::failureOf<VeltoError>([&] { (void)capture(); });
      ASSERT_TRUE(error.has_value());
      // Input a user can correct fails as a `VeltoError` with a message for that field. A wrong
      // account or draft is a broken contract instead, as the next test shows.
      EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::invalidInput, std::string(*c.failure)));
      EXPECT_THAT(testing::entriesUnder(root.originals()), ::testing::IsEmpty());
    } else {
      const ChatStoredFile file = capture();
      EXPECT_EQ(file.sizeBytes, static_cast<std::int64_t>(c.data.size()));
      EXPECT_EQ(std::filesystem::file_size(file.localURL()), c.data.size());
    }
  }
  testing::ScopedFileRoot root;
  // Empty data is a valid file, and its digest is the SHA-256 of no bytes.
  EXPECT_EQ(captured("", std::nullopt, clockAt(1'000)).sha256,
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(ChatStoredFile, CaptureRefusesAnInexactAccountOrDraft) {
  testing::ScopedFileRoot root;
  ScopedContractRecorder contracts;
  // Each of the three calls spoils one of origin, account and generation. They share one message,
  // so the count of three shows that each was refused.
  EXPECT_THROW((void)ChatStoredFile::capture("x", {.name = "a",
                                                   .mediaType = "t/p",
                                                   .generation = kGeneration,
                                                   .origin = "",
                                                   .account = kAccount}),
               UnexpectedFailure);
  EXPECT_THROW((void)ChatStoredFile::capture("x", {.name = "a",
                                                   .mediaType = "t/p",
                                                   .generation = kGeneration,
                                                   .origin = kOrigin,
                                                   .account = ""}),
               UnexpectedFailure);
  EXPECT_THROW((void)ChatStoredFile::capture("x", {.name = "a",
                                                   .mediaType = "t/p",
                                                   .generation = "draft-1",
                                                   .origin = kOrigin,
                                                   .account = kAccount}),
               UnexpectedFailure);
  EXPECT_EQ(contracts.violations().size(), 3U);
  for (const auto& violation : contracts.violations()) {
    EXPECT_THAT(violation, IsViolation(ContractKind::precondition, "exact account and draft",
                                       "VeltoClient/chat_stored_file.cpp"));
  }
  // The check comes before any writing, so a refused call leaves no file behind.
  EXPECT_THAT(testing::entriesUnder(root.originals()), ::testing::IsEmpty());
}

TEST(ChatStoredFile, OrdersGrowPastTheSelectionBefore) {
  testing::ScopedFileRoot root;
  struct Case {
    const char* name;
    std::optional<std::string> after;
    const char* count;
  };
  // The clock stands at 1,000 ms.
  const Case cases[] = {
      {"no selection before", std::nullopt, "0000000000001000"},
      {"an earlier count", "0000000000000400:x", "0000000000001000"},
      {"a later count", "0000000000005000:x", "0000000000005001"},
      {"empty pieces dropped", "::5000:x", "0000000000005001"},
      {"a signed count", "+7000:x", "0000000000007001"},
      {"no number before the colon", "abc:5000", "0000000000001000"},
      {"the largest count that still forces growth", "8999999999999999:x", "9000000000000000"},
      {"a count too large", "9000000000000000:x", "0000000000001000"},
      {"a negative count", "-5000:x", "0000000000001000"},
      {"a count beyond 64 bits", "99999999999999999999:x", "0000000000001000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChatStoredFile file = captured("x", c.after, clockAt(1'000));
    EXPECT_EQ(file.order, std::string(c.count) + ":" + file.id);
  }
  // Captures within one millisecond, each after the one before, still grow.
  const auto clock = clockAt(1'700'000'000'000);
  const ChatStoredFile first = captured("a", std::nullopt, clock);
  const ChatStoredFile second = captured("b", first.order, clock);
  const ChatStoredFile third = captured("c", second.order, clock);
  // Only the count is compared, as each file's id differs. The clock never moves, so the growth
  // comes from `after` alone.
  EXPECT_EQ(second.order.substr(0, 16), "0001700000000001");
  EXPECT_EQ(third.order.substr(0, 16), "0001700000000002");
}

TEST(ChatStoredFile, CustodyIsOneServerAndAccountWhateverTheirSpelling) {
  // The exact value is fixed because the custody names the folder of the originals. A change in
  // how it is derived would make existing files impossible to find under their account.
  EXPECT_EQ(ChatStoredFile::custodyOf(kOrigin, kAccount),
            "997ccf9ef56b24fcdfef8a7fceec522af0d05196cc56d24c0d057ac51c89d66e");
  const std::string custody = ChatStoredFile::custodyOf(kOrigin, kAccount);
  // The account ignores letter case, and the origin ignores case in its scheme and host, a
  // trailing slash and the default port 443. Another port, host or account is a different custody.
  EXPECT_EQ(ChatStoredFile::custodyOf(kOrigin, "Person@Example.COM"), custody);
  EXPECT_EQ(ChatStoredFile::custodyOf("https://core.example/", kAccount), custody);
  EXPECT_EQ(ChatStoredFile::custodyOf("HTTPS://Core.Example:443", kAccount), custody);
  EXPECT_NE(ChatStoredFile::custodyOf("https://core.example:8443", kAccount), custody);
  EXPECT_NE(ChatStoredFile::custodyOf("https://other.example", kAccount), custody);
  EXPECT_NE(ChatStoredFile::custodyOf(kOrigin, "other@example.com"), custody);
}

TEST(ChatStoredFile, DraftReadsBackUnderTheAccountItIsOpenedWith) {
  testing::ScopedFileRoot root;
  ScopedContractRecorder contracts;
  const ChatStoredFile file = captured("hello", std::nullopt, clockAt(1'000));
  EXPECT_EQ(ChatStoredFile::fromDraft(file.draftValue(), kOrigin, kAccount), file);
  // The same draft opened under another account takes that account's custody. Once the custody is
  // put back the records are equal, so nothing else depended on the account.
  ChatStoredFile elsewhere = ChatStoredFile::fromDraft(file.draftValue(), kOrigin, "b@example.com");
  EXPECT_EQ(elsewhere.custody, ChatStoredFile::custodyOf(kOrigin, "b@example.com"));
  elsewhere.custody = file.custody;
  EXPECT_EQ(elsewhere, file);

  // Replaces one member of a valid draft and expects reading it to fail. An empty description
  // leaves the message unchecked and pins only the kind.
  const auto failsWith = [&](const char* member, JSONValue value, DecodingError::Kind kind,
                             std::string_view description) {
    SCOPED_TRACE(member);
    JSONValue draft = file.draftValue();
    draft.object()->insertOrAssign(member, std::move(value));
    try {
      (void)ChatStoredFile::fromDraft(draft, kOrigin, kAccount);
      ADD_FAILURE() << "read";
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.kind(), kind);
      if (!description.empty()) {
        EXPECT_EQ(error.debugDescription(), description);
      }
    }
  };
  failsWith("size_bytes", JSONValue(12.5), DecodingError::Kind::dataCorrupted, "");
  failsWith("sha256", JSONValue(std::string(64, 'A')), DecodingError::Kind::dataCorrupted,
            "invalid retained file selection");
  JSONValue foreign = file.draftValue();
  // A custody written into a draft is ignored, so a draft cannot choose the folder its file is
  // looked up in.
  foreign.object()->insertOrAssign("custody", std::string(64, 'c'));
  EXPECT_EQ(ChatStoredFile::fromDraft(foreign, kOrigin, kAccount).custody, file.custody);

  // Only the snake_case keys of the draft are read.
  JSONValue camel = file.draftValue();
  camel.object()->erase("media_type");
  camel.object()->insertOrAssign("mediaType", "text/plain");
  try {
    (void)ChatStoredFile::fromDraft(camel, kOrigin, kAccount);
    ADD_FAILURE() << "read";
  } catch (const DecodingError& error) {
    // The message names the record's member `mediaType` although the key that was sought is
    // `media_type`. The camel-case key is present here, so reading it would have succeeded.
    EXPECT_EQ(error.debugDescription(), "No value associated with key \"mediaType\".");
  }
  EXPECT_THROW((void)ChatStoredFile::fromDraft(file.draftValue(), kOrigin, ""), UnexpectedFailure);
  // The decoding failures above add no violations: bad draft data is an ordinary error, and only
  // the empty account breaks the contract.
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(IsViolation(ContractKind::precondition, "exact local account",
                                                 "VeltoClient/chat_stored_file.cpp")));
}

TEST(ChatStoredFile, ReleaseRemovesTheOriginalOnce) {
  testing::ScopedFileRoot root;
  const ChatStoredFile file = captured("hello", std::nullopt, clockAt(1'000));
  const std::filesystem::path url = file.localURL();
  // The record itself stays usable after the release; only the file goes. The folder is kept, and
  // a second release finds nothing and does not fail, so a caller may repeat it.
  file.releaseAfterAcceptance();
  EXPECT_FALSE(std::filesystem::exists(url));
  EXPECT_TRUE(std::filesystem::is_directory(url.parent_path()));
  EXPECT_NO_THROW(file.releaseAfterAcceptance());
}

TEST(ChatStoredFile, LocatingOrReleasingAMalformedRecordFails) {
  testing::ScopedFileRoot root;
  ScopedContractRecorder contracts;
  ChatStoredFile broken = sample();
  // The id is the last piece of the path, after the root and the custody. With this value the two
  // upward steps would cancel both and end outside the originals, so the record has to be checked
  // before a path is built from it.
  broken.id = "../../escape";
  EXPECT_THROW((void)broken.localURL(), UnexpectedFailure);
  EXPECT_THROW(broken.releaseAfterAcceptance(), UnexpectedFailure);
  // The two calls report different messages in the order they were made, which shows that
  // releasing makes its own check and does not rely on the one for locating.
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(
                  IsViolation(ContractKind::precondition, "validated stored selection",
                              "VeltoClient/chat_stored_file.cpp"),
                  IsViolation(ContractKind::precondition, "one generated local original",
                              "VeltoClient/chat_stored_file.cpp")));
}

}  // namespace
}  // namespace velto
