/*
 * Checks how forms for trying out a cap are read from JSON and how a person's answers become the
 * input of a run. Reading is lenient: CapTryForm::list drops what it can't use and keeps the rest.
 * Building is stricter: input takes the answers by field name with a time zone and gives either a
 * map of values or an Unfit that names the first field that does not fit. Built holds either
 * result, so tables can list both kinds side by side. The remaining tests check contract reports,
 * which need a recorder in place before the reporting object is made.
 */
#include "client/caps/cap_try_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/caps/cap_standing.h"
#include "client/core/velto_time.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using Answer = CapTryForm::Answer;
using Kind = CapTryForm::Field::Kind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Input = std::map<std::string, JSONValue>;
using Built = std::variant<Input, CapTryForm::Unfit>;

// The label starts out equal to the name. It has to be copied first, because the next line moves
// the name away.
CapTryForm::Field field(std::string name, Kind kind, bool required = false) {
  CapTryForm::Field f;
  f.label = name;
  f.name = std::move(name);
  f.kind = kind;
  f.required = required;
  return f;
}

// Returning Built, not Unfit, lets a message stand in the same table column as an expected Input.
Built unfit(std::string message) { return CapTryForm::Unfit(std::move(message)); }

TEST(CapTryForm, ReadsFormsAndFieldsLeniently) {
  const auto forms = CapTryForm::list(JSONValue::parse(R"([
      {"operation":"look_up_city","reads":true,"fields":[
         {"name":"city","kind":"text","required":true,"hint":"  a city "},
         {"name":"city","kind":"number"},
         {"name":"n","kind":"Number"},
         {"name":"m","kind":" number"},
         {"name":"count","kind":"number","step":"1","min":1,"max":"9","maxLength":2.5},
         {"name":"size","kind":"number","step":1,"label":" Size "},
         {"name":"pick","kind":"select","options":[" a ",2,2.5,"","a",true]},
         {"kind":"text"}, "x"]},
      {"operation":"look_up_city","summary":"second"},
      {"operation":" ","summary":"no operation"},
      {"operation":7,"summary":"  Seven  ","label":"L"}])"));
  // Two of the four forms stay. The second look_up_city repeats an operation already read, and the
  // blank operation names nothing, while the number 7 is read as the text "7".
  ASSERT_EQ(forms.size(), 2u);
  const CapTryForm& first = forms[0];
  // This form has no summary, so one is made from the operation with its underscores turned into
  // spaces.
  EXPECT_EQ(first.summary, "look up city");
  EXPECT_TRUE(first.reads);
  // Four of nine entries stay: city, count, size and pick. The others repeat a name, have no name,
  // are not objects, or spell the kind as "Number" or " number", which shows that kinds are
  // matched exactly.
  ASSERT_EQ(first.fields.size(), 4u);
  EXPECT_EQ(first.fields[0].kind, Kind::text);
  EXPECT_EQ(first.fields[0].label, "city");
  EXPECT_EQ(first.fields[0].hint, "a city");
  // The step has to be the text "1" to ask for whole numbers; the number 1 in the size field does
  // not. In the same way the max "9" is not read because it is a text, and the maxLength 2.5
  // because it is a fraction.
  EXPECT_TRUE(first.fields[1].whole);
  EXPECT_EQ(first.fields[1].min, 1);
  EXPECT_EQ(first.fields[1].max, std::nullopt);
  EXPECT_EQ(first.fields[1].maxLength, std::nullopt);
  EXPECT_FALSE(first.fields[2].whole);
  EXPECT_EQ(first.fields[2].label, "Size");
  // Options are trimmed and the whole number 2 becomes a text, while 2.5, the empty text and true
  // are dropped. The second "a" stays, so repeats are not removed.
  EXPECT_THAT(first.fields[3].options, ElementsAre("a", "2", "a"));
  EXPECT_EQ(forms[1].operation, "7");
  EXPECT_EQ(forms[1].summary, "Seven");
  EXPECT_THAT(forms[1].fields, IsEmpty());
  // Anything but an array gives no forms, even a single object that would be a good form inside
  // one.
  for (const char* json : {R"({"operation":"o"})", R"("o")", "null"}) {
    EXPECT_THAT(CapTryForm::list(JSONValue::parse(json)), IsEmpty());
  }
}

TEST(CapTryForm, BuildsTheInputFromEachKindOfAnswer) {
  CapTryForm form;
  form.operation = "o";
  auto pick = field("pick", Kind::multi);
  pick.options = {"a", "b"};
  auto amount = field("amount", Kind::number);
  amount.min = 10;
  auto count = field("count", Kind::number);
  count.whole = true;
  auto word = field("word", Kind::text);
  // The limit of 2 does not hold back the answer "longer" below: input passes it on uncut.
  word.maxLength = 2;
  // The field "skipped" gets no answer and is not required, so it is left out of the input. The
  // answer "stranger" has no field and is ignored.
  form.fields = {field("yes", Kind::yesno, true), pick, field("free", Kind::multi),
                 field("items", Kind::list), amount, count, word, field("sel", Kind::select),
                 field("skipped", Kind::text)};
  const std::map<std::string, Answer> answers{
      {"yes", Answer::yes(false)},
      {"pick", Answer::chosen({"b", "z", "b"})},
      {"free", Answer::chosen({"anything"})},
      {"items", Answer::text("a, b\nc,,d \r\ne\rf ")},
      {"amount", Answer::text(" 1e3 ")},
      {"count", Answer::text("2.0")},
      {"word", Answer::text("  longer  ")},
      {"sel", Answer::text("not offered")},
      {"stranger", Answer::text("ignored")},
  };
  const Built built = form.input(answers, "UTC");
  ASSERT_TRUE(std::holds_alternative<Input>(built));
  const Input& input = std::get<Input>(built);
  // The map sorts by key, so this order is not the form's. The text " 1e3 " gives 1000, and "2.0"
  // counts as the whole number 2. Items are split at commas and at all three line endings, then
  // trimmed, with empty pieces dropped. From b, z, b only the offered picks stay, both of them,
  // while "free" has no options and keeps its answer. A no is an answer, so it satisfies the
  // required field.
  EXPECT_THAT(input, ElementsAre(
      std::pair<const std::string, JSONValue>("amount", 1000),
      std::pair<const std::string, JSONValue>("count", 2),
      std::pair<const std::string, JSONValue>("free", JSONValue::Array{"anything"}),
      std::pair<const std::string, JSONValue>("items",
                                              JSONValue::Array{"a", "b", "c", "d", "e", "f"}),
      std::pair<const std::string, JSONValue>("pick", JSONValue::Array{"b", "b"}),
      std::pair<const std::string, JSONValue>("sel", "not offered"),
      std::pair<const std::string, JSONValue>("word", "longer"),
      std::pair<const std::string, JSONValue>("yes", false)));
}

TEST(CapTryForm, SaysWhichFieldDoesNotFit) {
  CapTryForm form;
  form.operation = "o";
  auto amount = field("amount", Kind::number);
  amount.label = "Amount";
  auto whole = field("n", Kind::number);
  whole.label = "Count";
  whole.whole = true;
  auto picked = field("p", Kind::select, true);
  picked.label = "Pick";
  picked.options = {"a"};
  auto listed = field("l", Kind::list, true);
  listed.label = "List";
  form.fields = {amount, whole, picked, listed};
  // The early cases leave the required p and l unanswered, yet the message names the amount or the
  // count, because fields are checked in form order. The whole text has to be a finite number, so
  // "12abc", "inf" and "1e999" are refused, while "-0x10" reads as -16. An optional number of only
  // spaces counts as unanswered. A choice outside the options, or a list of only separators,
  // leaves a required field empty.
  const struct {
    const char* name;
    std::map<std::string, Answer> answers;
    Built expected;
  } cases[] = {
      {"not a number", {{"amount", Answer::text("12abc")}}, unfit("Amount: enter a number")},
      {"infinity", {{"amount", Answer::text("inf")}}, unfit("Amount: enter a number")},
      {"overflow", {{"amount", Answer::text("1e999")}}, unfit("Amount: enter a number")},
      {"a comma", {{"amount", Answer::text("1,5")}}, unfit("Amount: enter a number")},
      {"not whole", {{"n", Answer::text("2.5")}}, unfit("Count: enter a whole number")},
      {"nothing chosen among the options",
       {{"p", Answer::chosen({"z"})}, {"l", Answer::text("x")}}, unfit("Pick: fill this in")},
      {"only spaces is no answer",
       {{"amount", Answer::text("   ")}, {"p", Answer::chosen({"a"})},
        {"l", Answer::text(" ,\n, \r\n ")}},
       unfit("List: fill this in")},
      {"the first field in form order wins",
       {{"l", Answer::text("")}, {"n", Answer::text("x")}}, unfit("Count: enter a number")},
      {"hexadecimal and a sign read",
       {{"amount", Answer::text("-0x10")}, {"p", Answer::chosen({"a"})}, {"l", Answer::text("x")}},
       Input{{"amount", -16},
             {"l", JSONValue::Array{"x"}},
             {"p", JSONValue::Array{"a"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing the variants checks which kind of result came back as well as its content.
    EXPECT_EQ(form.input(c.answers, "UTC"), c.expected);
  }
}

TEST(CapTryForm, WritesDatesInThePersonsZone) {
  CapTryForm form;
  form.operation = "o";
  form.fields = {field("day", Kind::date), field("at", Kind::datetime), field("t", Kind::text)};
  const Date when = *VeltoTime::wholeStyle.parse("2026-03-05T14:30:00Z");
  // One instant is written in three zones. At +14:00, 14:30 UTC becomes 04:30 on the next day, so
  // the plain date moves to 6 March; at -03:30 it is 11:00 on the same day.
  const struct {
    const char* zone;
    const char* day;
    const char* at;
  } cases[] = {
      {"UTC", "2026-03-05", "2026-03-05T14:30:00+00:00"},
      {"Pacific/Kiritimati", "2026-03-06", "2026-03-06T04:30:00+14:00"},
      {"America/St_Johns", "2026-03-05", "2026-03-05T11:00:00-03:30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    const Built built = form.input(
        {{"day", Answer::date(when)}, {"at", Answer::date(when)}, {"t", Answer::date(when)}},
        c.zone);
    ASSERT_TRUE(std::holds_alternative<Input>(built));
    const Input& input = std::get<Input>(built);
    EXPECT_EQ(input.at("day"), JSONValue(c.day));
    EXPECT_EQ(input.at("at"), JSONValue(c.at));
    // A date given to a text field is written with time and offset, just as for a datetime field.
    EXPECT_EQ(input.at("t"), JSONValue(c.at));
  }
}

TEST(CapTryForm, ReportsAnUnfitWithoutWords) {
  ScopedContractRecorder contracts;
  // The empty message is reported but the Unfit is still made, so the caller gets a value to work
  // with.
  EXPECT_EQ(CapTryForm::Unfit("").message, "");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "it says why",
                                      "VeltoClient/cap_try_form.cpp")));
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

TEST(CapStanding, ReportsAnOperationOfferedTwiceAndKeepsTheForms) {
  ScopedContractRecorder contracts;
  CapTryForm form;
  form.operation = "o";
  // The same form is passed twice. The standing reports the repeat and keeps both, whereas
  // CapTryForm::list silently drops a repeated operation while reading.
  const CapStanding standing({}, {form, form}, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(standing.tryForms.size(), 2u);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "each operation once",
                                      "VeltoClient/cap_standing.cpp")));
}

}  // namespace
}  // namespace velto
