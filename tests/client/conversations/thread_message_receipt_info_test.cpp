/*
 * Pins down how receipt details for a thread message are read from JSON, flattened into preview
 * text and kept in stored form. The string builders recipient and details assemble a sound
 * document from defaults, and a test swaps in one altered piece before read parses it and passes
 * it on. Reading is all or nothing: a recipient that breaks a rule costs the whole result, not
 * just its own entry. Stored form is a separate path with its own encoding and its own errors.
 */
#include "client/conversations/thread_message_receipt_info.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/client/conversations/reader_test_support.h"

namespace velto {
namespace {

using testing::at;

// The same id in both cases. One test uses the pair to show that reading lowercases ids, another
// to build a duplicate that differs only in case.
constexpr const char* kAna = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
constexpr const char* kAnaLower = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

// The id is quoted here, but name and lines are pasted in as raw JSON. Callers therefore bring
// their own quotes, and can pass a wrong type, such as 5 for the name.
std::string recipient(const std::string& id = kAna, const std::string& name = R"("Ana")",
                      const std::string& lines = R"(["Delivered"])", const std::string& idKey = "coreUserId") {
  return R"({")" + idKey + R"(":")" + id + R"(","name":)" + name + R"(,"lines":)" + lines + "}";
}

// The extra text lands right after the closing bracket of recipients, so a value that is not empty
// must begin with a comma.
std::string details(const std::string& recipients, const std::string& extra = "",
                    const std::string& schema = "velto/shared-message-receipt/v2") {
  return R"({"schema":")" + schema + R"(","observedAt":"2024-05-01T10:20:30Z","recipients":[)" +
         recipients + "]" + extra + "}";
}

std::optional<ThreadMessageReceiptInfo> read(const std::string& json) {
  const JSONValue value = JSONValue::parse(json);
  return ThreadMessageReceiptInfo::read(value);
}

TEST(ThreadMessageReceiptInfo, ReadsSoundDetails) {
  // The second recipient uses the userId key and the document names schema v1, so this also covers
  // the accepted alternatives to the defaults.
  const auto info = read(details(recipient() + "," +
                                     recipient("3f2504e0-4f89-41d3-9a0c-0305e82c3302",
                                               R"(" Bo ")", R"(["Sent"," ","Read"])", "userId"),
                                 R"(,"coverageNote":"")", "velto/shared-message-receipt/v1"));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->observedAt, at("2024-05-01T10:20:30Z"));
  EXPECT_EQ(info->veltoDiagnosticsObservedAt, info->observedAt);
  ASSERT_EQ(info->recipients.size(), 2U);
  EXPECT_EQ(info->recipients[0],
            (ThreadMessageReceiptInfo::Recipient{kAnaLower, "Ana", {"Delivered"}}));
  EXPECT_EQ(info->recipients[1].name, " Bo ");
  EXPECT_EQ(info->coverageNote, "");
  // The preview joins the lines of all recipients in order. The blank line of one space survives,
  // because only a truly empty line is refused.
  EXPECT_EQ(info->preview(), "Delivered\nSent\n \nRead");
}

TEST(ThreadMessageReceiptInfo, OneBrokenRuleGivesNoDetails) {
  const std::string name500 = "\"" + std::string(500, 'n') + "\"";
  const std::string line500 = "\"" + std::string(500, 'l') + "\"";
  struct Case {
    const char* name;
    std::string json;
    bool read;
  };
  // Limits come in pairs, at the edge and one past it: 500 and 501 for a name or a line, 1000 and
  // 1001 for the note, four and five for the lines. A blank id moves the search to the next key,
  // while an id that is present but not a UUID refuses the document. A note of the wrong type is
  // tolerated, unlike one that is too long.
  const Case cases[] = {
      {"null", "null", false},
      {"empty object", "{}", false},
      {"other version", details(recipient(), "", "velto/shared-message-receipt/v3"), false},
      {"schema in capitals", details(recipient(), "", "VELTO/shared-message-receipt/v2"), false},
      {"no observedAt",
       R"({"schema":"velto/shared-message-receipt/v2","recipients":[)" + recipient() + "]}", false},
      {"unreadable observedAt",
       R"({"schema":"velto/shared-message-receipt/v2","observedAt":"yesterday","recipients":[)" +
           recipient() + "]}",
       false},
      {"no recipients", details(""), false},
      {"core id empty falls back",
       R"({"schema":"velto/shared-message-receipt/v2","observedAt":"2024-05-01T10:20:30Z","recipients":[{"coreUserId":"","core_user_id":" ","userId":")" +
           std::string(kAna) + R"(","name":"Ana","lines":["x"]}]})",
       true},
      {"id not a UUID", details(recipient("ana")), false},
      {"no id key",
       details(R"({"name":"Ana","lines":["x"]})"), false},
      {"name of 500", details(recipient(kAna, name500)), true},
      {"name of 501", details(recipient(kAna, "\"" + std::string(501, 'n') + "\"")), false},
      {"name of spaces", details(recipient(kAna, R"("   ")")), false},
      {"name a number", details(recipient(kAna, "5")), false},
      {"four lines", details(recipient(kAna, R"("A")", R"(["1","2","3","4"])")), true},
      {"five lines", details(recipient(kAna, R"("A")", R"(["1","2","3","4","5"])")), false},
      {"no lines", details(recipient(kAna, R"("A")", "[]")), false},
      {"an empty line", details(recipient(kAna, R"("A")", R"(["1",""])")), false},
      {"line of 500", details(recipient(kAna, R"("A")", "[" + line500 + "]")), true},
      {"line of 501",
       details(recipient(kAna, R"("A")", "[\"" + std::string(501, 'l') + "\"]")), false},
      {"a number among the lines", details(recipient(kAna, R"("A")", R"(["1",2])")), false},
      {"ids differing in case", details(recipient() + "," + recipient(kAnaLower)), false},
      {"note of 1000", details(recipient(), R"(,"coverageNote":")" + std::string(1000, 'c') + "\""),
       true},
      {"note of 1001", details(recipient(), R"(,"coverageNote":")" + std::string(1001, 'c') + "\""),
       false},
      {"note a number", details(recipient(), R"(,"coverageNote":5)"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.json).has_value(), c.read);
  }
}

TEST(ThreadMessageReceiptInfo, AcceptsAThousandRecipients) {
  const auto many = [](int count) {
    std::string list;
    for (int i = 0; i < count; ++i) {
      // The fixed prefix takes 24 characters and the padded number 12, so an id needs 37 bytes
      // with its terminator. Padding keeps the UUID shape, and the counter keeps ids distinct so
      // that only the size limit is tested.
      char id[40];
      std::snprintf(id, sizeof id, "3f2504e0-4f89-41d3-9a0c-%012d", i);
      list += (i ? "," : "") + recipient(id);
    }
    return details(list);
  };
  EXPECT_TRUE(read(many(1000)).has_value());
  EXPECT_FALSE(read(many(1001)).has_value());
}

TEST(ThreadMessageReceiptInfo, StoredFormRoundTrips) {
  const auto info = read(details(recipient(), R"(,"coverageNote":"only Ana")"));
  ASSERT_TRUE(info.has_value());
  testing::expectRoundTrip(*info);
  const ThreadMessageReceiptInfo bare{at("2024-05-01T10:20:30.123Z"), std::nullopt, {}, std::nullopt};
  testing::expectRoundTrip(bare);
  // Absent optionals are left out of the stored form, but an empty recipients list is still
  // written. Milliseconds must survive too.
  EXPECT_EQ(StoredForm::encodeJSON(bare), R"({"observedAt":"2024-05-01T10:20:30.123Z","recipients":[]})");
  // Stored form throws and names the missing key, whereas read reports broken details by returning
  // no value.
  testing::expectDecodingError<ThreadMessageReceiptInfo>(
      R"({"observedAt":"2024-05-01T10:20:30Z","recipients":[{"id":"a","name":"n"}]})",
      DecodingError::Kind::keyNotFound, "", "No value associated with key \"lines\".");
  EXPECT_TRUE(ThreadMessageReceiptInfo{}.preview().empty());
}

}  // namespace
}  // namespace velto
