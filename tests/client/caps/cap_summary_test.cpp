/*
 * Checks how answers about caps are decoded from JSON and what the decoded values then say about
 * themselves. Text goes through JSONValue and decodeTools, where nullopt means the value was
 * refused as a whole, so a tolerated oddity can be told from a rejected answer. Some tests skip
 * the JSON and set members directly, to check expiry dates and public addresses. The last test
 * checks that long lists are cut before their elements are decoded. The tests share no state and
 * can run in any order.
 */
#include "client/caps/cap_summary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/caps/callable_cap.h"
#include "client/caps/held_cap.h"
#include "client/caps/public_cap_address.h"
#include "client/core/velto_time.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

// A refused shape comes back as nullopt, so refusals can be compared with std::nullopt directly.
template <typename T>
std::optional<T> decoded(std::string_view json) {
  return JSONValue::parse(json).decodeTools<T>();
}

TEST(CapList, ReadsEveryMemberAndLeavesAbsentOnesOut) {
  const auto list = decoded<CapList>(R"({"caps":[
      {"capId":"c1","handle":"h","title":"t","label":"l","goal":"g","state":"active",
       "expiresAt":"never","uses":3,"madeBy":"Ann","madeByYou":true,"favorite":false,
       "givenTo":[{"who":"Bo","space":"Home"}],"other":1},
      {"capId":" c2 ","state":"Active"}],
    "proxies":[1,"a",null,{"x":[]}]})");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->caps.size(), 2u);
  // The first cap also carries an unknown key, "other", which does not stop it from being read.
  const CapSummary& full = list->caps[0];
  EXPECT_EQ(full.uses, 3);
  EXPECT_EQ(full.madeByYou, true);
  EXPECT_THAT(full.givenTo, Optional(ElementsAre(CapGiven{"Bo", "Home"})));
  EXPECT_TRUE(full.isLive());
  EXPECT_TRUE(full.neverExpires());
  const CapSummary& bare = list->caps[1];
  EXPECT_EQ(bare.capId, " c2 ");  // as sent
  // The state is compared with its case, so "Active" is not live while "active" is.
  EXPECT_FALSE(bare.isLive());
  // A missing expiry is not the same as the text "never"; only the latter makes neverExpires true.
  EXPECT_FALSE(bare.neverExpires());
  EXPECT_EQ(bare.handle, std::nullopt);
  EXPECT_EQ(bare.givenTo, std::nullopt);
  ASSERT_TRUE(list->proxies);
  // The proxies are kept whatever their kind: a number, a text, a null and an object make four.
  EXPECT_EQ(list->proxies->size(), 4u);
  EXPECT_EQ(list->approvals, std::nullopt);
}

TEST(CapList, RefusesTheWholeAnswerForOneBadCap) {
  // A required key must be there under its exact name, and an optional one may be absent but not
  // of the wrong kind. So uses of 2.5 or "3" and a favorite of "yes" each refuse the list, as does
  // a givenTo entry without its space.
  const char* cases[] = {
      R"({"caps":[{"state":"active"}]})",
      R"({"caps":[{"capId":"c"}]})",
      R"({"caps":[{"capId":"c","state":"active","uses":2.5}]})",
      R"({"caps":[{"capId":"c","state":"active","uses":"3"}]})",
      R"({"caps":[{"cap_id":"c","state":"active"}]})",
      R"({"caps":[{"capId":"c","state":"active","givenTo":[{"who":"a"}]}]})",
      R"({"caps":[{"capId":null,"state":"active"}]})",
      R"({"caps":[{"capId":"c","state":"active","favorite":"yes"}]})",
      R"({"caps":{}})",
      R"({})",
  };
  for (const char* json : cases) {
    SCOPED_TRACE(json);
    EXPECT_EQ(decoded<CapList>(json), std::nullopt);
  }
  // A snake_case optional key is not read.
  const auto list = decoded<CapList>(R"({"caps":[{"capId":"c","state":"s","expires_at":"never"}]})");
  // The misspelt optional key is passed over like an unknown one, so the cap is read without an
  // expiry. The misspelt cap_id above is refused because capId is required.
  ASSERT_TRUE(list);
  EXPECT_EQ(list->caps[0].expiresAt, std::nullopt);
}

TEST(CapSummary, ReadsTheExpiryOfTheServersOneShape) {
  // Only minutes, a space and upper-case UTC are read. Seconds, the ISO form and lower-case utc
  // give no date, and 30 February shows that the calendar is checked too.
  const struct {
    std::optional<std::string> text;
    std::optional<std::string> iso;
  } cases[] = {
      {"2026-03-01 17:30 UTC", "2026-03-01T17:30:00Z"},
      {"never", std::nullopt},
      {"2026-03-01T17:30:00Z", std::nullopt},
      {"2026-03-01 17:30:45 UTC", std::nullopt},
      {"2026-03-01 17:30 utc", std::nullopt},
      {"2026-02-30 17:30 UTC", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("(absent)"));
    CapSummary cap;
    cap.expiresAt = c.text;
    // The expected side is parsed from ISO text, so two instants are compared, not two spellings:
    // 17:30 UTC has to equal 17:30:00Z.
    const auto expected = c.iso ? VeltoTime::wholeStyle.parse(*c.iso) : std::nullopt;
    EXPECT_EQ(cap.expiryDate(), expected);
  }
}

TEST(CallableCap, ReadsItsOrgLenientlyAndItsSpaceStrictly) {
  const auto answer = decoded<std::vector<CallableCap>>(R"([
      {"capId":"a","org":5},
      {"capId":"b","org":{"name":"x"}},
      {"capId":"c"},
      {"capId":"d","org":null},
      {"capId":"e","org":{"id":"o1","name":"Acme"},"turnsLeft":2,
       "space":{"id":"s","name":"S"},"operations":[{"op":"go","does":"goes"}]}])");
  ASSERT_TRUE(answer);
  // An org of the wrong kind, or one without an id, leaves an empty RowOrgField and keeps the row.
  // An absent or null org gives nullopt, so the two situations stay distinguishable.
  EXPECT_EQ((*answer)[0].org, RowOrgField{});
  EXPECT_EQ((*answer)[1].org, RowOrgField{});
  EXPECT_EQ((*answer)[2].org, std::nullopt);
  EXPECT_EQ((*answer)[3].org, std::nullopt);
  ASSERT_TRUE((*answer)[4].org && (*answer)[4].org->value);
  EXPECT_EQ((*answer)[4].org->value->id, "o1");
  EXPECT_EQ((*answer)[4].space, (CallableCap::Space{"s", "S"}));
  // A space without its name, or an operation without its op, refuses the whole list, unlike a bad
  // org.
  EXPECT_EQ(decoded<std::vector<CallableCap>>(R"([{"capId":"a","space":{"id":"s"}}])"),
            std::nullopt);
  EXPECT_EQ(decoded<std::vector<CallableCap>>(R"([{"capId":"a","operations":[{"does":"x"}]}])"),
            std::nullopt);
}

TEST(PublicCapAddress, ShowsItsLinkOrItsNameUnderTheOrg) {
  // Members are filled in one at a time to show each fallback: "?" stands in for a missing public
  // name, and a url takes precedence over both names.
  PublicCapAddress address;
  address.name = "notes";
  EXPECT_EQ(address.address(), "@?/notes");
  address.publicName = "acme";
  EXPECT_EQ(address.address(), "@acme/notes");
  address.url = "https://velto.app/@acme/notes";
  EXPECT_EQ(address.address(), "https://velto.app/@acme/notes");
}

TEST(CapRevoked, NeedsItsFlag) {
  EXPECT_EQ(decoded<CapRevoked>(R"({"alsoRevoked":[]})"), std::nullopt);
  // An empty alsoRevoked stays a present, empty list and does not become nullopt.
  EXPECT_EQ(decoded<CapRevoked>(R"({"revoked":true,"alsoRevoked":[]})"),
            (CapRevoked{true, std::vector<std::string>{}}));
  EXPECT_EQ(decoded<HeldCap>(R"({"heldId":"h"})"), std::nullopt);
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

TEST(CapList, CutsItsListsBeforeReadingThem) {
  std::string caps;
  // This makes exactly maxCaps good caps, each followed by a comma, so the text appended later is
  // the first element past the bound. That text is no cap, so decoding before cutting would refuse
  // the whole list.
  for (std::size_t i = 0; i < CapList::maxCaps; ++i) {
    caps += R"({"capId":"c)" + std::to_string(i) + R"(","state":"active"},)";
  }
  std::string given;
  // The <= adds one entry more than the bound, so both a well-formed extra and the stray text
  // after it have to be cut.
  for (std::size_t i = 0; i <= CapSummary::maxGivenTo; ++i) given += R"({"who":"w","space":"s"},)";
  const auto list = JSONValue::parse(R"({"caps":[)" + caps +
                                     R"("past the bound"],"proxies":[1],"approvals":null})")
                        .decodeTools<CapList>();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->caps.size(), CapList::maxCaps);
  // A null list reads the same as an absent one.
  EXPECT_EQ(list->approvals, std::nullopt);
  const auto cap = JSONValue::parse(R"({"capId":"c","state":"s","givenTo":[)" + given +
                                    R"("past the bound"]})")
                       .decodeTools<CapSummary>();
  ASSERT_TRUE(cap && cap->givenTo);
  EXPECT_EQ(cap->givenTo->size(), CapSummary::maxGivenTo);
}

}  // namespace
}  // namespace velto
