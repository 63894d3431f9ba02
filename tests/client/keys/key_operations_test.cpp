/*
 * Drives the keys API against scripted tool answers and checks an operation's whole round trip:
 * the arguments are checked, one POST goes to the tool's path, and the answer is decoded and held
 * against what was asked. Broken arguments are refused before anything is sent, a bad answer
 * surfaces as an unreadable VeltoError, and the server's own error passes through with its
 * message. An answer set with answer() serves repeated calls until it is set again, so its place
 * before the calls matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/keys/keys_api.h"
#include "contract/unexpected_failure.h"
#include "tests/client/keys/keys_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::failureOf;
using testing::KeysAPITest;
using testing::toolPath;

constexpr const char* kFile = "VeltoClient/key_operations.cpp";
constexpr const char* kRecord = R"({"id":"k1","handle":"mail","adapter":"google","enabled":true})";

// Only the tool's name varies; the rest must match the API's message word for word.
std::string unreadableMessage(std::string_view name) {
  return "Velto's answer to " + std::string(name) + " couldn't be read. This app may need an update.";
}

// Each note is valid by itself, so only their number can break a rule.
std::vector<KeyNote> notes(std::size_t count) { return std::vector<KeyNote>(count, KeyNote("n", true)); }

// The answers are set once and shared by the cases, and they must pass the operations' own checks
// or ASSERT_NO_THROW fails. The shown key has id k1 and handle mail, so it satisfies both the call
// for "k1" and the one for "Mail".
TEST_F(KeysAPITest, SendsEachKeyOperationsExactInput) {
  answer("velto_keys", R"({"keys":[]})");
  answer("velto_key_show", std::string(R"({"key":)") + kRecord + "}");
  answer("velto_key_add", R"({"key":{"id":"k1","handle":"mail"},"openUrl":"https://a.example/x"})");
  answer("velto_key_remove", R"({"wouldStop":[],"removed":true})");
  answer("velto_key_refresh", R"({"result":{}})");
  answer("velto_key_update", R"({"key":{"id":"k1","handle":"mail","enabled":true}})");
  answer("velto_ask", R"({"answer":"Yes."})");
  // 64 characters are accepted here, while the next test has key() refuse 65.
  const std::string handle64(64, 'h');
  // Arguments left out leave no member in the body, and an empty list of extras is treated the
  // same way; empty notes, by contrast, are sent as []. Note that uses and remove share one tool:
  // the plain keyId asks what would stop, and only confirm:true removes. Names and texts go out
  // untouched, with blanks and capitals kept.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    std::string body;
  } cases[] = {
      {"list", [&] { (void)api.list(); }, "velto_keys", R"({"detail":true})"},
      {"show by id", [&] { (void)api.key("k1"); }, "velto_key_show", R"({"keyId":"k1"})"},
      {"show by handle, unchanged", [&] { (void)api.key("Mail"); }, "velto_key_show", R"({"keyId":"Mail"})"},
      {"add official", [&] { (void)api.add(KeyService::officialMCP); }, "velto_key_add",
       R"({"service":"official_mcp"})"},
      {"add google, no extras", [&] { (void)api.add(KeyService::google, std::nullopt, {}); },
       "velto_key_add", R"({"service":"google"})"},
      {"reconnect with an extra", [&] { (void)api.add(KeyService::google, "k1", {"drive"}); },
       "velto_key_add", R"({"extras":["drive"],"keyId":"k1","service":"google"})"},
      {"google first read", [&] { (void)api.addGoogleFirstRead(" Words shown ", true, false); },
       "velto_key_add",
       R"({"disclosed":true,"disclosure":" Words shown ","service":"google","warned":false})"},
      {"uses", [&] { (void)api.uses("k1"); }, "velto_key_remove", R"({"keyId":"k1"})"},
      {"remove", [&] { (void)api.remove("k1", false); }, "velto_key_remove",
       R"({"confirm":true,"deleteData":false,"keyId":"k1"})"},
      {"refresh", [&] { (void)api.refresh("k1", KeyRefresh::selftest); }, "velto_key_refresh",
       R"({"keyId":"k1","what":"selftest"})"},
      {"update, empty notes", [&] { (void)api.update("k1", KeyChange{.notes = notes(0)}); },
       "velto_key_update", R"({"keyId":"k1","notes":[]})"},
      {"update, 500 makers",
       [&] { (void)api.update("k1", KeyChange{.makers = std::vector<std::string>(500, "u")}); },
       "velto_key_update", R"({"keyId":"k1","makers":[)" + [] {
         // Puts a comma before each maker but the first, giving the 500 quoted entries that are
         // still allowed.
         std::string m;
         for (int i = 0; i < 500; ++i) m += i ? ",\"u\"" : "\"u\"";
         return m;
       }() + "]}"},
      {"ask without question", [&] { (void)api.ask("mail"); }, "velto_ask", R"({"key":"mail"})"},
      {"ask unchanged", [&] { (void)api.ask(handle64, " Why? "); }, "velto_ask",
       R"({"key":")" + handle64 + R"(","question":" Why? "})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The requests of earlier cases must be gone, or onlyRequest would find more than the one this
    // call sent.
    core.clearRequests();
    ASSERT_NO_THROW(c.call());
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, toolPath(c.tool));
    EXPECT_EQ(request.header("authorization"), "Bearer token-1");
    EXPECT_EQ(request.body, c.body);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(KeysAPITest, RefusesBrokenRulesBeforeSending) {
  // A reply stands ready for a POST to any tool under this prefix, so a refusal can't be mistaken
  // for a missing answer.
  core.onPrefix("POST", "/agent/api/v1/", Reply::json("{}"));
  const std::string emoji = "\xF0\x9F\x98\x80";
  // That is 1,999 letters and one emoji, 2,000 characters to a reader, so the case is refused only
  // when the length is counted in UTF-16 units.
  std::string question2001 = std::string(1999, 'q') + emoji;  // 2,001 UTF-16 code units
  // The operations differ in what names a key: key() takes an id or a handle and is tried with 65
  // characters, while those that take only an id already refuse 41. 51 notes and 501 makers each
  // sit one past their limit and share a phrase, so the phrase alone doesn't tell which of the two
  // was exceeded.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"empty key", [&] { (void)api.key(""); }, "a key is named by its id or its handle"},
      {"65 characters", [&] { (void)api.key(std::string(65, 'k')); },
       "a key is named by its id or its handle"},
      {"reconnect 41", [&] { (void)api.add(KeyService::google, std::string(41, 'k')); },
       "a key to reconnect is named by its id"},
      {"local", [&] { (void)api.add(KeyService::local); },
       "a local source is registered by the daemon on its machine, not by the app"},
      {"empty extra", [&] { (void)api.add(KeyService::google, std::nullopt, {""}); },
       "extras by name"},
      {"extra of 41", [&] { (void)api.add(KeyService::google, std::nullopt, {std::string(41, 'x')}); },
       "extras by name"},
      {"no words read", [&] { (void)api.addGoogleFirstRead("", true, true); },
       "the words the person read"},
      {"1,001 words", [&] { (void)api.addGoogleFirstRead(std::string(1001, 'w'), true, true); },
       "the words the person read"},
      {"uses of 41", [&] { (void)api.uses(std::string(41, 'k')); }, "a key is named by its id"},
      {"remove empty", [&] { (void)api.remove("", true); }, "a key is named by its id"},
      {"refresh empty", [&] { (void)api.refresh("", KeyRefresh::check); }, "a key is named by its id"},
      {"update nothing", [&] { (void)api.update("k1", KeyChange{}); }, "something changes"},
      {"handle of 41", [&] { (void)api.update("k1", KeyChange{.handle = std::string(41, 'h')}); },
       "a handle of up to 40 characters"},
      {"empty handle", [&] { (void)api.update("k1", KeyChange{.handle = ""}); },
       "a handle of up to 40 characters"},
      {"51 notes", [&] { (void)api.update("k1", KeyChange{.notes = notes(51)}); },
       "at most 50 notes and 500 makers"},
      {"501 makers",
       [&] { (void)api.update("k1", KeyChange{.makers = std::vector<std::string>(501, "u")}); },
       "at most 50 notes and 500 makers"},
      {"ask empty key", [&] { (void)api.ask(""); }, "a key is named by its handle"},
      {"blank question", [&] { (void)api.ask("mail", "   "); }, "a question of up to 2,000 characters"},
      {"2,001 units", [&] { (void)api.ask("mail", question2001); },
       "a question of up to 2,000 characters"},
  };
  expectRefusedBeforeSending(cases, kFile);

  // A proper answer for velto_ask is needed now, because this call has to get through: 2,000 plain
  // letters are exactly the limit.
  answer("velto_ask", R"({"answer":"ok"})");
  EXPECT_NO_THROW((void)api.ask("mail", std::string(2000, 'q')));
}

TEST_F(KeysAPITest, AnswersThatBreakAnOperationsRuleAreUnreadable) {
  // These answers are well-formed JSON that breaks a tie to the request or a rule of the
  // operation. Key k2 is no answer to a show or an update of k1. An add must bring a key or an
  // https page, and the first Google read needs the page even when a key is there. Uses are told
  // apart by id alone, so a cap and a run that are both c1 clash.
  const testing::UnreadableCase cases[] = {
      {"another key's view", "velto_key_show",
       R"({"key":{"id":"k2","handle":"other","adapter":"a","enabled":true}})",
       [&] { (void)api.key("k1"); }},
      {"added nothing", "velto_key_add", "{}", [&] { (void)api.add(KeyService::google); }},
      {"added a page that is no link", "velto_key_add", R"({"openUrl":"not a page"})",
       [&] { (void)api.add(KeyService::google); }},
      {"added an http page", "velto_key_add", R"({"openUrl":"http://a.example/x"})",
       [&] { (void)api.add(KeyService::google); }},
      {"google key without page", "velto_key_add", R"({"key":{"id":"k1","handle":"g"}})",
       [&] { (void)api.addGoogleFirstRead("Words", true, true); }},
      {"a use twice", "velto_key_remove",
       R"({"wouldStop":[{"kind":"cap","id":"c1"},{"kind":"run","id":"c1"}]})",
       [&] { (void)api.uses("k1"); }},
      {"not removed", "velto_key_remove", R"({"removed":false})", [&] { (void)api.remove("k1", true); }},
      {"another key updated", "velto_key_update",
       R"({"key":{"id":"k2","handle":"mail","enabled":true}})",
       [&] { (void)api.update("k1", KeyChange{.enabled = true}); }},
      {"an answer of white space", "velto_ask", R"({"answer":" \n "})", [&] { (void)api.ask("mail"); }},
      {"keys not a list", "velto_keys", R"({"keys":{}})", [&] { (void)api.list(); }},
      {"no keys", "velto_keys", R"({"computers":[]})", [&] { (void)api.list(); }},
      {"a refresh without result", "velto_key_refresh", R"({"result":null})",
       [&] { (void)api.refresh("k1", KeyRefresh::tools); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each case, since several cases use the same tool and would otherwise meet the
    // previous answer.
    answer(c.tool, c.answer);
    const auto error = failureOf<VeltoError>(c.call);
    // A call that wrongly succeeds leaves no error, and reading through the empty optional below
    // would be undefined.
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unreadable, unreadableMessage(c.tool)));
  }
  // A bad answer is not the caller's broken rule, so it must show up as an error and leave no
  // contract violation.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A key alone is enough for add, unlike addGoogleFirstRead, which refuses an answer without a
// page.
TEST_F(KeysAPITest, AddAcceptsAKeyWithoutAPage) {
  answer("velto_key_add", R"({"key":{"id":"k1","handle":"mail"},"org":{"id":"o1","name":"Acme"}})");
  const KeyAdded added = api.add(KeyService::dropbox);
  EXPECT_EQ(added.key, (KeyAdded::Key{"k1", "mail", std::nullopt}));
  // There are two layers to look through: org may be absent, or present without a value that could
  // be read. Both are checked before the name is used.
  ASSERT_TRUE(added.org && added.org->value);
  EXPECT_EQ(added.org->value->name, "Acme");
}

// The id is compared with the argument as given, the handle with its lower-cased form. "MAIL"
// therefore finds the handle mail and the id MAIL, but an answer with id mail and handle other
// fits neither and fails.
TEST_F(KeysAPITest, KeyMatchesTheIDExactlyOrTheHandleLowerCased) {
  answer("velto_key_show", R"({"key":{"id":"x1","handle":"mail","adapter":"a","enabled":true}})");
  EXPECT_EQ(api.key("MAIL").key.id, "x1");
  answer("velto_key_show", R"({"key":{"id":"MAIL","handle":"other","adapter":"a","enabled":true}})");
  EXPECT_EQ(api.key("MAIL").key.handle, "other");
  answer("velto_key_show", R"({"key":{"id":"mail","handle":"other","adapter":"a","enabled":true}})");
  EXPECT_TRUE(failureOf<VeltoError>([&] { (void)api.key("MAIL"); }).has_value());
}

TEST_F(KeysAPITest, ListLeavesOutAKeyThatDoesNotReadAndRepeatedHandles) {
  // 150 readable computers, more than the listing keeps: it stops at 100.
  std::string computers;
  for (int i = 0; i < 150; ++i) {
    computers += (i ? "," : "") + std::string(R"({"device":"d)") + std::to_string(i) +
                 R"(","name":"n","status":{"words":"On","tone":"ok"}})";
  }
  // Two of the five keys remain. The numeric handle and the negative tools count each cost only
  // their own entry, and the second mail is dropped as a repeat, so the name stays "Mail" and not
  // "Again".
  answer("velto_keys", R"({"keys":[{"handle":"mail","name":"Mail"},{"handle":7},
      {"handle":"drive","tools":-2},{"handle":"mail","name":"Again"},{"handle":"notes"}],
      "computers":[)" + computers + "]}");
  const KeysListing listing = api.list();
  ASSERT_EQ(listing.keys.size(), 2u);
  EXPECT_EQ(listing.keys[0].name, "Mail");
  EXPECT_EQ(listing.keys[1].handle, "notes");
  ASSERT_TRUE(listing.computers.has_value());
  EXPECT_EQ(listing.computers->size(), 100u);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  answer("velto_keys", R"({"keys":[]})");
  // Without a computers member the value stays absent, which callers can tell from an empty list.
  EXPECT_EQ(api.list().computers, std::nullopt);
}

TEST_F(KeysAPITest, UsesAndRemovalAnswers) {
  // One answer serves both calls, as they go to the same tool: uses takes wouldStop from it,
  // remove takes removed and revokedCaps.
  answer("velto_key_remove", R"({"wouldStop":[],"removed":true,"revokedCaps":3})");
  EXPECT_THAT(api.uses("k1"), IsEmpty());
  EXPECT_EQ(api.remove("k1", true), (KeyRemoved{true, 3}));
  // The last request is the removal, and it carries the confirm flag that uses leaves out.
  EXPECT_EQ(core.lastRequest().body, R"({"confirm":true,"deleteData":true,"keyId":"k1"})");

  answer("velto_key_remove", R"({"wouldStop":[{"kind":"cap","id":"c1","label":"Daily mail"}]})");
  const auto uses = api.uses("k1");
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0].words(), "Daily mail");
}

TEST_F(KeysAPITest, FailuresOfTheToolRoadPassThrough) {
  // The error body decides what the caller sees: its not_found becomes Code::notFound and its
  // message is passed on, instead of the call being reported as unreadable.
  core.on("POST", toolPath("velto_key_refresh"),
          Reply::json(R"({"error":{"code":"not_found","message":"No such key."}})", 404));
  const auto error = failureOf<VeltoError>([&] { (void)api.refresh("k1", KeyRefresh::check); });
  ASSERT_TRUE(error.has_value());
  EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::notFound, "No such key."));
  // Here the tool does answer, but the key lacks enabled, so decoding fails and the caller gets
  // the unreadable message naming the tool.
  answer("velto_key_update", R"({"key":{"id":"k1"}})");
  const auto unreadable = failureOf<VeltoError>([&] { (void)api.update("k1", KeyChange{.enabled = false}); });
  ASSERT_TRUE(unreadable.has_value());
  EXPECT_EQ(unreadable->message, unreadableMessage("velto_key_update"));
}

}  // namespace
}  // namespace velto
