/*
 * Builds places from a kind and an id and checks the rule for ids, the text form of the kinds, and
 * equality with hashing. A bad id is reported but kept, so the caller still gets a place.
 */
#include "client/people/picture_place.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

TEST(PicturePlace, MakeReportsAnIdThatBreaksTheRuleAndKeepsIt) {
  struct Case {
    const char* name;
    std::string id;
    bool reported;
  };
  // An id has 1 to 200 characters and no white space. The no-break space is outside ASCII, so a
  // test for ASCII blanks alone would miss it.
  const Case cases[] = {
      {"200 characters", std::string(200, 'a'), false},
      {"a ULID", "01HV5Z0000000000000000SPCE", false},
      {"empty", "", true},
      {"201 characters", std::string(201, 'a'), true},
      {"a space", "a b", true},
      {"a line break", "a\nb", true},
      {"a no-break space", "a\u00a0b", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A recorder for each case, so that the count starts at zero every time.
    ScopedContractRecorder contracts;
    const auto place = PicturePlace::make(PicturePlace::Kind::space, c.id);
    EXPECT_EQ(place.id, c.id);
    EXPECT_EQ(contracts.violations().size(), c.reported ? 1u : 0u);
  }
}

TEST(PicturePlace, KindsAndHashing) {
  EXPECT_EQ(rawValue(PicturePlace::Kind::conversation), "conversation");
  EXPECT_EQ(fromRawValue<PicturePlace::Kind>("space"), PicturePlace::Kind::space);
  EXPECT_EQ(fromRawValue<PicturePlace::Kind>("Space"), std::nullopt);
  // The kind is part of equality, so the same id under two kinds makes two places, and only the
  // repeated one is dropped.
  const std::unordered_set<PicturePlace> places{{PicturePlace::Kind::space, "x"},
                                                {PicturePlace::Kind::conversation, "x"},
                                                {PicturePlace::Kind::space, "x"}};
  EXPECT_EQ(places.size(), 2u);
}

}  // namespace
}  // namespace velto
