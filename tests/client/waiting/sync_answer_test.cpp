/*
 * Builds sync answers from JSON and checks the two levels at which input can be turned down. A
 * wrong version, cookie or changes list makes the whole answer unreadable, while a single reset
 * name or change that doesn't fit is skipped without a report. Building the same types directly is
 * stricter: there an unknown model is a precondition violation.
 */
#include "client/waiting/sync_answer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/velto_error.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;

SyncAnswer answerOf(const std::string& json) { return SyncAnswer::of(JSONValue::parse(json)); }

TEST(SyncAnswer, ReadsTheCookieResetsAndChangesItKnows) {
  ScopedContractRecorder contracts;
  // The version 2.0 counts as 2. Of the changes, k1, k2 and the id of 200 characters survive. The
  // others fail on one point each, such as a put without object data, "Person" or "PUT" in the
  // wrong case, an id of 0 or 201 characters, or an entry of another shape.
  const SyncAnswer answer = answerOf(
      R"({"schema_version":2.0,"cookie":" c1 ","reset":["memory_map","person","message",5],)"
      R"("changes":[)"
      R"({"model":"card","id":"k1","op":"put","data":{"title":"Lunch"}},)"
      R"({"model":"card","id":"k2","op":"delete","data":{"ignored":true}},)"
      R"({"model":"card","id":"k3","op":"put"},)"
      R"({"model":"card","id":"k4","op":"put","data":[1]},)"
      R"({"model":"Person","id":"p1","op":"delete"},)"
      R"({"model":"card","id":")" + std::string(201, 'x') + R"(","op":"delete"},)"
      R"({"model":"card","id":")" + std::string(200, 'x') + R"(","op":"delete"},)"
      R"({"model":"card","id":"","op":"delete"},)"
      R"({"model":"card","id":"k5","op":"PUT","data":{}},)"
      R"({"model":"card","id":7,"op":"delete"},{},[],"card"]})");
  EXPECT_EQ(answer.cookie, " c1 ");
  // "message" is not a model kept here and 5 is not a string, so both are passed over.
  EXPECT_THAT(answer.reset, ElementsAre("memory_map", "person"));
  ASSERT_EQ(answer.changes.size(), 3u);
  EXPECT_EQ(answer.changes[0],
            SyncChange("card", "k1", JSONValue::Object{{"title", "Lunch"}}));
  // A delete holds no data: the object sent with k2 is dropped, and nullopt is what marks the
  // deletion.
  EXPECT_EQ(answer.changes[1], SyncChange("card", "k2", std::nullopt));
  EXPECT_EQ(answer.changes[2].id, std::string(200, 'x'));

  // "reset" may be left out; "schema_version" 1 is read too.
  const SyncAnswer plain = answerOf(R"({"schema_version":1,"cookie":"c","changes":[]})");
  EXPECT_THAT(plain.reset, IsEmpty());
  EXPECT_THAT(plain.changes, IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SyncAnswer, RefusesAnAnswerOfTheWrongShape) {
  const std::string changes = R"("changes":[])";
  // Each answer has one flaw: the version is 3, quoted, fractional or absent, the cookie has 0 or
  // 2001 characters, changes is absent or an object, or the whole is an array.
  const std::string answers[] = {
      R"({"schema_version":3,"cookie":"c",)" + changes + "}",
      R"({"schema_version":"2","cookie":"c",)" + changes + "}",
      R"({"schema_version":1.5,"cookie":"c",)" + changes + "}",
      R"({"cookie":"c",)" + changes + "}",
      R"({"schema_version":2,"cookie":"",)" + changes + "}",
      R"({"schema_version":2,"cookie":")" + std::string(2001, 'c') + R"(",)" + changes + "}",
      R"({"schema_version":2,"cookie":"c"})",
      R"({"schema_version":2,"cookie":"c","changes":{}})",
      "[]",
  };
  for (const std::string& json : answers) {
    SCOPED_TRACE(json);
    EXPECT_THAT([&] { (void)answerOf(json); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                                "Velto couldn't read the sync answer.")));
  }
  // A cookie of 2000 characters is the longest that is read.
  EXPECT_EQ(answerOf(R"({"schema_version":2,"cookie":")" + std::string(2000, 'c') + R"(",)" +
                     changes + "}")
                .cookie.size(),
            2000u);
}

TEST(SyncAnswer, MemoryScopesArePersonalOrASpaceByItsULID) {
  const std::string ulid = "01HZX3K9Q7V5M2N8P4R6T0W1YB";
  EXPECT_TRUE(SyncAnswer::isMemoryScope("personal"));
  EXPECT_TRUE(SyncAnswer::isMemoryScope("space:" + ulid));
  // The part after "space:" must be 26 upper-case characters, so one more makes it invalid; the
  // prefix and "personal" are matched exactly, without trimming.
  const std::string refused[] = {"Personal", "space:", "space:01hzx3k9q7v5m2n8p4r6t0w1yb",
                                 "space:" + ulid + "0", " personal", "org:" + ulid};
  for (const std::string& scope : refused) {
    SCOPED_TRACE(scope);
    EXPECT_FALSE(SyncAnswer::isMemoryScope(scope));
  }
}

TEST(SyncAnswer, ReportsModelsItDoesNotKeep) {
  ScopedContractRecorder contracts;
  (void)SyncChange("message", "m1", std::nullopt);
  (void)SyncAnswer("", {"message"}, {});
  // The violations come in the order of construction. The second object gives two, cookie first,
  // so a failed check doesn't keep the next one from running.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a model this app keeps",
                                      "sync_answer.cpp"),
                          IsViolation(ContractKind::precondition, "a bounded sync cookie",
                                      "sync_answer.cpp"),
                          IsViolation(ContractKind::precondition, "only known models are reset",
                                      "sync_answer.cpp")));
}

}  // namespace
}  // namespace velto
