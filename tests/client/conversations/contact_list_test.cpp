/*
 * Checks the two ways to build a ContactList, which treat duplicates differently. Reading server
 * JSON quietly drops repeated and unusable contacts, while make keeps what its caller passes and
 * reports a person listed twice as a broken precondition.
 */
#include "client/conversations/contact_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;

// Four entries become two: the one without a userId is skipped, and the second "a" loses to the
// first, so the name stays Ana.
TEST(ContactList, KeepsTheFirstContactOfEachId) {
  ScopedContractRecorder contracts;
  const ContactList list = ContactList::read(JSONValue::parse(R"({
    "contacts": [{"userId":"a","name":"Ana"}, {"name":"nobody"}, {"userId":"b","name":"Bo"},
                 {"userId":"a","name":"Ana again"}],
    "peopleMayAddToSpaces": true})"));
  EXPECT_THAT(list.contacts,
              ElementsAre(Field(&Contact::name, "Ana"), Field(&Contact::name, "Bo")));
  EXPECT_EQ(list.peopleMayAddToSpaces, true);
  // The number 1 is not a boolean, so the setting is unknown (nullopt) and not false.
  EXPECT_EQ(ContactList::read(JSONValue::parse(R"({"contacts":[],"peopleMayAddToSpaces":1})"))
                .peopleMayAddToSpaces,
            std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A missing list is an error, unlike an empty one, which the test above reads without trouble.
TEST(ContactList, ContactsThatAreNotAListAreUnreadable) {
  const auto unreadable = IsVeltoError(
      VeltoError::Code::unreadable,
      "Velto's answer to velto_contacts couldn't be read. This app may need an update.");
  for (const char* json : {R"({"contacts":{}})", "{}", R"({"contacts":null})", "[]"}) {
    SCOPED_TRACE(json);
    EXPECT_THAT([&] { (void)ContactList::read(JSONValue::parse(json)); },
                ::testing::Throws<VeltoError>(unreadable));
  }
}

TEST(ContactList, MakeReportsAPersonListedTwice) {
  ScopedContractRecorder contracts;
  Contact a;
  a.id = "a";
  const ContactList list = ContactList::make({a, a}, std::nullopt);
  // The violation is only reported; the list still holds both entries.
  EXPECT_EQ(list.contacts.size(), 2u);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "each person once",
                                      "VeltoClient/contact_list.cpp")));
}

}  // namespace
}  // namespace velto
