/*
 * Checks what a CardAnswer works out from its JSON and which JSON it refuses. readCard decodes the
 * text; the first test then asks the derived methods about the result, while the second compares
 * whole values and expects a DecodingError for wrong types. Parts that are absent lead to empty
 * results, not to failures, so "{}" decodes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/card_answer.h"

namespace velto {
namespace {

CardAnswer readCard(const std::string& json) { return StoredForm::decodeJSON<CardAnswer>(json); }

// A handle is "v/", the view key, "@" and the version number, with nothing escaped: key a/b@c at
// version 0 gives v/a/b@c@0, so just the last @ marks off the version. Without a number there is
// no handle, though the body is still given. isSelf compares letter case, so card:Self isn't the
// own card.
TEST(CardAnswer, DerivesWhatTheHostShows) {
  const struct {
    const char* name;
    std::string json;
    bool isSelf;
    bool writtenByVelto;
    std::optional<std::string> body;
    std::optional<std::string> handle;
  } cases[] = {
      {"own card, no harness",
       R"({"viewKey":"card:self","card":{"version":{"version":7,"body":"Ada"}}})", true, false,
       "Ada", "v/card:self@7"},
      {"written by Velto's agent",
       R"({"viewKey":"card:self",
           "card":{"version":{"version":7,"body":"b","harness":"tessaloi"}}})",
       true, true, "b", "v/card:self@7"},
      {"written by the person",
       R"({"viewKey":"card:self",
           "card":{"version":{"version":7,"body":"b","harness":"person"}}})",
       true, true, "b", "v/card:self@7"},
      {"a harness in other letter case",
       R"({"viewKey":"card:Self",
           "card":{"version":{"version":7,"body":"b","harness":"Tessaloi"}}})",
       false, false, "b", "v/card:Self@7"},
      {"a version without its number", R"({"viewKey":"k","card":{"version":{"body":"b"}}})", false,
       false, "b", std::nullopt},
      {"a card without a version", R"({"viewKey":"card:self","card":{"freshness":"stale"}})", true,
       false, std::nullopt, std::nullopt},
      {"a negative version", R"({"viewKey":"k","card":{"version":{"version":-2,"body":""}}})",
       false, false, "", "v/k@-2"},
      {"a key holding / and @",
       R"({"viewKey":"a/b@c","card":{"version":{"version":0,"body":"b"}}})", false, false, "b",
       "v/a/b@c@0"},
      {"empty", "{}", false, false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CardAnswer card = readCard(c.json);
    EXPECT_EQ(card.isSelf(), c.isSelf);
    EXPECT_EQ(card.writtenByVelto(), c.writtenByVelto);
    EXPECT_EQ(card.body(), c.body);
    EXPECT_EQ(card.handle(), c.handle);
  }
}

// Inside a version the body is required but the number isn't: {"version":7} is refused here, while
// {"body":"b"} decodes in the test above.
TEST(CardAnswer, ReadsStrictly) {
  const CardAnswer card = readCard(
      R"({"card":{"freshness":"fresh","workOpen":false,"version":{"version":3,"body":"b",
          "publishedAt":"2024-05-01","harness":"h"}},"viewKey":"k","waiting":"review"})");
  // The braces fill fields by position, so workOpen comes after the version here although the JSON
  // has it before. Reordering the struct's fields would break this comparison.
  EXPECT_EQ(card, (CardAnswer{
                      CardAnswer::Reading{
                          "fresh", CardAnswer::Reading::Version{3, "b", "2024-05-01", "h"}, false},
                      "k", "review"}));
  for (const char* json :
       {R"({"card":{"version":{"version":7}}})",
        R"({"card":{"version":{"version":7.5,"body":"b"}}})", R"({"card":{"workOpen":"yes"}})",
        R"({"viewKey":3})", R"({"card":[]})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)readCard(json), DecodingError);
  }
}

}  // namespace
}  // namespace velto
