/*
 * Exercises the decoding of an organisation badge from JSON, and the rules of a badge built
 * directly. The two paths treat bad input differently: reading drops or replaces what it can't use
 * and records no contract violation, while the constructors record one for each broken rule and
 * still build the value. Most tests are tables of JSON cases, each named by SCOPED_TRACE, with a
 * ScopedContractRecorder opened first so that the check at the end sees what the cases recorded.
 * The last test decodes a badge as a member of a larger record, which a bad badge must not make
 * fail.
 */
#include "client/account/row_org.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/core/stored_form.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {

// A record decoded as a whole that carries a badge.
struct BadgedRow {
  // Checked in each decoding case, to show that a bad badge leaves the rest of the record intact.
  std::string title;
  // Two layers of optional: nullopt here means the member was missing or null, while a RowOrgField
  // that holds nullopt means something was there but it was no usable badge.
  std::optional<RowOrgField> org;
};
VELTO_STORED_FIELDS(BadgedRow, title, org)

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kFile = "VeltoClient/row_org.cpp";

// Goes through the JSON parser, so an escape in a case, such as the one for a tab, reaches
// RowOrg::read as the real character.
std::optional<RowOrg> readBadge(std::string_view json) {
  return RowOrg::read(JSONValue::parse(json));
}

TEST(RowOrg, ReadsNoBadgeWithoutAUsableID) {
  ScopedContractRecorder contracts;
  // The longest id that is accepted. The case "id of 65" adds one more 'a' and gets no badge.
  const std::string id64(64, 'a');
  const struct {
    const char* name;
    std::string json;
  } cases[] = {
      {"empty object", "{}"},
      {"string", R"("o1")"},
      {"array", R"([{"id":"o1"}])"},
      {"null", "null"},
      {"id with a space", R"({"id":"o 1","name":"Acme","personal":true})"},
      {"empty id", R"({"id":"","name":"Acme"})"},
      {"id of 65", R"({"id":")" + id64 + R"(a","name":"Acme"})"},
      {"numeric id", R"({"id":12,"name":"Acme"})"},
      {"id with a tab", "{\"id\":\"o\\t1\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readBadge(c.json), std::nullopt);
  }
  EXPECT_EQ(RowOrg::read(std::nullopt), std::nullopt);
  EXPECT_EQ(readBadge(R"({"id":")" + id64 + R"("})")->id, id64);
  // A bad id is an ordinary outcome of reading. Had read passed one on to the constructor, "an org
  // by its id" would be recorded here.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(RowOrg, FallsBackForNameRoleAndMark) {
  ScopedContractRecorder contracts;
  const auto bare = readBadge(R"({"id":"o1"})");
  // The arguments are id, name, personal, role and mark, so an id alone is enough for a badge.
  EXPECT_EQ(bare, RowOrg("o1", "An org", false, std::nullopt, std::nullopt));

  // The longest name that is kept, measured after trimming: two spaces before and one after make
  // 123 characters and still pass, while 121 without spaces fall back to "An org".
  const std::string name120(120, 'n');
  const struct {
    const char* name;
    std::string json;
    std::string expectedName;
    bool personal;
    // Unlike names, roles are neither trimmed nor matched without regard to case: " admin" and
    // "Admin" both give no role, and the badge stays.
    std::optional<std::string> role;
  } cases[] = {
      {"personal wins over name", R"({"id":"o1","personal":true,"name":"Acme"})", "Personal",
       true, std::nullopt},
      {"personal as a string", R"({"id":"o1","personal":"true","name":"Acme"})", "Acme", false,
       std::nullopt},
      {"blank name", R"({"id":"o1","name":"   "})", "An org", false, std::nullopt},
      {"trimmed name", R"({"id":"o1","name":"  Acme \n"})", "Acme", false, std::nullopt},
      {"120 after trimming", R"({"id":"o1","name":"  )" + name120 + R"( "})", name120, false,
       std::nullopt},
      {"121", R"({"id":"o1","name":")" + name120 + R"(x"})", "An org", false, std::nullopt},
      {"numeric name", R"({"id":"o1","name":7})", "An org", false, std::nullopt},
      {"role Admin", R"({"id":"o1","role":"Admin"})", "An org", false, std::nullopt},
      {"role with a space", R"({"id":"o1","role":" admin"})", "An org", false, std::nullopt},
      {"role member", R"({"id":"o1","role":"member"})", "An org", false, "member"},
      {"role admin", R"({"id":"o1","role":"admin"})", "An org", false, "admin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto badge = readBadge(c.json);
    // Ends the test on failure, because the lines below dereference the badge.
    ASSERT_TRUE(badge.has_value());
    EXPECT_EQ(badge->name, c.expectedName);
    EXPECT_EQ(badge->personal, c.personal);
    EXPECT_EQ(badge->role, c.role);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(OrgMark, ReadsLettersAndColoursLeniently) {
  ScopedContractRecorder contracts;
  // The longest colour name that is kept; with one more 'c' the colour falls back to "slate".
  const std::string color32(32, 'c');
  const struct {
    const char* name;
    std::string mark;
    // An unusable letter loses the whole mark, while an unusable colour only becomes "slate".
    // Letters are trimmed and then limited to two characters as a reader sees them: "A B" is
    // three, but the family emoji fits although it joins several code points.
    std::optional<OrgMark> expected;
  } cases[] = {
      {"two letters with spaces", R"({"letter":"  AB "})", OrgMark("AB", "slate")},
      {"three characters", R"({"letter":"A B"})", std::nullopt},
      {"empty letter", R"({"letter":""})", std::nullopt},
      {"control character", "{\"letter\":\"A\\u0001\"}", std::nullopt},
      {"numeric letter", R"({"letter":7})", std::nullopt},
      {"one emoji", R"({"letter":"👨‍👩‍👧"})", OrgMark("👨‍👩‍👧", "slate")},
      {"Sky", R"({"letter":"A","color":"Sky"})", OrgMark("A", "sky")},
      {"outside the palette", R"({"letter":"A","color":"teal"})", OrgMark("A", "teal")},
      {"32 characters", R"({"letter":"A","color":")" + color32 + R"("})", OrgMark("A", color32)},
      {"33 characters", R"({"letter":"A","color":")" + color32 + R"(c"})", OrgMark("A", "slate")},
      {"empty colour", R"({"letter":"A","color":""})", OrgMark("A", "slate")},
      {"numeric colour", R"({"letter":"A","color":3})", OrgMark("A", "slate")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The mark is spliced in as raw JSON, so a case can put a number where a string belongs.
    const auto badge = readBadge(R"({"id":"o1","name":"Acme","mark":)" + c.mark + "}");
    ASSERT_TRUE(badge.has_value()) << "a bad mark never drops the badge";
    EXPECT_EQ(badge->mark, c.expected);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The palette is applied when drawing, not when reading, which keeps "teal" as it came. The match
// is exact: "Sky" becomes "sky" when read, but a mark built directly with "Sky" draws as "slate".
TEST(OrgMark, DrawsOnlyPaletteColours) {
  ScopedContractRecorder contracts;
  EXPECT_EQ(OrgMark("A", "sky").drawn(), "sky");
  EXPECT_EQ(OrgMark("A", "teal").drawn(), "slate");
  EXPECT_EQ(OrgMark("A", "Sky").drawn(), "slate");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(OrgMark, FitsAndReportsItsRulesButBuildsAllTheSame) {
  ScopedContractRecorder contracts;
  EXPECT_TRUE(OrgMark::fits("AB", "teal"));
  // fits does not trim, so a letter with a space before it fails here, although reading would
  // accept it. It doesn't ask for a palette colour either: "teal" passes above.
  EXPECT_FALSE(OrgMark::fits(" A", "sky"));
  EXPECT_FALSE(OrgMark::fits("ABC", "sky"));
  EXPECT_FALSE(OrgMark::fits("A", std::string(33, 'c')));
  EXPECT_FALSE(OrgMark::fits("A", ""));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Both arguments break a rule and neither stops the construction. The violations must come in
  // this order, letter before colour, because ElementsAre compares by position.
  const OrgMark built("ABC", "");
  EXPECT_EQ(built.letter, "ABC");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a mark's letter", kFile),
                          IsViolation(ContractKind::precondition, "a colour by its name", kFile)));
}

TEST(RowOrg, ReportsBrokenRulesOfABuiltBadge) {
  ScopedContractRecorder contracts;
  // Breaks three rules at once: a space in the id, a personal org not named "Personal", and a role
  // other than admin or member. They are reported in that order.
  const RowOrg badge("o 1", "Acme", true, "owner", std::nullopt);
  // The constructor keeps the name it was given; reading the same personal org would have turned
  // it into "Personal".
  EXPECT_EQ(badge.name, "Acme");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "an org by its id", kFile),
                          IsViolation(ContractKind::precondition,
                                      "an org is named; a personal org is Personal", kFile),
                          IsViolation(ContractKind::precondition, "admin or member", kFile)));
}

// A row is hidden only when the filter is set and the row names a different org. A row without an
// org shows under a set filter too, and ids compare with regard to case.
TEST(RowOrg, ShowsRowsUnderTheOrgFilter) {
  const RowOrg acme("acme", "Acme", false, std::nullopt, std::nullopt);
  EXPECT_TRUE(RowOrg::shows(std::nullopt, "acme"));
  EXPECT_TRUE(RowOrg::shows(std::nullopt, std::nullopt));
  EXPECT_TRUE(RowOrg::shows(acme, std::nullopt));
  EXPECT_TRUE(RowOrg::shows(acme, "acme"));
  EXPECT_FALSE(RowOrg::shows(acme, "ACME"));
  EXPECT_FALSE(RowOrg::shows(acme, "other"));
}

TEST(RowOrgField, DecodesAnyMemberWithoutFailing) {
  ScopedContractRecorder contracts;
  const struct {
    const char* name;
    std::string json;
    std::optional<RowOrgField> expected;
  } cases[] = {
      {"missing", R"({"title":"t"})", std::nullopt},
      {"null", R"({"title":"t","org":null})", std::nullopt},
      {"number", R"({"title":"t","org":5})", RowOrgField{std::nullopt}},
      {"string", R"({"title":"t","org":"acme"})", RowOrgField{std::nullopt}},
      {"bad id", R"({"title":"t","org":{"id":""}})", RowOrgField{std::nullopt}},
      {"badge", R"({"title":"t","org":{"id":"acme","name":"Acme","mark":{"letter":"A"}}})",
       RowOrgField{RowOrg("acme", "Acme", false, std::nullopt, OrgMark("A", "slate"))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto row = StoredForm::decodeJSON<BadgedRow>(c.json);
    EXPECT_EQ(row.title, "t");
    EXPECT_EQ(row.org, c.expected);
  }
  // On its own the field has no outer optional to take up the null, so it is decoded itself and
  // holds no badge.
  EXPECT_EQ(StoredForm::decodeJSON<RowOrgField>("null").value, std::nullopt);

  const BadgedRow row{"t", RowOrgField{RowOrg("acme", "Acme", false, "admin", OrgMark("A", "sky"))}};
  // Encoding and decoding must give back an equal badge, here with a role and a palette colour
  // set.
  EXPECT_EQ(StoredForm::decodeJSON<BadgedRow>(StoredForm::encodeJSON(row)).org, row.org);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
