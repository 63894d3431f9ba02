/*
 * Checks that a list of sources decodes strictly and that a source falls back from its source to
 * its name to "unknown".
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/coverage.h"

namespace velto {
namespace {

// Text keeps its spaces, a count may be negative, a null count reads as absent, and the unknown
// member "other" is ignored.
TEST(Coverage, ReadsSourcesStrictly) {
  const Coverage coverage = StoredForm::decodeJSON<Coverage>(
      R"({"sources":[{"source":" mail ","name":"Mail","key":"k","originals":-3,"through":"2024-05",
                      "arriving":true,"other":{}},{"originals":null}]})");
  ASSERT_EQ(coverage.sources.size(), 2u);
  EXPECT_EQ(coverage.sources[0],
            (CoverageSource{" mail ", "Mail", "k", -3, "2024-05", true}));
  EXPECT_EQ(coverage.sources[1], CoverageSource{});

  // One bad member fails the whole answer; it isn't dropped from its source.
  const char* unreadable[] = {
      R"({})",           R"({"sources":{}})",  R"({"sources":[3]})",
      R"({"sources":[{"originals":1.5}]})", R"({"sources":[{"originals":"3"}]})",
      R"({"sources":[{"arriving":"yes"}]})", R"({"sources":[{"name":4}]})",
  };
  for (const char* json : unreadable) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<Coverage>(json), DecodingError);
  }
}

CoverageSource named(std::optional<std::string> source, std::optional<std::string> name) {
  CoverageSource named;
  named.source = std::move(source);
  named.name = std::move(name);
  return named;
}

// An absent value leads to the next choice, but an empty one doesn't: source "" with name "Mail"
// gives "".
TEST(CoverageSource, NamesItselfBySourceThenNameThenUnknown) {
  EXPECT_EQ(named("mail", "Mail").sourceName(), "mail");
  EXPECT_EQ(named(std::nullopt, "Mail").sourceName(), "Mail");
  EXPECT_EQ(named("", "Mail").sourceName(), "");
  EXPECT_EQ(CoverageSource{}.sourceName(), "unknown");
}

}  // namespace
}  // namespace velto
