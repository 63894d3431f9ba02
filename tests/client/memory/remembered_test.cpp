/*
 * Checks the answers to remembering and forgetting, and the page of evidence. The first two are
 * strict throughout: an optional field may be absent or null, but a value of the wrong kind fails
 * the decode. The evidence page hands its entries to the lenient passage decoder.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/remembered.h"

namespace velto {
namespace {

TEST(Remembered, ReadsEveryFieldStrictly) {
  EXPECT_EQ(StoredForm::decodeJSON<Remembered>(
                R"({"observation":{"handle":"o/1"},"duplicate":null,"authoredBy":"user"})"),
            (Remembered{{"o/1"}, std::nullopt, "user"}));
  // The string "true" is not taken as a flag, nor is the 1 as a name, and the observation can't do
  // without its handle.
  for (const char* json : {R"({"observation":{"handle":"o/1"},"duplicate":"true"})",
                           R"({"observation":{"handle":"o/1"},"authoredBy":1})",
                           R"({"observation":{}})", R"({"duplicate":true})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<Remembered>(json), DecodingError);
  }
}

TEST(Forgotten, NeedsItsWithdrawnFlag) {
  EXPECT_EQ(StoredForm::decodeJSON<Forgotten>(R"({"withdrawn":true,"target":"o/1"})"),
            (Forgotten{true, std::nullopt, "o/1", std::nullopt}));
  // The withdrawn flag has no default, and the number 1 does not pass for true.
  for (const char* json :
       {R"({"target":"o/1"})", R"({"withdrawn":1})", R"({"withdrawn":true,"duplicate":"yes"})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<Forgotten>(json), DecodingError);
  }
}

TEST(EvidencePage, ReadsItsPassages) {
  EXPECT_EQ(StoredForm::decodeJSON<EvidencePage>(R"({"passages":[]})"), EvidencePage{});
  // The text 2 reads as absent here, where a wrong kind in the answers above would throw.
  EXPECT_EQ(
      StoredForm::decodeJSON<EvidencePage>(R"({"passages":[{"handle":"o/1","text":2}]})").passages,
      (std::vector<Passage>{Passage{"o/1", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, std::nullopt}}));
  // A missing list is an error, while an empty one equals a default page.
  EXPECT_THROW((void)StoredForm::decodeJSON<EvidencePage>("{}"), DecodingError);
  EXPECT_THROW((void)StoredForm::decodeJSON<EvidencePage>(R"({"passages":[{}]})"), DecodingError);
}

}  // namespace
}  // namespace velto
