/*
 * Checks the keychain wrapper that keeps one assistant session as a JSON item, first over an
 * in-memory store whose answers a test can force, then over the file store in a real folder. The
 * fixture's tests share `store` with `keychain`, so they can plant or break the item without going
 * through the keychain and count the writes that reach it. The rules for a whole session and the
 * lookup of the access group are tested here too, because they decide what may be stored and under
 * which name. A broken precondition doesn't throw: it lands in a recorder, whose list the tests
 * compare.
 */
#include "client/assistant/assistant_keychain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "client/core/json_value.h"
#include "client/people/bundle.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/temp_folder.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = AssistantKeychain::Kept::Kind;

// Must equal the name that a keychain without a group gives its item. The save test dereferences
// `held(kItem)` unchecked, and the planted items below are read back through this name.
const SecretItemName kItem{"com.velto.assistant", "siri", std::nullopt};

// Equal arguments give equal sessions, so a test can build the expected value afresh. Only the
// tokens vary; device, install and agent stay the same, which is what lets `replace` take two of
// these as one agent's sessions.
AssistantSession session(std::string accessToken = "access-1",
                         std::string refreshToken = "refresh-1") {
  // Filled by position: origin, access token, refresh token, device, install, agent, name. All are
  // strings, so a swapped pair would still compile.
  return {"https://core.velto.app", std::move(accessToken), std::move(refreshToken),
          "device-1", "install-1", "agent-1", "Siri on Ada's Mac"};
}

class AssistantKeychainTest : public ContractRecorderTest {
 protected:
  // Declared before `keychain`, which copies this pointer while members are initialized in order.
  // The test keeps its own share to force statuses and look at the raw item.
  std::shared_ptr<testing::FakeSecretStore> store = std::make_shared<testing::FakeSecretStore>();
  AssistantKeychain keychain{std::nullopt, store};
};

// Having nothing stored is an ordinary state, not a failure: `remove` answers true, so callers
// needn't look first.
TEST_F(AssistantKeychainTest, NoItemIsMissingAndDeletesAsDone) {
  EXPECT_EQ(keychain.read(), AssistantKeychain::Kept::missing());
  EXPECT_EQ(keychain.load(), std::nullopt);
  EXPECT_TRUE(keychain.remove());
}

TEST_F(AssistantKeychainTest, SaveAddsThenUpdatesInPlace) {
  ASSERT_TRUE(keychain.save(session()));
  EXPECT_EQ(keychain.read(), AssistantKeychain::Kept::of(session()));
  // The item's JSON form: the seven members, nothing else.
  const JSONValue form = JSONValue::parse(*store->held(kItem));
  EXPECT_EQ(form.object()->size(), 7u);
  EXPECT_EQ(form["deviceID"].string(), "device-1");

  ASSERT_TRUE(keychain.save(session("access-2")));
  EXPECT_EQ(keychain.load(), session("access-2"));
  // One write for each save, the first adding the item and the second changing it. Reads in
  // between don't count.
  EXPECT_EQ(store->writes, 2);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AssistantKeychainTest, SaveOfABrokenSessionTouchesNothing) {
  ASSERT_TRUE(keychain.save(session()));
  AssistantSession longName = session("access-2");
  // One character past the limit of 80. The access token differs as well, so the `load` below
  // would show it if any part of the refused session had been written.
  longName.name = std::string(81, 'n');
  EXPECT_FALSE(keychain.save(longName));
  EXPECT_EQ(keychain.load(), session());
  EXPECT_EQ(store->writes, 1);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a whole session",
                                      "assistant_keychain.cpp")));
}

TEST_F(AssistantKeychainTest, StoreStatusesMapToWhatCallersActOn) {
  // Where there is no store there can be no session, so that reads as missing. A store that failed
  // may still hold one, so it reads as unreadable and callers can't mistake it for "turned off".
  store->copyStatus = SecretStatus::noStore;
  EXPECT_EQ(keychain.read().kind, Kind::missing);
  store->copyStatus = SecretStatus::failed;
  EXPECT_EQ(keychain.read().kind, Kind::unreadable);

  // The same split for deleting: without a store there is nothing left to delete, while a failed
  // delete may have left the item behind.
  store->removeStatus = SecretStatus::noStore;
  EXPECT_TRUE(keychain.remove());
  store->removeStatus = SecretStatus::failed;
  EXPECT_FALSE(keychain.remove());

  // `save` tries an update first and adds only when the update finds nothing. A failed update ends
  // it at once, although an add would have worked here; with `notFound` it goes on to the add,
  // whose failure is then the result.
  store->updateStatus = SecretStatus::failed;
  EXPECT_FALSE(keychain.save(session()));
  store->updateStatus = SecretStatus::notFound;
  store->addStatus = SecretStatus::failed;
  EXPECT_FALSE(keychain.save(session()));
}

TEST_F(AssistantKeychainTest, ItemsThatHoldNoWholeSessionAreUnreadable) {
  // Starts with its brace and has no blanks, so that `substr(1)` below can splice another member
  // in at the front.
  const std::string whole = R"({"origin":"https://core.velto.app","accessToken":"a",)"
                            R"("refreshToken":"r","deviceID":"d","installID":"i",)"
                            R"("agentID":"g","name":"Siri on Mac"})";
  struct Case {
    const char* name;
    std::string data;
    Kind kind;
  };
  // Trailing blanks are valid JSON, so the two padded cases differ in length alone: 16,384 bytes
  // are read and 16,385 are not. The later cases each break one rule of a whole session: a member
  // absent, of the wrong type, empty, or out of range.
  const Case cases[] = {
      {"whole", whole, Kind::session},
      {"padded to the bound", whole + std::string(16'384 - whole.size(), ' '), Kind::session},
      {"one byte over the bound", whole + std::string(16'385 - whole.size(), ' '),
       Kind::unreadable},
      {"an unknown member is ignored",
       R"({"extra":1,)" + whole.substr(1), Kind::session},
      {"no installID",
       R"({"origin":"https://core.velto.app","accessToken":"a","refreshToken":"r",)"
       R"("deviceID":"d","agentID":"g","name":"n"})",
       Kind::unreadable},
      {"a number for name",
       R"({"origin":"https://core.velto.app","accessToken":"a","refreshToken":"r",)"
       R"("deviceID":"d","installID":"i","agentID":"g","name":5})",
       Kind::unreadable},
      {"an empty refresh token",
       R"({"origin":"https://core.velto.app","accessToken":"a","refreshToken":"",)"
       R"("deviceID":"d","installID":"i","agentID":"g","name":"n"})",
       Kind::unreadable},
      {"plain http off loopback",
       R"({"origin":"http://core.velto.app","accessToken":"a","refreshToken":"r",)"
       R"("deviceID":"d","installID":"i","agentID":"g","name":"n"})",
       Kind::unreadable},
      {"a name of 81 characters",
       R"({"origin":"https://core.velto.app","accessToken":"a","refreshToken":"r",)"
       R"("deviceID":"d","installID":"i","agentID":"g","name":")" +
           std::string(81, 'n') + "\"}",
       Kind::unreadable},
      {"not JSON", "siri", Kind::unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Planted straight in the store, since `save` would refuse most of these.
    store->put(kItem, c.data);
    EXPECT_EQ(keychain.read().kind, c.kind);
  }
  // Reading neither repairs nor deletes the item.
  EXPECT_EQ(store->held(kItem), cases[std::size(cases) - 1].data);
  // A bad item is something found on the device, not a caller's mistake, so it is answered with a
  // kind and not reported.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AssistantKeychainTest, ReplaceWritesOnlyOverTheSessionItStartedFrom) {
  const AssistantSession kept = session();
  const AssistantSession renewed = session("access-2", "refresh-2");

  // Nothing stored: none, nothing written.
  EXPECT_EQ(keychain.replace(kept, renewed), std::nullopt);
  EXPECT_EQ(store->writes, 0);

  // The stored session is exactly `kept`: renewed is written and returned.
  ASSERT_TRUE(keychain.save(kept));
  // Compare, then write: the stored session must equal the first argument, tokens included, before
  // the second replaces it.
  EXPECT_EQ(keychain.replace(kept, renewed), renewed);
  EXPECT_EQ(keychain.load(), renewed);
  EXPECT_EQ(store->writes, 2);

  // Another process renewed already: its session comes back and nothing is written.
  const AssistantSession third = session("access-3", "refresh-3");
  // The store holds access-2 while the caller started from access-1. It gets the stored session,
  // so it can go on with tokens that were already renewed instead of overwriting them with its
  // own.
  EXPECT_EQ(keychain.replace(kept, third), renewed);
  EXPECT_EQ(keychain.load(), renewed);
  EXPECT_EQ(store->writes, 2);

  // Another agent is stored: none.
  AssistantSession other = session("access-9");
  // With another agent stored, returning what is there would hand that agent's tokens to a caller
  // working for the first one. Hence none, unlike the case above.
  other.agentID = "agent-9";
  ASSERT_TRUE(keychain.save(other));
  EXPECT_EQ(keychain.replace(kept, renewed), std::nullopt);
  EXPECT_EQ(keychain.load(), other);

  // The update refused: none.
  ASSERT_TRUE(keychain.save(kept));
  // Forced only after the save, because saving over an existing item is itself an update.
  store->updateStatus = SecretStatus::failed;
  EXPECT_EQ(keychain.replace(kept, renewed), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Here the two arguments disagree with each other, which is the caller's mistake and is reported;
// a stored session of another agent, as above, is not. The agent ID is the same in both, so a
// different install ID is enough to refuse.
TEST_F(AssistantKeychainTest, ReplaceWithAnotherAgentsSessionIsRefusedUntouched) {
  ASSERT_TRUE(keychain.save(session()));
  AssistantSession other = session("access-2");
  other.installID = "install-2";
  EXPECT_EQ(keychain.replace(session(), other), std::nullopt);
  EXPECT_EQ(keychain.load(), session());
  EXPECT_EQ(store->writes, 1);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "the same agent's whole session",
                                      "assistant_keychain.cpp")));
}

TEST_F(AssistantKeychainTest, TheGroupComesFromTheProgramsInformation) {
  struct Case {
    const char* name;
    JSONValue value;
    std::optional<std::string> group;
  };
  // Blanks at the ends are trimmed before the value is judged. A placeholder that was left
  // unexpanded, a leading dot with nothing before it, and a value that is no text all mean "no
  // group".
  const Case cases[] = {
      {"blanks around", JSONValue(" \n8RZT2PLQ3V.app.velto\t"), "8RZT2PLQ3V.app.velto"},
      {"empty", JSONValue("  "), std::nullopt},
      {"an unexpanded setting", JSONValue("$(AppIdentifierPrefix)app.velto"), std::nullopt},
      {"no team prefix", JSONValue(".app.velto"), std::nullopt},
      {"not a text", JSONValue(3.0), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JSONValue::Object info;
    info.insertOrAssign("VeltoAssistantKeychainGroup", c.value);
    const auto made = AssistantKeychain::forThisApp(Bundle(JSONValue(std::move(info))), store);
    EXPECT_EQ(made->accessGroup(), c.group);
  }
  // Without the key at all the result is the same: no group, and nothing reported.
  EXPECT_EQ(AssistantKeychain::forThisApp(Bundle(), store)->accessGroup(), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // The group names the item: a session saved in one group is not seen from another.
  AssistantKeychain grouped("team.app.velto", store);
  // Both keychains share one store, so only the item's name keeps them apart.
  ASSERT_TRUE(grouped.save(session()));
  EXPECT_EQ(keychain.read().kind, Kind::missing);
  EXPECT_EQ(store->held({"com.velto.assistant", "siri", "team.app.velto"}).has_value(), true);
}

TEST_F(AssistantKeychainTest, AnUnresolvedGroupIsReported) {
  AssistantKeychain unresolved("$(AppIdentifierPrefix)app.velto", store);
  // The constructor reports the placeholder but keeps it as given. `forThisApp` filters such
  // values out beforehand, which is why its cases above report nothing.
  EXPECT_EQ(unresolved.accessGroup(), "$(AppIdentifierPrefix)app.velto");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a resolved Keychain group, or none",
                                      "assistant_keychain.cpp")));
}

TEST(AssistantSession, MakeReportsEachBrokenRuleInOrderAndKeepsTheValues) {
  ScopedContractRecorder contracts;
  // Breaks four rules at once: the scheme, the access token, the install ID and the length of the
  // name. One empty member of a pair is enough, as the refresh token and device ID are present.
  const AssistantSession made =
      AssistantSession::make("ftp://x", "", "r", "d", "", "g", std::string(81, 'n'));
  EXPECT_EQ(made.origin, "ftp://x");
  EXPECT_FALSE(made.isWhole());
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a session is on a server",
                                      "assistant_session.cpp"),
                          IsViolation(ContractKind::precondition, "a session has its tokens",
                                      "assistant_session.cpp"),
                          IsViolation(ContractKind::precondition,
                                      "a session names its device and its agent",
                                      "assistant_session.cpp"),
                          IsViolation(ContractKind::precondition,
                                      "an agent's name of 1 to 80 characters",
                                      "assistant_session.cpp")));
  // Characters are counted as a person sees them: 80 flags are 80 characters.
  std::string flags;
  // A flag is two code points of four UTF-8 bytes each, so this name has 160 code points and 640
  // bytes. A limit counted in either would refuse it.
  for (int i = 0; i < 80; ++i) flags += "\U0001F1EF\U0001F1F5";
  EXPECT_TRUE(AssistantSession::make("http://127.0.0.1:8080", "a", "r", "d", "i", "g", flags)
                  .isWhole());
}

// The file store that stands in for the keychain where the desktop has no Secret Service.
TEST(FileSecretStore, KeepsEachItemInAPrivateFile) {
  // The folder lies two levels below the temporary one and the test creates neither level, so the
  // store has to.
  TempFolder temp;
  const auto folder = temp.path() / "data" / "velto-keychain";
  FileSecretStore store(folder);
  const SecretItemName item{"com.velto.assistant", "siri", "team/../app"};

  // With nothing there yet, the answer is `notFound` and not `failed`. The keychain depends on
  // that difference to go from update to add.
  EXPECT_EQ(store.copy(item).status, SecretStatus::notFound);
  EXPECT_EQ(store.update(item, "x"), SecretStatus::notFound);
  EXPECT_EQ(store.remove(item), SecretStatus::notFound);

  ASSERT_EQ(store.add(item, "first"), SecretStatus::success);
  EXPECT_EQ(store.copy(item).data, "first");
  ASSERT_EQ(store.update(item, "second"), SecretStatus::success);
  const SecretRead read = store.copy(item);
  EXPECT_EQ(read.status, SecretStatus::success);
  EXPECT_EQ(read.data, "second");

  // The group cannot lead the file out of the folder, and only the item's file is there.
  EXPECT_EQ(store.file(item).parent_path(), folder);
  // One entry after an add and an update: the update leaves no second file beside the item.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);
  struct stat status {};
  ASSERT_EQ(::stat(store.file(item).c_str(), &status), 0);
  // The mask drops the file type and keeps the permission bits: the file is open to its owner
  // alone, and so is the folder.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  // Items without a group and in another group are apart.
  EXPECT_EQ(store.copy({"com.velto.assistant", "siri", std::nullopt}).status,
            SecretStatus::notFound);
  EXPECT_EQ(store.remove(item), SecretStatus::success);
  EXPECT_EQ(store.copy(item).status, SecretStatus::notFound);
}

TEST(FileSecretStore, BacksTheKeychainEndToEnd) {
  ScopedContractRecorder contracts;
  TempFolder temp;
  // Joins the two halves tested apart above, so the statuses the file store really returns must
  // lead the keychain through add, update, read and delete.
  AssistantKeychain keychain("team.app.velto", SecretStore::files(temp.path()));
  ASSERT_TRUE(keychain.save(session()));
  EXPECT_EQ(keychain.load(), session());
  EXPECT_EQ(keychain.replace(session(), session("access-2")), session("access-2"));
  EXPECT_TRUE(keychain.remove());
  EXPECT_EQ(keychain.read().kind, Kind::missing);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
