/*
 * Checks what a passage tells about itself: its title, time, link, author, source and whether it
 * is gone. Most of these are worked out on demand from the handle and a free-form provenance
 * value, so the tests feed odd provenance and look at which fallback is taken. Decoding is lenient
 * about optional fields and strict about the handle, while Passage::make reports a missing handle
 * as a broken contract and still returns the passage.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/passage.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// A passage with `handle` and the provenance `json`.
Passage withProvenance(std::string handle, std::string_view json,
                       std::optional<std::string> title = std::nullopt) {
  // The source, availability and reason stay unset, so an accessor can draw on nothing but the
  // handle, the provenance and the pin title.
  return Passage{std::move(handle), "t",          std::nullopt, JSONValue::parse(json),
                 std::move(title),  std::nullopt, std::nullopt};
}

// A passage with `handle` and nothing else.
Passage handleOnly(std::string handle) {
  // Provenance is left absent here, which is a different state from a provenance that holds JSON
  // null.
  Passage passage;
  passage.handle = std::move(handle);
  return passage;
}

Date utc(int year, int month, int day, std::chrono::seconds time = 0s) {
  using namespace std::chrono;
  // The chrono types are spelled out in full because the parameters year, month and day hide the
  // short names. sys_days has no time zone, so the sum is a UTC time.
  return sys_days{std::chrono::year{year} / std::chrono::month(month) / std::chrono::day(day)} +
         time;
}

TEST(Passage, TakesItsTitleFromTheProvenanceFirst) {
  // A provenance title that is a string decides the matter even when blank: the result is no
  // title, not the pin title. A title of another kind, such as 7, is passed over for the pin
  // title. Surrounding spaces are kept in both cases.
  EXPECT_EQ(withProvenance("o/1", R"({"title":"   "})", "Real title").title(), std::nullopt);
  EXPECT_EQ(withProvenance("o/1", R"({"title":7})", " Pinned ").title(), " Pinned ");
  EXPECT_EQ(withProvenance("o/1", R"({"title":" Kept "})", "Pinned").title(), " Kept ");
  EXPECT_EQ(withProvenance("o/1", "[]", std::nullopt).title(), std::nullopt);
}

TEST(Passage, ReadsItsTimeFromTheFirstKeyThatReads) {
  const struct {
    const char* name;
    std::string provenance;
    // A value that can't be read passes the turn to the next key, with at before publishedAt and
    // authoredAt before modifiedAt, whatever their order in the JSON. Offsets are applied:
    // midnight on 2 May at +02:00 is 22:00 UTC on 1 May. Nine characters are too short for a date,
    // and the long case is refused at 20 + 44 + 1 = 65 characters although its form is otherwise
    // right.
    std::optional<Date> at;
  } cases[] = {
      {"fraction dropped", R"({"at":"2024-05-01T09:30:15.123456Z"})",
       utc(2024, 5, 1, 9h + 30min + 15s)},
      {"bare date", R"({"at":"2024-05-01"})", utc(2024, 5, 1)},
      {"unreadable at, then publishedAt",
       R"({"at":"sevenxx","publishedAt":"2024-05-02T00:00:00+02:00"})", utc(2024, 5, 1, 22h)},
      {"authoredAt before modifiedAt", R"({"modifiedAt":"2024-01-01","authoredAt":"2023-01-01"})",
       utc(2023, 1, 1)},
      {"nine characters", R"({"at":"2024-05-1"})", std::nullopt},
      {"65 characters", R"({"at":"2024-05-01T09:30:15.)" + std::string(44, '1') + R"(Z"})",
       std::nullopt},
      {"a number", R"({"at":1714555815})", std::nullopt},
      {"no provenance object", R"("2024-05-01")", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(withProvenance("o/1", c.provenance).at(), c.at);
  }
}

TEST(Passage, LinksOnlyToWebPages) {
  // The scheme is matched without regard to case, and the link comes back as it was written, not
  // in lower case.
  EXPECT_EQ(withProvenance("a/1", R"({"uri":"HTTPS://example.com/doc"})").link(),
            "HTTPS://example.com/doc");
  EXPECT_EQ(withProvenance("a/1", R"({"uri":"file:///etc/passwd"})").link(), std::nullopt);
  // An array is not searched for a link, even when it holds a good one.
  EXPECT_EQ(withProvenance("a/1", R"({"uri":["https://example.com"]})").link(), std::nullopt);
}

TEST(Passage, TellsWhoWroteIt) {
  using K = Authorship::Kind;
  // The rows show an order of precedence. A "v/" handle or the kind "view" makes a view, whoever
  // the author is. The author counts when the handle starts with "o/" or the kind is
  // "observation", so "a/1" with the author "user" and no kind stays an original. Within that, the
  // representation "agent_authored" outranks the author "user", and a name other than "user" or
  // "agent" is kept with its spaces.
  const struct {
    const char* handle;
    const char* provenance;
    Authorship authorship;
  } cases[] = {
      {"v/k@1", R"({"kind":"observation","author":"user"})", Authorship::of(K::view)},
      {"o/1", R"({"kind":"view"})", Authorship::of(K::view)},
      {"o/1", R"({"author":"user"})", Authorship::of(K::yours)},
      {"o/1", R"({"author":"user","representation":"agent_authored"})", Authorship::of(K::agent)},
      {"o/1", R"({"author":"agent"})", Authorship::of(K::agent)},
      {"a/1", R"({"kind":"observation","author":" Ada Lovelace "})",
       Authorship::someone(" Ada Lovelace ")},
      {"o/1", "{}", Authorship::of(K::original)},
      {"o/1", R"({"author":3})", Authorship::of(K::original)},
      {"a/1", R"({"author":"user"})", Authorship::of(K::original)},
      {"o/1", "null", Authorship::of(K::original)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.handle) + " " + c.provenance);
    EXPECT_EQ(withProvenance(c.handle, c.provenance).authorship(), c.authorship);
  }
  // Without any provenance only the handle speaks.
  EXPECT_EQ(handleOnly("v/k@1").authorship(), Authorship::of(K::view));
  // With neither a view handle nor an author, the answer falls back to original.
  EXPECT_EQ(handleOnly("o/1").authorship(), Authorship::of(K::original));
}

TEST(Passage, IsGoneWhenUnavailableOrWithoutText) {
  // Either cause is enough: available set to false outweighs the text, and a missing text
  // outweighs available set to true. An empty text is still a text, so that passage is not gone.
  EXPECT_TRUE((Passage{"o/1", "t", {}, {}, {}, false, {}}).isGone());
  EXPECT_TRUE((Passage{"o/1", std::nullopt, {}, {}, {}, std::nullopt, {}}).isGone());
  EXPECT_FALSE((Passage{"o/1", "", {}, {}, {}, true, {}}).isGone());
  EXPECT_TRUE((Passage{"o/1", std::nullopt, {}, {}, {}, true, {}}).isGone());
}

TEST(Passage, ReadsLenientFieldsAndResolvesItsSource) {
  const struct {
    const char* name;
    const char* json;
    // The source is looked for in steps: a plain string, then the object's source, then its
    // sourceType, then the source in the provenance. A value of the wrong kind at one step, such
    // as 4 or [], moves on to the next instead of failing the decode.
    std::optional<std::string> source;
  } cases[] = {
      {"a string", R"({"handle":"o/1","source":"mail"})", "mail"},
      {"an object's source", R"({"handle":"o/1","source":{"source":"drive","sourceType":"x"}})",
       "drive"},
      {"an object's source type", R"({"handle":"o/1","source":{"sourceType":"slack"}})", "slack"},
      {"the provenance's source",
       R"({"handle":"o/1","source":{"id":1},"provenance":{"source":"notes"}})", "notes"},
      {"a number, then the provenance",
       R"({"handle":"o/1","source":4,"provenance":{"source":"n"}})", "n"},
      {"nothing usable", R"({"handle":"o/1","source":[],"provenance":{"source":5}})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StoredForm::decodeJSON<Passage>(c.json).source, c.source);
  }

  // The text 5 and the available "no" are of another kind and read as absent, while provenance
  // keeps JSON of whatever shape, here an array. An empty handle is accepted when decoding.
  const Passage read = StoredForm::decodeJSON<Passage>(
      R"({"handle":"","text":5,"title":" T ","available":"no","reason":"gone","provenance":[1]})");
  EXPECT_EQ(read, (Passage{"", std::nullopt, std::nullopt, JSONValue::parse("[1]"), " T ",
                           std::nullopt, "gone"}));
  // The handle must be there and be a string, and the passage itself must be an object.
  EXPECT_THROW((void)StoredForm::decodeJSON<Passage>(R"({"text":"t"})"), DecodingError);
  EXPECT_THROW((void)StoredForm::decodeJSON<Passage>(R"({"handle":1})"), DecodingError);
  EXPECT_THROW((void)StoredForm::decodeJSON<Passage>(R"("o/1")"), DecodingError);
}

TEST(Passage, ReportsAMadePassageWithoutItsHandle) {
  ScopedContractRecorder contracts;
  const Passage made =
      Passage::make("", "t", std::nullopt, std::nullopt, "T", std::nullopt, std::nullopt);
  // The violation is reported but does not stop the call, so the passage is still made with its
  // other fields.
  EXPECT_EQ(made.pinTitle, "T");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a passage has its handle",
                                      "VeltoClient/passage.cpp")));
  (void)Passage::make("o/1", {}, {}, {}, {}, {}, {});
  // The recorder adds up violations, so a count that stays at 1 shows that the good handle added
  // none.
  EXPECT_EQ(contracts.violations().size(), 1u);
}

}  // namespace
}  // namespace velto
