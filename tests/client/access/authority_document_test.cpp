/*
 * Checks the authority mirror from the server's answer to the form stored on the device.
 * AuthorityMirrorRead::read takes an answer and the document already held, if there is one, and
 * gives either a new document or an unchanged result with a new cursor; whatever it can't read it
 * throws as a VeltoError naming the part at fault. AuthorityDocument then moves to newer cursors,
 * builds the engine's load, and is stored and restored for one account and server. The builders
 * below make one valid answer, and the cases change one member of it.
 */
#include "client/access/authority_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/access/authority_api.h"
#include "client/core/json_writer.h"
#include "client/core/velto_error.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// In upper case, so that a test below can send the same UUID in lower case and see it refused as
// another person.
constexpr const char* kPerson = "5F0C2B8E-1D4A-4C3B-9E7F-0A1B2C3D4E5F";

// Works on its own copy, so the answer passed in stays valid for the next case. The value must be
// an object, because object() is used unchecked. It reaches only the top level; a change inside
// the policy needs a nested call.
JSONValue with(JSONValue value, const std::string& key, JSONValue member) {
  value.object()->insertOrAssign(key, std::move(member));
  return value;
}

JSONValue without(JSONValue value, const std::string& key) {
  value.object()->erase(key);
  return value;
}

JSONValue entry(const std::string& name, const std::string& text) {
  return JSONValue::Object{{"name", name}, {"text", text}};
}

// The extra member on the policy entry is there to be dropped: it must not appear in the
// document's policies.
JSONValue policyOf(const std::string& hash) {
  return JSONValue::Object{
      {"hash", hash},
      {"schemas", JSONValue::Array{entry("s", "entity User;")}},
      {"policies", JSONValue::Array{with(entry("p", "permit(principal, action, resource);"),
                                         "extra", 1)}}};
}

// A complete mirror answer.
JSONValue fullAnswer(const std::string& hash = "abC1", const std::string& cursor = "c1") {
  // The entity's keys are out of order on purpose, type before id and b before a, so that the
  // sorting shows in the result.
  return JSONValue::Object{
      {"version", 1},
      {"person", kPerson},
      {"cursor", cursor},
      {"policy", policyOf(hash)},
      {"entities", JSONValue::Array{JSONValue::Object{
                       {"uid", JSONValue::Object{{"type", "User"}, {"id", "u/1"}}},
                       {"attrs", JSONValue::Object{{"b", 1}, {"a", 2}}}}}}};
}

// Returned by value, so the document outlives the temporary read result it is taken from. It is at
// cursor c1 with hash abC1, the hash unchangedAnswer also uses by default.
AuthorityDocument heldDocument() { return *AuthorityMirrorRead::read(fullAnswer(), nullptr).document; }

// Carries only the hash of the policy and no lists or entities, so it means something only beside
// a held document. Its cursor c2 differs from the held c1.
JSONValue unchangedAnswer(const std::string& hash = "abC1", const std::string& person = kPerson) {
  return JSONValue::Object{{"version", 1},
                           {"unchanged", true},
                           {"person", person},
                           {"cursor", "c2"},
                           {"policy", JSONValue::Object{{"hash", hash}}}};
}

// The name of the unreadable failure `body` throws; empty when it throws none.
std::string unreadableName(const std::function<void()>& body) {
  try {
    body();
  } catch (const VeltoError& error) {
    // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns a
    // value. Exceptions of other types pass through and fail the test.
    EXPECT_EQ(error.code, VeltoError::Code::unreadable);
    return error.message;
  }
  // An empty text never equals what answerTo builds, so a read that wrongly succeeds fails the
  // comparison.
  return {};
}

// The name inside the message is what tells a failed mirror, policy or resume apart, so the tests
// compare the whole text.
std::string answerTo(const std::string& name) {
  return "Velto's answer to " + name + " couldn't be read. This app may need an update.";
}

TEST(AuthorityDocument, TellsCursorsAndPolicyHashes) {
  // A space counts as non-printable here, as do DEL and characters beyond ASCII. The empty text
  // has none of them, yet it is no cursor, so isCursor has to refuse it separately.
  EXPECT_FALSE(hasNonPrintableASCII("abc"));
  EXPECT_TRUE(hasNonPrintableASCII("a b"));
  EXPECT_TRUE(hasNonPrintableASCII("é"));
  EXPECT_TRUE(hasNonPrintableASCII("a\x7f"));
  EXPECT_FALSE(hasNonPrintableASCII(""));

  // A cursor has 1 to 1024 characters. The policy hash below has 1 to 128 hex digits in either
  // case, with no need for an even number.
  EXPECT_TRUE(AuthorityDocument::isCursor(std::string(1024, '~')));
  EXPECT_FALSE(AuthorityDocument::isCursor(std::string(1025, '!')));
  EXPECT_FALSE(AuthorityDocument::isCursor("a b"));
  EXPECT_FALSE(AuthorityDocument::isCursor(""));
  EXPECT_TRUE(AuthorityDocument::isPolicyHash("09afAF"));
  EXPECT_TRUE(AuthorityDocument::isPolicyHash(std::string(128, 'F')));
  EXPECT_FALSE(AuthorityDocument::isPolicyHash(std::string(129, 'f')));
  EXPECT_FALSE(AuthorityDocument::isPolicyHash("abg"));
  EXPECT_FALSE(AuthorityDocument::isPolicyHash(""));
}

TEST(AuthorityMirrorRead, ReadsAFullAnswerIntoSortedCompactJSON) {
  ScopedContractRecorder contracts;
  const AuthorityMirrorRead read = AuthorityMirrorRead::read(fullAnswer(), nullptr);
  ASSERT_EQ(read.kind, AuthorityMirrorRead::Kind::document);
  const AuthorityDocument& document = *read.document;
  EXPECT_EQ(document.person, kPerson);
  EXPECT_EQ(document.cursor, "c1");
  EXPECT_EQ(document.policyHash, "abC1");
  EXPECT_EQ(document.schemas, R"([{"name":"s","text":"entity User;"}])");
  // Members other than the name and text are dropped.
  EXPECT_EQ(document.policies, R"([{"name":"p","text":"permit(principal, action, resource);"}])");
  EXPECT_EQ(document.entities, R"([{"attrs":{"a":2,"b":1},"uid":{"id":"u/1","type":"User"}}])");
  // The three lists come in a fixed order, schemas, policies, entities, which is not the sorted
  // order used inside entities. Their texts are the same bytes as the fields checked above.
  EXPECT_EQ(document.engineLoad(),
            R"({"schemas":[{"name":"s","text":"entity User;"}],"policies":[{"name":"p","text":)"
            R"("permit(principal, action, resource);"}],"entities":[{"attrs":{"a":2,"b":1},)"
            R"("uid":{"id":"u/1","type":"User"}}]})");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // "unchanged" other than true is read as a full answer; no entities at all is a mirror too.
  EXPECT_EQ(AuthorityMirrorRead::read(with(fullAnswer(), "unchanged", false), nullptr).kind,
            AuthorityMirrorRead::Kind::document);
  EXPECT_EQ(
      AuthorityMirrorRead::read(with(fullAnswer(), "entities", JSONValue::Array{}), nullptr)
          .document->entities,
      "[]");
  // The parentheses matter: they ask for 50,000 copies of one object, where braces would list two
  // elements. 50,000 is the most entities accepted, and the next test refuses 50,001.
  const JSONValue::Array most(50'000, JSONValue::Object{{"id", 1}});
  EXPECT_NO_THROW((void)AuthorityMirrorRead::read(with(fullAnswer(), "entities", most), nullptr));
}

TEST(AuthorityMirrorRead, NamesWhatItCouldNotRead) {
  const JSONValue good = fullAnswer();
  // A copy of the valid policy, so that a case can change one member inside it and put it back
  // into the answer.
  const JSONValue policy = *good["policy"].get();
  JSONValue::Array tooMany(50'001, JSONValue::Object{});
  JSONValue::Array manyEntries(201, entry("n", "t"));
  struct Case {
    const char* name;
    JSONValue answer;
    const char* failure;
  };
  // The failure's name depends on where reading stops. The version, person, cursor, hash and
  // entities belong to "authority mirror", including a bad hash although it sits inside the
  // policy. Faults in the schemas or policies lists give "authority mirror policy". An unchanged
  // answer with nothing held gives "authority mirror resume".
  const std::vector<Case> cases = {
      {"version 2", with(good, "version", 2), "authority mirror"},
      {"no version", without(good, "version"), "authority mirror"},
      {"a hash holding g", with(good, "policy", with(policy, "hash", "abg")), "authority mirror"},
      {"a hash of 129", with(good, "policy", with(policy, "hash", std::string(129, 'a'))),
       "authority mirror"},
      {"no policy", without(good, "policy"), "authority mirror"},
      {"a cursor with a space", with(good, "cursor", "c 1"), "authority mirror"},
      {"a cursor of 1025", with(good, "cursor", std::string(1025, 'c')), "authority mirror"},
      {"a person that is no UUID", with(good, "person", "ann"), "authority mirror"},
      {"50,001 entities", with(good, "entities", tooMany), "authority mirror"},
      {"an entity that is no object", with(good, "entities", JSONValue::Array{1}),
       "authority mirror"},
      {"no entities", without(good, "entities"), "authority mirror"},
      {"no schemas", with(good, "policy", without(policy, "schemas")), "authority mirror policy"},
      {"an empty list", with(good, "policy", with(policy, "policies", JSONValue::Array{})),
       "authority mirror policy"},
      {"201 entries", with(good, "policy", with(policy, "policies", manyEntries)),
       "authority mirror policy"},
      {"an empty name",
       with(good, "policy", with(policy, "schemas", JSONValue::Array{entry("", "t")})),
       "authority mirror policy"},
      {"a name of 201",
       with(good, "policy", with(policy, "schemas", JSONValue::Array{entry(std::string(201, 'n'), "t")})),
       "authority mirror policy"},
      {"a text that is a number",
       with(good, "policy", with(policy, "schemas", JSONValue::Array{with(entry("n", ""), "text", 1)})),
       "authority mirror policy"},
      {"no lists and nothing held",
       with(good, "policy", JSONValue::Object{{"hash", "abC1"}}), "authority mirror policy"},
      {"unchanged with nothing held", unchangedAnswer(), "authority mirror resume"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing is held in any of these cases, so an answer without lists has nowhere to borrow them
    // from.
    EXPECT_EQ(unreadableName([&] { (void)AuthorityMirrorRead::read(c.answer, nullptr); }),
              answerTo(c.failure));
  }
  // A name of 200 is accepted.
  EXPECT_NO_THROW((void)AuthorityMirrorRead::read(
      with(good, "policy",
           with(policy, "schemas", JSONValue::Array{entry(std::string(200, 'n'), "")})),
      nullptr));
}

TEST(AuthorityMirrorRead, AnUnchangedAnswerNeedsTheSameHeldAuthority) {
  const AuthorityDocument held = heldDocument();
  // The result carries just the new cursor; the caller keeps the document it holds.
  EXPECT_EQ(AuthorityMirrorRead::read(unchangedAnswer(), &held),
            AuthorityMirrorRead::makeUnchanged("c2"));
  // Hash and person are compared exactly, case included: abc1 doesn't match abC1, and the same
  // UUID in lower case is another person. A missing person is refused too, so held authority can't
  // be carried over to an answer that doesn't say whose it is.
  for (const JSONValue& other :
       {unchangedAnswer("abc1"), unchangedAnswer("abC1", "5f0c2b8e-1d4a-4c3b-9e7f-0a1b2c3d4e5f"),
        without(unchangedAnswer(), "person")}) {
    EXPECT_EQ(unreadableName([&] { (void)AuthorityMirrorRead::read(other, &held); }),
              answerTo("authority mirror resume"));
  }
}

TEST(AuthorityMirrorRead, LendsTheHeldListsOnlyForTheSameHash) {
  JSONValue held = fullAnswer();
  // Gives the held document a schema that fullAnswer doesn't have, so a lent list can be told from
  // a default one.
  held.object()->find("policy")->object()->insertOrAssign(
      "schemas", JSONValue::Array{entry("kept", "entity Doc;")});
  const AuthorityDocument document = *AuthorityMirrorRead::read(held, nullptr).document;

  // The lists are missing but the hash matches the held one. The lists are therefore borrowed,
  // while the cursor c9 comes from the answer itself.
  const JSONValue bare = with(fullAnswer("abC1", "c9"), "policy", JSONValue::Object{{"hash", "abC1"}});
  const AuthorityDocument lent = *AuthorityMirrorRead::read(bare, &document).document;
  EXPECT_EQ(lent.schemas, document.schemas);
  EXPECT_EQ(lent.policies, document.policies);
  EXPECT_EQ(lent.cursor, "c9");

  // With hash ffff the held lists belong to another policy, and borrowing them would pair a new
  // hash with old rules, so the read fails.
  const JSONValue otherHash = with(bare, "policy", JSONValue::Object{{"hash", "ffff"}});
  EXPECT_EQ(unreadableName([&] { (void)AuthorityMirrorRead::read(otherHash, &document); }),
            answerTo("authority mirror policy"));
}

TEST(AuthorityDocument, MovesToANewCursorKeepingTheAuthority) {
  ScopedContractRecorder contracts;
  const AuthorityDocument held = heldDocument();
  const AuthorityDocument moved = held.moved("c2");
  EXPECT_EQ(moved.cursor, "c2");
  // The cursor is left out of the comparison: c1 and c2 still hold the same authority. With
  // nothing to compare against the answer is false.
  EXPECT_TRUE(moved.sameAuthority(&held));
  EXPECT_FALSE(moved.sameAuthority(nullptr));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // A bad cursor is reported but still set. Two reports are expected, in this order: one for the
  // cursor given to the move, and one for the whole document made from it.
  const AuthorityDocument spaced = held.moved("c 2");
  EXPECT_EQ(spaced.cursor, "c 2");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a cursor the route gave",
                                      "VeltoClient/authority_document.cpp"),
                          IsViolation(ContractKind::precondition,
                                      "a person, a cursor and a policy hash the route gave",
                                      "VeltoClient/authority_document.cpp")));

  // The entities are part of the authority, so equal person, hash and lists are not enough.
  AuthorityDocument otherEntities = held;
  otherEntities.entities = "[]";
  EXPECT_FALSE(otherEntities.sameAuthority(&held));
}

TEST(AuthorityDocument, StoresForOneAccountAndServerAndRestoresTheSameAuthority) {
  // Entity keys arrive unsorted and with escapes; the stored form must read back to the
  // same bytes.
  const JSONValue answer = JSONValue::parse(
      R"({"version":1,"person":"5F0C2B8E-1D4A-4C3B-9E7F-0A1B2C3D4E5F","cursor":"c&1=+%#",)"
      R"("policy":{"hash":"abC1","schemas":[{"text":"entity User;","name":"s"}],)"
      R"("policies":[{"name":"p","text":"permit(\"x\");"}]},)"
      R"("entities":[{"z":"a\/b","a":{"y":1.5,"x":"\u00e9\n"}}]})");
  // The input differs from the stored form in several ways: name and text are swapped in the
  // schema, the entity keys are unsorted, and the slash and é are escaped. The text below has them
  // sorted and unescaped, while the line break stays an escape and the cursor's symbols are kept
  // as sent.
  const AuthorityDocument document = *AuthorityMirrorRead::read(answer, nullptr).document;
  const std::string origin = "https://core.velto.app";
  const std::string stored = document.stored("ann", origin);
  EXPECT_EQ(stored,
            R"({"version":1,"account":"ann","origin":"https://core.velto.app",)"
            R"("person":"5F0C2B8E-1D4A-4C3B-9E7F-0A1B2C3D4E5F","cursor":"c&1=+%#",)"
            R"("policy":{"hash":"abC1","schemas":[{"name":"s","text":"entity User;"}],)"
            R"("policies":[{"name":"p","text":"permit(\"x\");"}]},)"
            R"("entities":[{"a":{"x":"é\n","y":1.5},"z":"a/b"}]})");

  // Comparing with the document, and then storing again, shows that nothing changes on the way
  // through, so sameAuthority still holds after a restart.
  const auto restored = AuthorityDocument::restore(stored, "ann", origin);
  ASSERT_TRUE(restored);
  EXPECT_EQ(*restored, document);
  EXPECT_TRUE(restored->sameAuthority(&document));
  // Stored again, the form is the same bytes.
  EXPECT_EQ(restored->stored("ann", origin), stored);

  // A stored form restores only for the exact account and origin it was written for. A mismatch
  // gives an empty result, as does text cut short by its closing brace; neither throws.
  EXPECT_FALSE(AuthorityDocument::restore(stored, "bob", origin));
  EXPECT_FALSE(AuthorityDocument::restore(stored, "ann", "https://other.velto.app"));
  EXPECT_FALSE(AuthorityDocument::restore(stored, "", origin));
  EXPECT_FALSE(AuthorityDocument::restore(stored.substr(0, stored.size() - 1), "ann", origin));
  // The padding brings the text to one byte over maximumBytes. Trailing spaces are valid JSON, so
  // only the size can refuse it.
  EXPECT_FALSE(AuthorityDocument::restore(
      stored + std::string(AuthorityAPI::maximumBytes + 1 - stored.size(), ' '), "ann", origin));
  // Account and origin match here, so what refuses it is that an unchanged answer has no lists or
  // entities of its own to restore.
  JSONValue unchanged = with(unchangedAnswer(), "account", "ann");
  unchanged = with(unchanged, "origin", origin);
  EXPECT_FALSE(AuthorityDocument::restore(JSONWriter::write(unchanged), "ann", origin));
  // A form that fits the bound exactly still reads.
  EXPECT_TRUE(AuthorityDocument::restore(
      stored + std::string(AuthorityAPI::maximumBytes - stored.size(), ' '), "ann", origin));

  // Created only now, so it watches the one call below. Storing for an empty account is reported
  // but still gives a text, and restore with an empty account was refused above.
  ScopedContractRecorder contracts;
  EXPECT_THAT(document.stored("", origin), ::testing::StartsWith(R"({"version":1,"account":"",)"));
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "the account and server it was read for",
                                      "VeltoClient/authority_document.cpp")));
}

}  // namespace
}  // namespace velto
