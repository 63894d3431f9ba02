/*
 * Checks the value rules of a history authority and of the selection that can carry one. For the
 * authority these are how a newly received one takes over the expiry of a kept one, and how it is
 * written to and read from its stored JSON. For the selection it is equality, which depends on
 * both the case and its payload. All tests build on one helper, so two authorities differ only
 * where a test makes them differ.
 */
#include "client/conversations/conversation_history_authority.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/conversations/conversation_history_selection.h"
#include "tests/client/conversations/reader_test_support.h"

namespace velto {
namespace {

// The values are given by position, so this has to follow the field order of the struct. The
// authorizing time is fixed at 08:00; only the incarnation and the expiry vary.
ConversationHistoryAuthority authority(std::string incarnation, std::optional<Date> expires) {
  return ConversationHistoryAuthority{std::move(incarnation),
                                      std::nullopt,
                                      testing::at("2024-05-01T08:00:00Z"),
                                      std::nullopt,
                                      expires,
                                      std::nullopt,
                                      std::nullopt};
}

// Within one incarnation the earlier expiry wins: 11:00 received against 10:00 kept gives 10:00,
// while 09:00 received stays 09:00. A kept authority matters only if its incarnation is identical,
// including letter case, and it has an expiry.
TEST(ConversationHistoryAuthority, RetainingExpiryNeverMovesItLater) {
  const Date nine = testing::at("2024-05-01T09:00:00Z");
  const Date ten = testing::at("2024-05-01T10:00:00Z");
  const Date eleven = testing::at("2024-05-01T11:00:00Z");
  const auto kept = authority("inc-1", ten);
  struct Case {
    const char* name;
    ConversationHistoryAuthority received;
    std::optional<ConversationHistoryAuthority> kept;
    std::optional<Date> expires;
  };
  const Case cases[] = {
      {"later expiry held to the kept one", authority("inc-1", eleven), kept, ten},
      {"earlier expiry kept", authority("inc-1", nine), kept, nine},
      {"no expiry takes the kept one", authority("inc-1", std::nullopt), kept, ten},
      {"another incarnation", authority("inc-2", eleven), kept, eleven},
      {"incarnations compared exactly", authority("INC-1", eleven), kept, eleven},
      {"kept one without expiry", authority("inc-1", eleven), authority("inc-1", std::nullopt),
       eleven},
      {"nothing kept", authority("inc-1", eleven), std::nullopt, eleven},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from the received value means the comparison also proves that nothing but the
    // expiry changes.
    ConversationHistoryAuthority expected = c.received;
    expected.expiresAt = c.expires;
    EXPECT_EQ(c.received.retainingExpiry(c.kept), expected);
  }
}

TEST(ConversationHistoryAuthority, StoredForm) {
  // Every optional field is filled here, while the second round trip below leaves them all empty.
  ConversationHistoryAuthority full = authority("inc-1", testing::at("2024-05-01T10:00:00Z"));
  full.spaceID = "01HSPACE";
  full.departureAt = testing::at("2024-05-01T09:00:00Z");
  full.acceptedWall = testing::at("2024-05-01T08:00:01.250Z");
  full.acceptedUptime = 1234.5;
  testing::expectRoundTrip(full);
  testing::expectRoundTrip(authority("inc-1", std::nullopt));
  // Empty optional fields are left out of the JSON altogether and are not written as null.
  EXPECT_EQ(StoredForm::encodeJSON(authority("i", std::nullopt)),
            R"({"authorizedAt":"2024-05-01T08:00:00Z","incarnation":"i"})");
  // authorizedAt is required, so its absence is a decoding error and gets no default.
  testing::expectDecodingError<ConversationHistoryAuthority>(
      R"({"incarnation":"i"})", DecodingError::Kind::keyNotFound, "",
      "No value associated with key \"authorizedAt\".");
}

TEST(ConversationHistorySelection, EqualByCaseAndPayload) {
  const auto a = authority("inc-1", std::nullopt);
  auto b = a;
  // One changed field inside the authority is enough to make two otherwise equal selections
  // differ.
  b.acceptedUptime = 1;
  EXPECT_EQ(ConversationHistorySelection::changes(5, a),
            ConversationHistorySelection::changes(5, a));
  EXPECT_NE(ConversationHistorySelection::changes(5, a),
            ConversationHistorySelection::changes(5, b));
  EXPECT_NE(ConversationHistorySelection::changes(5, a),
            ConversationHistorySelection::changes(6, a));
  // The payload "5" is the same on both sides, so only the case tells them apart.
  EXPECT_NE(ConversationHistorySelection::earlier("5"), ConversationHistorySelection::around("5"));
  EXPECT_EQ(ConversationHistorySelection::latest(), ConversationHistorySelection::latest());
  EXPECT_NE(ConversationHistorySelection::latest(), ConversationHistorySelection::facts());
}

}  // namespace
}  // namespace velto
