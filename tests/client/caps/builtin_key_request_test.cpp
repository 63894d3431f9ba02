// The built-in key form read as typed, the request's identity and the input it is sent as.
#include "client/caps/builtin_key_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "client/core/json_value.h"
#include "tests/client/caps/caps_api_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::repeated;
using Kind = BuiltinKeyKind;
using Read = BuiltinKeyRequest::Read;

// `n` lines "/f<i>".
std::string folderLines(int n) {
  // Every line ends in a newline, so the text finishes with one empty line, which the form drops.
  // folderLines(2) is "/f0\n/f1\n" and counts as two folders, so n is exactly the number that the
  // limit sees. The names all differ, so no row depends on how duplicates are treated.
  std::string out;
  for (int i = 0; i < n; ++i) out += "/f" + std::to_string(i) + "\n";
  return out;
}

// `n` lines "p<i>@x.org".
std::string peopleLines(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "p" + std::to_string(i) + "@x.org\n";
  return out;
}

// The message of a form that did not read; empty when it read.
std::string messageOf(const Read& read) {
  // A null message means that the form read. Folding that into "" lets a table row state success
  // as an empty message, but a refusal with an empty text would look the same here.
  return read.message() != nullptr ? *read.message() : "";
}

TEST(BuiltinKeyRequest, SplitsLinesTrimmedWithoutTheEmptyOnes) {
  // The carriage return goes with the trimming, so text with Windows line ends reads the same. The
  // line holding just a tab is empty once trimmed and is dropped. The second "/a" stays: order and
  // duplicates are kept at this step.
  EXPECT_THAT(BuiltinKeyRequest::lines(" /a \r\n\n\t\n/b\n/a"), ElementsAre("/a", "/b", "/a"));
  EXPECT_THAT(BuiltinKeyRequest::lines(""), IsEmpty());
  EXPECT_THAT(BuiltinKeyRequest::lines("\n \n"), IsEmpty());
}

TEST(BuiltinKeyRequest, ReadsAFormWithTheTrimmedLines) {
  // The machine is a single blank and is kept as typed, unlike the folders, people and days, which
  // are trimmed. Days accept a plus sign, so " +30 " becomes 30.
  const Read read = BuiltinKeyRequest::read({.kind = Kind::folder,
                                             .machine = " ",
                                             .folders = "\n  /home/ana/notes \n\nC:\\data\n",
                                             .people = " ana@x.org \n",
                                             .signedIn = true,
                                             .days = " +30 "});
  // Must be an ASSERT, because the lines below dereference the pointer.
  ASSERT_NE(read.request(), nullptr);
  EXPECT_EQ(*read.request(), (BuiltinKeyRequest{.kind = Kind::folder,
                                                .machine = " ",
                                                .folders = {"/home/ana/notes", "C:\\data"},
                                                .people = {"ana@x.org"},
                                                .signedIn = true,
                                                .days = 30}));
  // The identity joins kind, machine, folders, people, signedIn and days with bars, and separates
  // the folders with newlines. Changing the order or a separator changes the identity of every
  // request.
  EXPECT_EQ(read.request()->id(), "folder| |/home/ana/notes\nC:\\data|ana@x.org|true|30");
  // Fields left out still keep their bars: no people gives the empty part between "/" and "false",
  // and no days leaves the text ending in a bar. Each value therefore stays in its own position.
  const BuiltinKeyRequest bare{.kind = Kind::shell, .machine = "m", .folders = {"/"}};
  EXPECT_EQ(bare.id(), "shell|m|/||false|");
}

TEST(BuiltinKeyRequest, GivesTheFirstProblemOfTheForm) {
  // The slash counts too: 1 + 1,024 makes 1,025 characters, one over the limit, while the next
  // path has 1 + 1,023 = 1,024 and is the longest that reads.
  const std::string path1025 = "/" + repeated("p", 1024);
  const std::string path1024 = "/" + repeated("p", 1023);
  // 249 letters plus the 6 characters of "@x.org" make 255, one too many. The table drops the
  // first letter with substr(1) to get the longest address that reads, 254.
  const std::string address255 = repeated("a", 249) + "@x.org";
  // Rows spoil one field and leave the others valid, so the message can be traced to that field.
  // The row "relative after a long one" fixes an order inside the folders: its first line is too
  // long and its second is relative, yet the relative one is named, so all lines are checked for
  // being absolute before the length is.
  const struct {
    const char* name;
    // Optional because a machine not chosen and an empty name are separate inputs that must give
    // the same message.
    std::optional<std::string> machine;
    std::string folders;
    std::string people;
    std::string days;
    std::string message;  // empty: the form reads
  } cases[] = {
      {"no machine", std::nullopt, "/a", "a@x.org", "", "Choose the machine."},
      {"empty machine", "", "/a", "a@x.org", "", "Choose the machine."},
      {"blank folders", "m", " \n\t\n", "a@x.org", "",
       "Name at least one folder, an absolute path."},
      {"100 folders", "m", folderLines(100), "a@x.org", "", ""},
      {"101 folders", "m", folderLines(101), "a@x.org", "", "Name at most 100 folders."},
      {"drive, backslash", "m", "c:\\x", "a@x.org", "", ""},
      {"drive, slash", "m", "D:/x", "a@x.org", "", ""},
      {"drive, no slash", "m", "/a\nC:x", "a@x.org", "", "\"C:x\" isn't an absolute path."},
      {"tilde", "m", "~/notes", "a@x.org", "", "\"~/notes\" isn't an absolute path."},
      {"relative", "m", "notes", "a@x.org", "", "\"notes\" isn't an absolute path."},
      {"relative after a long one", "m", path1025 + "\nnotes", "a@x.org", "",
       "\"notes\" isn't an absolute path."},
      {"path of 1,025", "m", path1025, "a@x.org", "", "A folder's path is too long."},
      {"path of 1,024", "m", path1024, "a@x.org", "", ""},
      {"50 people", "m", "/a", peopleLines(50), "", ""},
      {"51 people", "m", "/a", peopleLines(51), "", "Name at most 50 people."},
      {"no dot after the at", "m", "/a", "a@x.org\nb@xorg", "", "\"b@xorg\" isn't an email."},
      {"dot only at the end", "m", "/a", "b@x.", "", "\"b@x.\" isn't an email."},
      {"a space", "m", "/a", "b c@x.org", "", "\"b c@x.org\" isn't an email."},
      {"two at signs", "m", "/a", "b@c@x.org", "", "\"b@c@x.org\" isn't an email."},
      {"nothing before the at", "m", "/a", "@x.org", "", "\"@x.org\" isn't an email."},
      {"address of 255", "m", "/a", address255, "", "\"" + address255 + "\" isn't an email."},
      {"address of 254", "m", "/a", address255.substr(1), "", ""},
      {"blank days", "m", "/a", "a@x.org", " \t ", ""},
      {"3650 days", "m", "/a", "a@x.org", "3650", ""},
      {"0 days", "m", "/a", "a@x.org", "0", "Days are a number from 1 to 3650, or empty."},
      {"3651 days", "m", "/a", "a@x.org", "3651", "Days are a number from 1 to 3650, or empty."},
      {"-5 days", "m", "/a", "a@x.org", "-5", "Days are a number from 1 to 3650, or empty."},
      {"1.5 days", "m", "/a", "a@x.org", "1.5", "Days are a number from 1 to 3650, or empty."},
      {"huge days", "m", "/a", "a@x.org", "99999999999999999999",
       "Days are a number from 1 to 3650, or empty."},
  };
  // Every row is a folder key with signedIn false, so the people field has to name someone; the
  // rows that read do so with valid addresses.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(messageOf(BuiltinKeyRequest::read({.kind = Kind::folder,
                                                 .machine = c.machine,
                                                 .folders = c.folders,
                                                 .people = c.people,
                                                 .signedIn = false,
                                                 .days = c.days})),
              c.message);
  }
  // The "blank days" row above shows just that such a form reads. This one checks what it reads
  // as: no value at all, not 0, which the form refuses.
  const BuiltinKeyRequest::Read noDays =
      BuiltinKeyRequest::read({.kind = Kind::folder,
                               .machine = "m",
                               .folders = "/a",
                               .people = "a@x.org",
                               .signedIn = false,
                               .days = ""});
  ASSERT_NE(noDays.request(), nullptr);
  EXPECT_EQ(noDays.request()->days, std::nullopt);
}

// Who may use a key: a shell key only the people it names; a folder key the people it names
// or, when asked, anyone signed in who has the link.
TEST(BuiltinKeyRequest, AKeyIsForThePeopleItNamesOrForAnyoneSignedInOnlyWhenAFolderKey) {
  // The same four combinations of people and signedIn run for both kinds. In "shell, anyone signed
  // in" the people are a lone newline, which trims to no lines, so the shell key is refused for
  // naming nobody, whatever signedIn says.
  const struct {
    const char* name;
    Kind kind;
    std::string people;
    bool signedIn;
    std::string message;  // empty: the form reads
    // What the request holds, as opposed to what the form asked. They differ for "shell, people
    // and anyone": the form says true, still reads, and the request says false. The wish is
    // dropped without a message.
    bool readSignedIn;
  } cases[] = {
      {"folder, no one", Kind::folder, "", false,
       "Name who it is for, by email, or let anyone signed in with its link.", false},
      {"folder, anyone signed in", Kind::folder, "", true, "", true},
      {"folder, people", Kind::folder, "a@x.org", false, "", false},
      {"folder, people and anyone", Kind::folder, "a@x.org", true, "", true},
      {"shell, no one", Kind::shell, "", false, "Name who it is for, by email.", false},
      {"shell, anyone signed in", Kind::shell, "\n", true, "Name who it is for, by email.",
       false},
      {"shell, people", Kind::shell, "a@x.org", false, "", false},
      {"shell, people and anyone", Kind::shell, "a@x.org", true, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = BuiltinKeyRequest::read({.kind = c.kind,
                                               .machine = "m",
                                               .folders = "/a",
                                               .people = c.people,
                                               .signedIn = c.signedIn,
                                               .days = ""});
    EXPECT_EQ(messageOf(read), c.message);
    // Refused rows have no request, so their readSignedIn is never compared.
    if (read.request() != nullptr) {
      EXPECT_EQ(read.request()->signedIn, c.readSignedIn);
    }
  }
}

// Empty people, a false signedIn and missing days leave their keys out instead of sending empty
// values. The one machine goes out as a list of one. Days become seconds: 1 is 86,400 and 3,650 is
// 3,650 * 86,400 = 315,360,000.
TEST(BuiltinKeyInput, SendsOnlyTheKeysThatSaySomething) {
  ScopedContractRecorder contracts;
  const struct {
    const char* name;
    BuiltinKeyRequest request;
    const char* json;
  } cases[] = {
      {"bare", {.kind = Kind::folder, .machine = "m", .folders = {"/a", "/b"}},
       R"({"folders":["/a","/b"],"kind":"folder","machines":["m"]})"},
      {"a day, people, anyone",
       {.kind = Kind::folder, .machine = "m", .folders = {"/a"}, .people = {"a@x.org"},
        .signedIn = true, .days = 1},
       R"({"folders":["/a"],"kind":"folder","machines":["m"],"people":["a@x.org"],)"
       R"("signedIn":true,"ttlSeconds":86400})"},
      {"3650 days", {.kind = Kind::shell, .machine = "m", .folders = {"/"}, .days = 3650},
       R"({"folders":["/"],"kind":"shell","machines":["m"],"ttlSeconds":315360000})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sides are compared as JSON values, not as text, so the spacing of the expected string
    // plays no part.
    EXPECT_EQ(StoredForm::encode(BuiltinKeyInput::of(c.request)), JSONValue::parse(c.json));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Days of a request built by hand never overflow the seconds.
  constexpr auto most = std::numeric_limits<std::int64_t>::max();
  // Multiplying the largest 64-bit number by 86,400 would overflow, which is undefined for signed
  // integers. The result stops at the maximum instead.
  EXPECT_EQ(BuiltinKeyInput::of({.machine = "m", .folders = {"/a"}, .days = most}).ttlSeconds,
            most);

  // Without folders the call still returns an input, with none in it, and reports the broken
  // precondition. The list below must hold exactly one violation, which also shows that the
  // oversized days above reported nothing.
  const BuiltinKeyInput none = BuiltinKeyInput::of({.kind = Kind::folder, .machine = "m"});
  EXPECT_THAT(none.folders, IsEmpty());
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a machine and folders",
                                      "VeltoClient/builtin_key_request.cpp")));
}

}  // namespace
}  // namespace velto
