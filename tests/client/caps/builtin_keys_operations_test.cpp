// Making a built-in key against the loopback fake Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "client/caps/builtin_keys_api.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/caps/caps_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::failureOf;
using BuiltinKeysAPITest = testing::ToolAPITest<BuiltinKeysAPI>;
using Kind = BuiltinKeyKind;

// The source that must report the refusals below. BuiltinKeyInput::of reports the same "a machine
// and folders" phrase from another source, so matching the file as well shows that make checks the
// request itself and stops before the conversion.
constexpr const char* kFile = "VeltoClient/builtin_keys_operations.cpp";

// signedIn is left at false, so the body expected below has no such key. The 7 days go out as 7 *
// 86,400 = 604,800 seconds.
const BuiltinKeyRequest kFolderKey{.kind = Kind::folder,
                                   .machine = "studio",
                                   .folders = {"/Users/ana/Notes"},
                                   .people = {"bo@x.org"},
                                   .days = 7};

TEST_F(BuiltinKeysAPITest, MakesTheKeyAndReadsTheLinkToSend) {
  answer("velto_builtin_cap",
         R"({"label":" Notes ","url":"https://velto.app/k/1","pastCeiling":["/Users",3,"/tmp"]})");
  // The label keeps its outer blanks, unlike text typed into the form. In pastCeiling the number 3
  // is skipped and the two strings around it stay, in order.
  const BuiltinKeyMade made = api.make(kFolderKey);
  EXPECT_EQ(onlyBody("velto_builtin_cap"),
            R"({"folders":["/Users/ana/Notes"],"kind":"folder","machines":["studio"],)"
            R"("people":["bo@x.org"],"ttlSeconds":604800})");
  EXPECT_EQ(made, (BuiltinKeyMade{" Notes ", "https://velto.app/k/1", {"/Users", "/tmp"}}));

  // A pastCeiling that isn't a list reads as an empty one and doesn't spoil the answer. The link
  // may also use the velto scheme, not just https.
  answer("velto_builtin_cap", R"({"label":"Shell","url":"velto://k/2","pastCeiling":"all"})");
  EXPECT_EQ(api.make({.kind = Kind::shell, .machine = "m", .folders = {"/"},
                      .people = {"bo@x.org"}}),
            (BuiltinKeyMade{"Shell", "velto://k/2", {}}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(BuiltinKeysAPITest, AnAnswerWithoutALabelOrALinkToOpenIsUnreadable) {
  // The link is neither trimmed nor repaired, so one leading blank is enough to refuse it, as are
  // plain http and a script. The script row needs the j delimiter because its text contains a
  // closing bracket followed by a quote, which would end an ordinary raw string.
  for (const char* json : {
           R"({"label":"","url":"https://velto.app/k/1"})",
           R"({"label":"Notes"})",
           R"({"label":"Notes","url":""})",
           R"({"label":"Notes","url":"http://velto.app/k/1"})",
           R"j({"label":"Notes","url":"javascript:alert(1)"})j",
           R"({"label":"Notes","url":" https://velto.app/k/1"})",
           R"(["Notes","https://velto.app/k/1"])",
       }) {
    SCOPED_TRACE(json);
    answer("velto_builtin_cap", json);
    // The request is the valid one used above, so the failure can only come from the answer.
    const auto failure = failureOf<VeltoError>([&] { (void)api.make(kFolderKey); });
    ASSERT_TRUE(failure);
    EXPECT_THAT(*failure, IsVeltoError(VeltoError::Code::unreadable,
                                       VeltoError::unreadable("velto_builtin_cap").message));
  }
}

TEST_F(BuiltinKeysAPITest, RefusesARequestThatWouldGrantWhatTheFormNeverAllows) {
  // The prepared answer is readable, so a request that slipped through would succeed and the row
  // would fail.
  answer("velto_builtin_cap", R"({"label":"x","url":"https://velto.app/k/1"})");
  // Each row breaks one rule. People may be missing when signedIn is set on a folder key. The
  // largest day count is refused here by the 3,650 limit, although the conversion alone would
  // merely cap its seconds.
  const struct {
    const char* name;
    BuiltinKeyRequest request;
    const char* phrase;
  } cases[] = {
      {"no machine", {.kind = Kind::folder, .folders = {"/a"}, .signedIn = true},
       "a machine and folders"},
      {"no folders", {.kind = Kind::folder, .machine = "m", .signedIn = true},
       "a machine and folders"},
      {"a shell for anyone signed in",
       {.kind = Kind::shell, .machine = "m", .folders = {"/"}, .signedIn = true},
       "anyone signed in with the link, only for a folder key"},
      {"0 days", {.kind = Kind::folder, .machine = "m", .folders = {"/a"}, .days = 0},
       "a key lasts 1 to 3,650 days, or has no end"},
      {"days that overflow the seconds",
       {.kind = Kind::folder, .machine = "m", .folders = {"/a"},
        .days = std::numeric_limits<std::int64_t>::max()},
       "a key lasts 1 to 3,650 days, or has no end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder is shared by all rows and keeps adding up, so the count taken here lets a row
    // look at its own violation alone.
    const std::size_t before = contracts.violations().size();
    EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.make(c.request); }));
    EXPECT_THAT(testing::violationsSince(contracts, before),
                ElementsAre(IsViolation(ContractKind::precondition, c.phrase, kFile)));
  }
  // Checked once after the loop, so it covers every row: none of them reached the server.
  EXPECT_EQ(core.requestCount(), 0u);
}

}  // namespace
}  // namespace velto
