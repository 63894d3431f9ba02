// The authority mirror route, against the loopback fake Core server.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "client/access/authority_api.h"
#include "client/core/core_client.h"
#include "client/core/private_files.h"
#include "client/core/url_parts.h"
#include "client/core/velto_error.h"
#include "client/core/velto_http.h"
#include "tests/client/core/api_root_test_support.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"
#include "tests/support/temp_folder.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kRoute = "/api/authz/mirror";
constexpr const char* kPerson = "5f0c2b8e-1d4a-4c3b-9e7f-0a1b2c3d4e5f";

// Splices its arguments into the JSON as they are, so a hash, cursor or entity id must hold no
// quotes or backslashes. With lists false the policy carries its hash alone, which is how the
// server answers a client that already holds the lists.
std::string fullAnswer(const std::string& hash, const std::string& cursor,
                       const std::string& entityID = "u1", bool lists = true) {
  // Starts with a comma because it follows the hash inside the policy object; the empty text
  // leaves that object valid.
  const std::string listsText =
      lists ? R"(,"schemas":[{"name":"s","text":"entity User;"}],"policies":[{"name":"p","text":"permit;"}])"
            : "";
  return R"({"version":1,"person":")" + std::string(kPerson) + R"(","cursor":")" + cursor +
         R"(","policy":{"hash":")" + hash + "\"" + listsText +
         R"(},"entities":[{"uid":{"type":"User","id":")" + entityID + R"("}}]})";
}

// The hash is fixed at abC1, so this answer only suits a document held from fullAnswer("abC1",
// ...). It carries a new cursor but no lists and no entities.
std::string unchangedAnswer(const std::string& cursor) {
  return R"({"version":1,"unchanged":true,"person":")" + std::string(kPerson) +
         R"(","cursor":")" + cursor + R"(","policy":{"hash":"abC1"}})";
}

// The name tells which check failed: "authority mirror" for a body that can't be used, "authority
// mirror resume" for an unchanged answer that wasn't asked for.
std::string answerTo(const std::string& name) {
  return "Velto's answer to " + name + " couldn't be read. This app may need an update.";
}

class AuthorityMirrorTest : public ::testing::Test {
 protected:
  // The one request the server received since the last clear.
  RecordedRequest onlyRequest() {
    // An EXPECT, since an ASSERT can't be used in a function that returns a value. Clearing
    // afterwards lets the next call count from zero again.
    EXPECT_EQ(core.requestCount(), 1u);
    const RecordedRequest request = core.lastRequest();
    core.clearRequests();
    return request;
  }

  void answer(const std::string& body) { core.on("GET", kRoute, Reply::json(body)); }

  // The unreadable failure's message of a mirror call; empty when it throws none.
  std::string failureOf(const std::optional<AuthorityDocument>& holding, bool resume) {
    // Only a VeltoError is turned into its message. Any other exception passes through and fails
    // the test.
    try {
      (void)api.mirror(holding, resume);
    } catch (const VeltoError& error) {
      return error.message;
    }
    return {};
  }

  // Declared first, so it is made before the client and destroyed after it.
  ScopedContractRecorder contracts;
  FakeCoreServer core;
  std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
  // Held here as well as by the client, so a test can read the timeouts once the calls are done.
  std::shared_ptr<testing::RecordingTransport> transport =
      std::make_shared<testing::RecordingTransport>();
  // Stays below core, tokens and transport: members are initialized in the order they are
  // declared, and this one uses all three.
  AuthorityAPI api{CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, VeltoHTTP(transport))};
};

TEST_F(AuthorityMirrorTest, AsksWithWhatIsHeld) {
  answer(fullAnswer("abC1", "c1"));
  const AuthorityMirrorRead first = api.mirror(std::nullopt, false);
  // An ASSERT, because the document is dereferenced below and is there only for this kind.
  ASSERT_EQ(first.kind, AuthorityMirrorRead::Kind::document);
  const RecordedRequest plain = onlyRequest();
  EXPECT_EQ(plain.method, "GET");
  EXPECT_EQ(plain.target, kRoute);
  EXPECT_EQ(plain.header("accept"), "application/json");
  EXPECT_EQ(plain.header("authorization"), "Bearer token-1");

  // A reference into first, not a copy. The two calls below differ in resume alone: without it
  // only the held policy hash is sent, with it the held cursor follows as "after".
  const AuthorityDocument& held = *first.document;
  (void)api.mirror(held, false);
  EXPECT_EQ(onlyRequest().target, "/api/authz/mirror?policy=abC1");
  (void)api.mirror(held, true);
  EXPECT_EQ(onlyRequest().target, "/api/authz/mirror?policy=abC1&after=c1");

  // Every read is bounded to 15 seconds for the whole exchange.
  EXPECT_THAT(transport->timeouts(), ElementsAre(15, 15, 15));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AuthorityMirrorTest, AHostileCursorArrivesAsOneValue) {
  answer(fullAnswer("abC1", "c1"));
  const AuthorityDocument held = *api.mirror(std::nullopt, false).document;
  // Drops the request that fetched the held document, as onlyRequest expects exactly one.
  core.clearRequests();
  // Each cursor holds characters that mean something in a URL, or a percent sign that could be
  // mistaken for an escape.
  for (const std::string cursor :
       {"a&b=c", "#frag", "a+b", "100%", "%2B", "%", "?after=x", "a;b/c:d@e", "=&=&", "+"}) {
    SCOPED_TRACE(cursor);
    (void)api.mirror(held.moved(cursor), true);
    const RecordedRequest request = onlyRequest();
    const std::string prefix = "/api/authz/mirror?policy=abC1&after=";
    // Must end the test on a mismatch, since substr throws when the target is shorter than the
    // prefix.
    ASSERT_EQ(request.target.rfind(prefix, 0), 0u) << request.target;
    const std::string value = request.target.substr(prefix.size());
    // Only unreserved bytes and escapes: nothing that splits, ends or reads as a space.
    EXPECT_EQ(value.find_first_of("&=#+?"), std::string::npos) << value;
    // Shows that the percent sign is escaped too. The cursor "%2B" sent as it stands would decode
    // to "+"; it has to travel as "%252B" to come back whole.
    EXPECT_EQ(percentDecoded(value), cursor);
    // A cursor such as "?after=x" must not add a second "after" to the query.
    EXPECT_EQ(request.query.count("after"), 1u);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AuthorityMirrorTest, AnUnchangedAnswerCountsOnlyWhenResuming) {
  answer(fullAnswer("abC1", "c1"));
  const AuthorityDocument held = *api.mirror(std::nullopt, false).document;

  answer(unchangedAnswer("c2"));
  // The cursor comes from the answer, c2, and not from the held document, which still has c1.
  EXPECT_EQ(api.mirror(held, true), AuthorityMirrorRead::makeUnchanged("c2"));
  // The same body is refused here: a request without "after" must be answered with a whole
  // document.
  EXPECT_EQ(failureOf(held, false), answerTo("authority mirror resume"));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Resuming with nothing held is reported, and the answer is still read.
  EXPECT_EQ(failureOf(std::nullopt, true), answerTo("authority mirror resume"));
  // The recorder notes the broken precondition and lets the call go on, so the failure above comes
  // from reading the unchanged answer with nothing held.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "only a held mirror resumes",
                                      "VeltoClient/authority_mirror.cpp")));
}

TEST_F(AuthorityMirrorTest, AnAnswerThatIsNoObjectOrARefusalFails) {
  // Valid JSON of another kind, JSON cut short and an empty body all end in the same message.
  for (const char* body : {"[1]", "\"mirror\"", "{", ""}) {
    SCOPED_TRACE(body);
    answer(body);
    EXPECT_EQ(failureOf(std::nullopt, false), answerTo("authority mirror"));
  }
  // A refusal keeps its own code and status instead of becoming unreadable. failureOf returns only
  // the message, so this call is caught by hand.
  core.on("GET", kRoute, Reply::json(R"({"error":"not_found"})", 404));
  try {
    (void)api.mirror(std::nullopt, false);
    ADD_FAILURE() << "no failure";
  } catch (const VeltoError& error) {
    EXPECT_EQ(error.code, VeltoError::Code::notFound);
    EXPECT_EQ(error.status, 404);
  }
}

// The caller's side: keeps the stored form in a file only its owner can read.
class StoredMirror {
 public:
  // Makes the folder up front, because keep opens its temporary file inside it and doesn't create
  // folders.
  explicit StoredMirror(const std::filesystem::path& folder) : file_(folder / "authority.json") {
    EXPECT_EQ(private_files::makeFolders(folder), 0);
  }

  // Writes the whole form beside the real file and then renames it over, so the file at file_
  // holds either the earlier document or the new one. The name and origin given here must match
  // those in restore.
  void keep(const AuthorityDocument& document) const {
    const std::string form = document.stored("ann", kOrigin);
    const std::filesystem::path temporary = file_.string() + ".tmp";
    // The mode 0600 takes effect only when open creates the file. Each completed keep renames the
    // temporary away, so the next one creates it afresh.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // A failed or short write returns before the rename and leaves the earlier file in place.
    ASSERT_EQ(::write(fd, form.data(), form.size()), static_cast<ssize_t>(form.size()));
    ::close(fd);
    std::filesystem::rename(temporary, file_);
  }

  [[nodiscard]] std::optional<AuthorityDocument> restore() const {
    // The size limit is the client's own maximumBytes. A read error, such as a file that isn't
    // there yet, gives nullopt, the same as having nothing held.
    const auto form = private_files::readOwnFile(
        file_, static_cast<std::size_t>(AuthorityAPI::maximumBytes));
    if (form.error != 0) return std::nullopt;
    return AuthorityDocument::restore(form.bytes, "ann", kOrigin);
  }

  [[nodiscard]] const std::filesystem::path& file() const { return file_; }

  static constexpr const char* kOrigin = "https://core.velto.app";

 private:
  std::filesystem::path file_;
};

TEST_F(AuthorityMirrorTest, ResumesAndResetsFromAStoredDocumentOnDisk) {
  TempFolder temp;
  const StoredMirror stored(temp.path() / "mirror");

  // First run: nothing held, a complete mirror, kept on disk.
  answer(fullAnswer("abC1", "c1", "u1"));
  const AuthorityDocument first = *api.mirror(std::nullopt, false).document;
  stored.keep(first);
  // Compared for equality, so one extra permission bit fails: 0600 for the file here and 0700 for
  // its folder below.
  EXPECT_EQ(std::filesystem::status(stored.file()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(std::filesystem::status(stored.file().parent_path()).permissions(),
            std::filesystem::perms::owner_all);

  // Second run: unchanged; the held document moves to the new cursor and is kept again.
  std::optional<AuthorityDocument> held = stored.restore();
  ASSERT_TRUE(held);
  EXPECT_EQ(*held, first);
  answer(unchangedAnswer("c2"));
  const AuthorityMirrorRead unchanged = api.mirror(held, true);
  ASSERT_EQ(unchanged.kind, AuthorityMirrorRead::Kind::unchanged);
  // An unchanged answer has no entities or lists, so the held document supplies them and only its
  // cursor moves from c1 to c2.
  stored.keep(held->moved(unchanged.cursor));
  EXPECT_EQ(stored.restore()->cursor, "c2");
  // The cursors differ by now, c2 against c1, so sameAuthority must leave the cursor out of its
  // comparison.
  EXPECT_TRUE(stored.restore()->sameAuthority(&first));

  // Third run: the entities changed; the server leaves out the lists the client holds.
  held = stored.restore();
  // The two earlier runs left their requests behind, and onlyRequest below expects one.
  core.clearRequests();
  answer(fullAnswer("abC1", "c3", "u2", false));
  const AuthorityDocument changed = *api.mirror(held, true).document;
  EXPECT_EQ(onlyRequest().target, "/api/authz/mirror?policy=abC1&after=c2");
  EXPECT_FALSE(changed.sameAuthority(&*held));
  // The answer named the hash abC1 without its lists, so both are filled in from the held
  // document.
  EXPECT_EQ(changed.schemas, held->schemas);
  EXPECT_EQ(changed.policies, held->policies);
  // The entities are kept as JSON text with sorted keys: the server sent "type" before "id", and
  // here "id" comes first.
  EXPECT_EQ(changed.entities, R"([{"uid":{"id":"u2","type":"User"}}])");
  stored.keep(changed);

  // Reset: read again without resuming; a new policy set comes whole.
  held = stored.restore();
  answer(fullAnswer("DEF0", "c9", "u2"));
  // Without resume the held cursor c3 isn't sent, so the server can't answer unchanged. The held
  // hash still goes along, and as DEF0 differs from it the lists come whole.
  const AuthorityDocument reset = *api.mirror(held, false).document;
  EXPECT_EQ(onlyRequest().target, "/api/authz/mirror?policy=abC1");
  EXPECT_EQ(reset.policyHash, "DEF0");
  EXPECT_EQ(reset.cursor, "c9");
  EXPECT_EQ(reset.entities, held->entities);
  // The entities are equal on both sides, so it is the new policy set alone that makes the
  // authority differ.
  EXPECT_FALSE(reset.sameAuthority(&*held));
  stored.keep(reset);
  EXPECT_EQ(*stored.restore(), reset);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
