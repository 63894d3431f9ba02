/*
 * Checks how a communication record is read, worded and stored. The tests mostly start from one
 * sound JSON record and splice in extra members, so that a change in the result comes from the
 * spliced part. A broken required member makes the whole record vanish, whereas a broken optional
 * part is dropped alone. The reply note is then derived from three fields of the record by ordered
 * rules, and the stored form must restore each record, including a provenance of JSON null.
 */
#include "client/conversations/thread_communication.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/client/conversations/reader_test_support.h"

namespace velto {
namespace {

using testing::at;

// Records are built with the upper-case id and the reply owner is expected in lower case, so a
// reader that skipped normalising would fail.
constexpr const char* kOwnerUpper = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
constexpr const char* kOwner = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

// A sound record with `members` added at the top level and `target` members in replyTarget.
std::string record(const std::string& members = "", const std::string& target = "") {
  // The pieces are joined as plain text: members must end with a comma because replyTarget follows
  // it, and target must begin with one because it follows ownerId. With both empty the result is
  // already complete JSON.
  return R"({"schema":"velto-communication/v1","audience":"conversation",)" + members +
         R"("replyTarget":{"kind":"session","label":"Ana's session","ownerId":")" + kOwnerUpper +
         "\"" + target + "}}";
}

std::optional<ThreadCommunication> read(const std::string& json) {
  const JSONValue value = JSONValue::parse(json);
  return ThreadCommunication::read(value);
}

TEST(ThreadCommunication, ReadsTheRequiredMembersOrNothing) {
  // The sound record carries no routingStopped and no nameProvenance, so the checks below also fix
  // what their absence means: false for the first, nothing for the second.
  const auto sound = read(record());
  ASSERT_TRUE(sound.has_value());
  EXPECT_EQ(sound->replyLabel, "Ana's session");
  EXPECT_EQ(sound->replyKind, "session");
  EXPECT_EQ(sound->replyOwnerID, kOwner);
  EXPECT_FALSE(sound->routingStopped);
  EXPECT_EQ(sound->nameProvenance, std::nullopt);
  EXPECT_EQ(ThreadCommunication::read(std::nullopt), std::nullopt);

  const std::string owner = kOwnerUpper;
  const std::string label320(320, 'l');
  struct Case {
    const char* name;
    std::string json;
    std::optional<std::string> label;  // none: no record
  };
  // Schema, audience and kind are compared exactly, so "Conversation", "Session" and " session"
  // each lose the record. The label is treated more loosely: " L " is trimmed to "L", the number
  // 12 becomes "12", and 320 characters pass where 321 do not. A label of spaces is empty once
  // trimmed and counts as missing.
  const Case cases[] = {
      {"null", "null", std::nullopt},
      {"empty object", "{}", std::nullopt},
      {"other schema version",
       R"({"schema":"velto-communication/v2","audience":"conversation","replyTarget":{"kind":"session","label":"L","ownerId":")" + owner + "\"}}",
       std::nullopt},
      {"audience missing",
       R"({"schema":"velto-communication/v1","replyTarget":{"kind":"session","label":"L","ownerId":")" + owner + "\"}}",
       std::nullopt},
      {"audience in capitals",
       R"({"schema":"velto-communication/v1","audience":"Conversation","replyTarget":{"kind":"session","label":"L","ownerId":")" + owner + "\"}}",
       std::nullopt},
      {"target not an object",
       R"({"schema":"velto-communication/v1","audience":"conversation","replyTarget":"session"})",
       std::nullopt},
      {"kind in capitals", R"({"schema":"velto-communication/v1","audience":"conversation","replyTarget":{"kind":"Session","label":"L","ownerId":")" + owner + "\"}}",
       std::nullopt},
      {"kind with a space", R"({"schema":"velto-communication/v1","audience":"conversation","replyTarget":{"kind":" session","label":"L","ownerId":")" + owner + "\"}}",
       std::nullopt},
      {"standing agent", R"({"schema":"velto-communication/v1","audience":"conversation","replyTarget":{"kind":"standing_agent","label":" L ","ownerId":")" + owner + "\"}}",
       "L"},
      {"label of 320", R"({"schema":"velto-communication/v1","audience":"conversation","replyTarget":{"kind":"session","label":")" + label320 + R"(","ownerId":")" + owner + "\"}}",
       label320},
      {"label of 321", R"({"schema":"velto-communication/v1","audience":"conversation","replyTarget":{"kind":"session","label":")" + label320 + R"(x","ownerId":")" + owner + "\"}}",
       std::nullopt},
      {"label of spaces", R"({"schema":"velto-communication/v1","audience":"conversation","replyTarget":{"kind":"session","label":"   ","ownerId":")" + owner + "\"}}",
       std::nullopt},
      {"label a whole number", R"({"schema":"velto-communication/v1","audience":"conversation","replyTarget":{"kind":"session","label":12,"ownerId":")" + owner + "\"}}",
       "12"},
      {"owner not a UUID", R"({"schema":"velto-communication/v1","audience":"conversation","replyTarget":{"kind":"session","label":"L","ownerId":"ana"}})",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = read(c.json);
    // This check ends the test when it fails, so past it a present record implies a present
    // expected label, and the dereference below is valid.
    ASSERT_EQ(got.has_value(), c.label.has_value());
    if (got) {
      EXPECT_EQ(got->replyLabel, *c.label);
    }
  }
}

TEST(ThreadCommunication, DropsBrokenOptionalPartsAndKeepsTheRecord) {
  const std::string uuid = kOwnerUpper;
  // Each optional part is filled at once, with some values that need care: the padded message id
  // and routing state are trimmed, and the provenance goes inside replyTarget, not at the top
  // level, which is why it is passed as the second argument.
  const auto full = read(record(
      R"("originMessageId":" m-1 ","unavailable":"exact_origin_unobserved","routingStopped":true,)"
      R"("workReference":")" + uuid + R"(",)"
      R"("routing":{"schema":"velto-shared-reply-admission/v1","state":" held ","reason":"native_route_refused","observedAt":"2024-05-01T10:20:30Z"},)"
      R"("delivery":{"state":"saved","savedAt":"2024-05-01T10:20:30Z","readAt":1714558830,"messageId":7,"waitingReason":" owner "},)"
      R"("handling":{"action":"hold","note":"n","at":"2024-05-01T10:21:00Z"},)"
      R"("handoff":{"state":"proposed","label":"To Ana"},)",
      R"(,"nameProvenance":{"source":"directory","confidence":[1,2]})"));
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->originMessageID, "m-1");
  EXPECT_EQ(full->unavailable, "exact_origin_unobserved");
  EXPECT_TRUE(full->routingStopped);
  // The work reference must be a UUID but keeps the letter case it was sent in, unlike the reply
  // owner id.
  EXPECT_EQ(full->workReference, kOwnerUpper);
  EXPECT_EQ(full->routing,
            (ThreadCommunication::Routing{"held", "native_route_refused", at("2024-05-01T10:20:30Z")}));
  // A single bad member does not cost the delivery: the numeric readAt is lost alone, while the
  // saved time stays. The numeric message id 7 becomes "7", and the waiting reason is trimmed.
  EXPECT_EQ(full->delivery, (ThreadCommunication::Delivery{"saved", at("2024-05-01T10:20:30Z"),
                                                           std::nullopt, std::nullopt, std::nullopt,
                                                           "owner", "7"}));
  EXPECT_EQ(full->handling, (ThreadCommunication::Handling{"hold", "n", at("2024-05-01T10:21:00Z")}));
  EXPECT_EQ(full->handoff, (ThreadCommunication::Handoff{"proposed", "To Ana"}));
  EXPECT_EQ(full->nameProvenance, JSONValue::parse(R"({"source":"directory","confidence":[1,2]})"));

  struct Case {
    const char* name;
    std::string members;
  };
  const std::string reason81(81, 'r');
  // Each row holds only broken parts, so one set of checks can expect all of them to be absent. A
  // routing reason of 81 characters is refused, as is an unknown state or another schema version.
  // The string "true" does not stop routing; only a JSON boolean does.
  const Case cases[] = {
      {"routing reason of 81",
       R"("routing":{"schema":"velto-shared-reply-admission/v1","state":"held","reason":")" + reason81 + R"("},)"},
      {"routing state unknown",
       R"("routing":{"schema":"velto-shared-reply-admission/v1","state":"queued","reason":"r"},)"},
      {"routing schema differs",
       R"("routing":{"schema":"velto-shared-reply-admission/v2","state":"held","reason":"r"},)"},
      {"delivery without state", R"("delivery":{"savedAt":"2024-05-01T10:20:30Z"},)"},
      {"handling without action", R"("handling":{"note":"n"},)"},
      {"hand-off state in capitals", R"("handoff":{"state":"Proposed","label":"L"},)"},
      {"hand-off without label", R"("handoff":{"state":"proposed"},)"},
      {"work reference not a UUID", R"("workReference":"task-1",)"},
      {"routing stopped as a string", R"("routingStopped":"true",)"},
      {"parts that are not objects", R"("routing":"held","delivery":[1],"handling":"x",)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = read(record(c.members));
    // The record itself must survive, because a fault in an optional part may not take the
    // required members with it.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->routing, std::nullopt);
    EXPECT_EQ(got->delivery, std::nullopt);
    EXPECT_EQ(got->handling, std::nullopt);
    EXPECT_EQ(got->handoff, std::nullopt);
    EXPECT_EQ(got->workReference, std::nullopt);
    EXPECT_FALSE(got->routingStopped);
  }
}

TEST(ThreadCommunication, ReplyNoteTakesTheFirstRuleThatApplies) {
  using Routing = ThreadCommunication::Routing;
  struct Case {
    const char* name;
    bool stopped;
    std::optional<Routing> routing;
    std::optional<std::string> unavailable;
    std::optional<std::string> note;
  };
  // The order of the rules carries the meaning. Stopped wins over an available route. A reason can
  // override the state: held with "fallback_not_authorized" gives the authorization words, while
  // held with "x" gives the general ones. Held also wins over an unavailable code. State "input"
  // with an unlisted reason has no words of its own, so the code decides. A code without an exact
  // match, even one differing only in case, gives "reply destination unavailable".
  const Case cases[] = {
      {"stopped beats available", true, Routing{"available", "x", std::nullopt}, std::nullopt,
       "routing stopped"},
      {"available", false, Routing{"available", "velto_fair_share", std::nullopt}, std::nullopt,
       "Velto fallback available \u00B7 pickup unconfirmed"},
      {"velto", false, Routing{"velto", "x", std::nullopt}, std::nullopt,
       "Velto fallback admitted"},
      {"native with fair share", false, Routing{"native", "velto_fair_share", std::nullopt},
       std::nullopt, "Message sent. Velto is at its request limit."},
      {"held with not authorized", false, Routing{"held", "fallback_not_authorized", std::nullopt},
       std::nullopt, "Velto fallback not authorized"},
      {"refused", false, Routing{"input", "native_route_refused", std::nullopt}, std::nullopt,
       "Message sent. Velto could not take the request."},
      {"held", false, Routing{"held", "x", std::nullopt}, "managed_binding_unconfirmed",
       "reply held \u00B7 original custody retained"},
      {"input falls through", false, Routing{"input", "other", std::nullopt}, "some_code",
       "reply destination unavailable"},
      {"origin unobserved", false, std::nullopt, "exact_origin_unobserved", "exact origin unknown"},
      {"managed", false, std::nullopt, "managed_by_existing_controller",
       "This execution is managed by its existing controller"},
      {"binding", false, std::nullopt, "managed_binding_unconfirmed",
       "original execution custody unconfirmed"},
      {"code in capitals", false, std::nullopt, "EXACT_ORIGIN_UNOBSERVED",
       "reply destination unavailable"},
      {"nothing", false, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The record is filled by hand rather than read, so the note can be checked for any
    // combination of the three fields without passing the reader's rules first.
    ThreadCommunication record;
    record.routingStopped = c.stopped;
    record.routing = c.routing;
    record.unavailable = c.unavailable;
    EXPECT_EQ(record.replyNote(), c.note);
  }
}

TEST(ThreadCommunication, StoredFormRoundTrips) {
  auto full = read(record(
      R"("originMessageId":"m","routingStopped":true,"unavailable":"u",)"
      R"("routing":{"schema":"velto-shared-reply-admission/v1","state":"velto","reason":"r","observedAt":"2024-05-01T10:20:30.5Z"},)"
      R"("delivery":{"state":"read","readAt":"2024-05-01T10:20:30Z","publicationHeld":"p"},)"
      R"("handling":{"action":"a"},"handoff":{"state":"proposed","label":"L"},)",
      R"(,"nameProvenance":[1,"two",null])"));
  ASSERT_TRUE(full.has_value());
  // The times are worth watching here: observedAt has half a second, which must survive encoding,
  // and savedAt is absent while readAt is set.
  testing::expectRoundTrip(*full);
  const JSONValue stored = StoredForm::encode(*full);
  EXPECT_EQ(stored["replyOwnerID"].string(), kOwner);
  EXPECT_EQ(stored["delivery"]["state"].string(), "read");
  // A work reference that was never set has no value in the stored form.
  EXPECT_FALSE(stored["workReference"]);

  // A provenance sent as JSON null is kept as null, not lost.
  auto nullProvenance = read(record("", R"(,"nameProvenance":null)"));
  ASSERT_TRUE(nullProvenance.has_value());
  // A default JSONValue is JSON null, so this tells a provenance that is present and null apart
  // from one that is absent, which compares equal to nullopt.
  EXPECT_EQ(nullProvenance->nameProvenance, JSONValue());
  testing::expectRoundTrip(*nullProvenance);
  // The smallest record is stored too, with its optional parts absent.
  testing::expectRoundTrip(*read(record()));

  // Decoding is stricter than reading: a missing routingStopped reads as false from incoming JSON,
  // but is an error in the stored form.
  testing::expectDecodingError<ThreadCommunication>(
      R"({"replyLabel":"L","replyKind":"session","replyOwnerID":"o"})",
      DecodingError::Kind::keyNotFound, "", "No value associated with key \"routingStopped\".");
}

}  // namespace
}  // namespace velto
