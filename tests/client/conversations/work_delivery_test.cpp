/*
 * Checks how a work delivery is read from server JSON and how it is kept in stored form.
 * WorkDelivery::read is lenient: only the state can refuse an object, and other bad members fall
 * back to their defaults. Stored form is stricter and spells its keys like the fields, so the two
 * paths are tested apart. Expected values start from a default WorkDelivery, with only the
 * differing fields set.
 */
#include "client/conversations/work_delivery.h"

#include <gtest/gtest.h>

#include <string>

#include "client/core/json_value.h"
#include "tests/client/conversations/reader_test_support.h"

namespace velto {
namespace {

using testing::at;

constexpr const char* kUUID = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";

TEST(WorkDelivery, ReadsEveryField) {
  const JSONValue json = JSONValue::parse(std::string(R"({"id":")") + kUUID +
      R"(","retryable":true,"terminal":false,"returnedToParent":true,"response_withheld":true,
        "responseComplete":true,"recovered":true,"task_complete":false,"state":" delivered ",
        "updated_at":"2024-05-01T10:20:30Z","message_id":")" + kUUID + R"("})");
  WorkDelivery expected;
  expected.id = kUUID;
  expected.retryable = true;
  expected.terminal = false;
  expected.returnedToParent = true;
  expected.responseWithheld = true;
  expected.responseComplete = true;
  expected.recovered = true;
  expected.taskComplete = false;
  // The state is trimmed before it is matched, so " delivered " is accepted and kept without its
  // spaces.
  expected.state = "delivered";
  expected.updatedAt = at("2024-05-01T10:20:30Z");
  expected.messageID = kUUID;
  EXPECT_EQ(WorkDelivery::read(json), expected);
}

TEST(WorkDelivery, LenientRules) {
  struct Case {
    const char* name;
    const char* json;
    std::optional<WorkDelivery> expected;
  };
  WorkDelivery pending;
  pending.state = "pending";
  WorkDelivery notRetryable = pending;  // retryable needs a kept id
  WorkDelivery camelWins = pending;     // a present camelCase key decides
  // A missing or unknown state refuses the delivery. In the other rows the bad member is ignored,
  // so each result equals a plain pending delivery; the numeric time, for example, leaves
  // updatedAt empty.
  const Case cases[] = {
      {"a state outside the seven", R"({"state":"failed"})", std::nullopt},
      {"no state", R"({"id":"x"})", std::nullopt},
      {"not an object", R"(["pending"])", std::nullopt},
      {"retryable with an id that is no UUID", R"({"state":"pending","retryable":true,"id":"x"})",
       notRetryable},
      {"camelCase key present but not a boolean",
       R"({"state":"pending","returnedToParent":"yes","returned_to_parent":true})", camelWins},
      {"a time that is a number", R"({"state":"pending","updatedAt":1714558830})", pending},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkDelivery::read(JSONValue::parse(c.json)), c.expected);
  }
}

TEST(WorkDelivery, StoredFormUsesFieldNames) {
  WorkDelivery delivery;
  delivery.state = "withheld";
  delivery.messageID = kUUID;
  delivery.updatedAt = at("2024-05-01T10:20:30.120Z");
  testing::expectRoundTrip(delivery);
  // Empty optionals such as id, terminal and taskComplete are left out, while false booleans are
  // written. Keys come in alphabetical order, and the time keeps its milliseconds.
  EXPECT_EQ(StoredForm::encodeJSON(delivery),
            std::string(R"({"messageID":")") + kUUID +
                R"(","recovered":false,"responseComplete":false,"responseWithheld":false,)"
                R"("retryable":false,"returnedToParent":false,"state":"withheld",)"
                R"("updatedAt":"2024-05-01T10:20:30.120Z"})");
  // A missing boolean is an error here, whereas read() would take it as false. The missing
  // "recovered" is what gets reported, although the state "x" is not a known one either.
  testing::expectDecodingError<WorkDelivery>(
      R"({"retryable":false,"returnedToParent":false,"responseWithheld":false,)"
      R"("responseComplete":false,"state":"x"})",
      DecodingError::Kind::keyNotFound, "", "No value associated with key \"recovered\".");
}

}  // namespace
}  // namespace velto
