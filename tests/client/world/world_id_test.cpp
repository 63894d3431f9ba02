/*
 * Checks the id and path validators with one table of texts, each paired with the function to ask
 * and the answer expected. The validators share one signature, so a single loop can run them all
 * through a function pointer. A text that doesn't fit is simply refused, whereas a wrong limit
 * given by the calling code is reported as a broken rule.
 */
#include "client/world/world_id.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using Validator = bool (*)(std::string_view);

// Owns its text, since many cases are built by joining strings and the validator only gets a view
// of it.
struct IDCase {
  const char* name;
  Validator validator;
  std::string text;
  bool passes;
};

const std::string kULID = "01ARZ3NDEKTSV4RRFFQ69G5FAV";
// 63 plus 1 gives the 64 digits that hex64 requires, with a letter and a digit both present.
const std::string kHex = std::string(63, 'a') + "0";

TEST(WorldID, AcceptsAndRefusesEachKind) {
  // Several cases sit on either side of a limit: a tail of 200 passes and 201 fails, and a path of
  // 500 counts its slash, so 499 letters fit. Tabs and backslashes are refused in paths because
  // browsers drop the one and read the other as a slash, which would turn /\t/evil.example into
  // //evil.example, a link to another host. ULIDs leave out the letter I. A card or cap can be
  // selected but is no subject.
  const IDCase cases[] = {
      {"prefix alone", &WorldID::project, "project:", false},
      {"200-character tail", &WorldID::project, "project:" + std::string(200, 'a'), true},
      {"201-character tail", &WorldID::project, "project:" + std::string(201, 'a'), false},
      {"non-ASCII letter in a tail", &WorldID::project, "project:caf\xC3\xA9", false},
      {"user with dot and hyphen", &WorldID::user, "user:a.b-c", true},
      {"user with colon", &WorldID::user, "user:a:b", false},
      {"person with colon", &WorldID::person, "person:a:b", true},
      {"coast upper case", &WorldID::coast, "coast:Ab", false},
      {"coast lower, digits, dot, hyphen", &WorldID::coast, "coast:a1.b-c", true},
      {"coast underscore", &WorldID::coast, "coast:a_b", false},
      {"space ULID", &WorldID::space, "space:" + kULID, true},
      {"space lower-case ULID", &WorldID::space, "space:01arz3ndektsv4rrffq69g5fav", false},
      {"space ULID with I", &WorldID::space, "space:01ARZ3NDEKTSV4RRFFQ69G5FAI", false},
      {"mooring shared", &WorldID::mooring, "mooring:shared", true},
      {"mooring of a machine", &WorldID::mooring, "mooring:machine:m1", true},
      {"mooring of anything else", &WorldID::mooring, "mooring:agent:a", false},
      {"handle prefix alone", &WorldID::handle, "o/", false},
      {"handle with slashes and colons", &WorldID::handle, "o/mail/a:b/c", true},
      {"handle of another start", &WorldID::handle, "x/abc", false},
      {"root path", &WorldID::sameSitePath, "/", true},
      {"two slashes", &WorldID::sameSitePath, "//evil.example", false},
      {"backslash", &WorldID::sameSitePath, "/a\\b", false},
      {"slash backslash", &WorldID::sameSitePath, "/\\evil.example", false},
      {"line feed", &WorldID::sameSitePath, "/a\nb", false},
      {"carriage return", &WorldID::sameSitePath, "/a\rb", false},
      {"tab that a browser drops", &WorldID::sameSitePath, "/\t/evil.example", false},
      {"other control", &WorldID::sameSitePath, "/a\x01", false},
      {"500 characters", &WorldID::sameSitePath, "/" + std::string(499, 'a'), true},
      {"501 characters", &WorldID::sameSitePath, "/" + std::string(500, 'a'), false},
      {"hex64", &WorldID::hex64, kHex, true},
      {"hex64 with upper case", &WorldID::hex64, std::string(63, 'a') + "A", false},
      {"hex64 of 63", &WorldID::hex64, std::string(63, 'a'), false},
      {"hex64 of 65", &WorldID::hex64, std::string(65, 'a'), false},
      {"conversation of 160", &WorldID::conversation, std::string(160, 'c'), true},
      {"conversation of 161", &WorldID::conversation, std::string(161, 'c'), false},
      {"conversation with slash", &WorldID::conversation, "a/b", false},
      {"capital subject", &WorldID::subject, "capital", true},
      {"capital selection", &WorldID::selection, "capital", true},
      {"card is a wait", &WorldID::wait, "card:c1", true},
      {"card is a selection", &WorldID::selection, "card:c1", true},
      {"card is no subject", &WorldID::subject, "card:c1", false},
      {"cap is a selection", &WorldID::selection, "cap:c1", true},
      {"cap is no subject", &WorldID::subject, "cap:c1", false},
      {"grant is a wait", &WorldID::wait, "grant:g", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.validator(c.text), c.passes);
  }
}

TEST(WorldID, ATailWithoutALimitBreaksItsRule) {
  ScopedContractRecorder contracts;
  // The prefix matches and the tail has a character, so the limit of 0 is what makes this false.
  // It counts as a mistake of the caller and is reported, unlike an unfit text.
  EXPECT_FALSE(WorldID::boundedTail("x:a", "x:", 0, ""));
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(IsViolation(ContractKind::precondition, "a bounded tail",
                                                 "VeltoClient/world_id.cpp")));
}

}  // namespace
}  // namespace velto
