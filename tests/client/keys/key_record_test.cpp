/*
 * Checks how key records and the parts of a local report are read from JSON, with two degrees of
 * strictness. KeyRecord decodes through StoredForm, where a missing required member or a wrong
 * type throws. The read functions of KeyLocal, KeyFolder and KeyChanger return nothing when the
 * member they depend on is unusable, and otherwise drop, trim or shorten what doesn't fit.
 * KeyRecord keeps local as raw JSON, so a useless report doesn't spoil the record.
 */
#include "client/keys/key_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "client/core/velto_time.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Optional;

// Meant for literals that are known to parse, since value() throws when there is no date to give.
Date at(std::string_view text) { return VeltoTime::date(text).value(); }

TEST(KeyService, RawValuesInOrder) {
  EXPECT_EQ(rawValue(KeyService::officialMCP), "official_mcp");
  // The count is fixed here, so adding a service means changing this line too.
  EXPECT_EQ(allCases<KeyService>().size(), 9u);
  EXPECT_EQ(allCases<KeyService>().front(), KeyService::google);
  EXPECT_EQ(fromRawValue<KeyService>("Google"), std::nullopt);
}

TEST(KeyRecord, ReadsRequiredAndOptionalMembers) {
  // createdAt is kept as text, so "yesterday" is accepted. The list in local is kept as well, and
  // only localReport() finds no report in it.
  const auto key = StoredForm::decodeJSON<KeyRecord>(R"({"id":"k1","handle":"mail",
      "adapter":"google","enabled":true,"status":{"kind":"ok","words":"Working"},
      "remembering":["mail"],"local":[1],"signing":"sig-secret","createdAt":"yesterday"})");
  EXPECT_EQ(key.status, (KeyRecord::Status{"ok", "Working"}));
  EXPECT_THAT(key.remembering, Optional(ElementsAre("mail")));
  EXPECT_EQ(key.createdAt, "yesterday");
  EXPECT_EQ(key.local, JSONValue(JSONValue::Array{1}));
  EXPECT_EQ(key.localReport(), std::nullopt);

  // Optional members may be absent but not malformed: a status without words or a remembering that
  // is no list throws, just like a missing id or an enabled that is text.
  for (const char* bad : {R"({"handle":"h","adapter":"a","enabled":true})",
                          R"({"id":"k","handle":"h","adapter":"a","enabled":"yes"})",
                          R"({"id":"k","handle":"h","adapter":"a","enabled":true,"status":{"kind":"ok"}})",
                          R"({"id":"k","handle":"h","adapter":"a","enabled":true,"remembering":"all"})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW((void)StoredForm::decodeJSON<KeyRecord>(bad), DecodingError);
  }
}

TEST(KeyRecord, ItsTextFormLeavesTheSigningOut) {
  KeyRecord key;
  key.id = "k1";
  key.handle = "mail";
  key.signing = "sig-secret";
  std::ostringstream out;
  out << key;
  EXPECT_EQ(out.str(), "KeyRecord(id: k1, handle: mail)");
  // GoogleTest prints values this way in failure messages, so the signing must stay out of that
  // path as well as out of the stream operator.
  EXPECT_THAT(::testing::PrintToString(key), Not(HasSubstr("sig-secret")));
}

TEST(KeyLocal, ReadsAReportLeniently) {
  ScopedContractRecorder contracts;
  // Tidying differs by member: the changer's name is trimmed, device and detail keep their leading
  // blanks, and the device id is lower-cased. A time that doesn't parse reads as absent, and
  // honours needs a real true, not 1.
  const auto report = KeyLocal::read(JSONValue::parse(R"({"health":"running_not_read",
      "source":"daemon","device":"  Ann's laptop","deviceId":"6F9619FF-8B86-D011-B42D-00C04FC964FF",
      "at":"2024-05-01T10:00:00Z","lastReadAt":"no time","by":{"name":"  Build bot ","kind":"agent"},
      "detail":"  reading paused","honours":1,"mine":true,
      "folders":[{"path":"/a"},{"path":""},{"path":"/a","state":"dup"},7,{"path":"/b"}]})"));
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->health, KeyLocal::Health::runningNotRead);
  EXPECT_EQ(report->device, "  Ann's laptop");
  EXPECT_EQ(report->deviceID, "6f9619ff-8b86-d011-b42d-00c04fc964ff");
  EXPECT_EQ(report->at, at("2024-05-01T10:00:00Z"));
  EXPECT_EQ(report->lastReadAt, std::nullopt);
  EXPECT_EQ(report->by, (KeyChanger{true, "Build bot"}));
  EXPECT_EQ(report->detail, "  reading paused");
  EXPECT_FALSE(report->honours);
  EXPECT_TRUE(report->mine);
  // Of five entries /a and /b remain; the empty path, the bare 7 and the second /a are dropped.
  // The first /a wins, so its state is absent and not "dup".
  ASSERT_EQ(report->folders.size(), 2u);
  EXPECT_EQ(report->folders[0].state, std::nullopt);
  EXPECT_EQ(report->folders[1].path, "/b");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // A report depends on a known health, spelled exactly: "Reading" fails where "reading" works,
  // and a bare string is no report.
  for (const char* none : {R"({"health":"Reading"})", R"({"health":"asleep","folders":[]})",
                           R"({"folders":[]})", R"("reading")"}) {
    SCOPED_TRACE(none);
    EXPECT_EQ(KeyLocal::read(JSONValue::parse(none)), std::nullopt);
  }
}

TEST(KeyLocal, BoundsFoldersAndTexts) {
  JSONValue::Array folders;
  // The first 500 entries hold 250 readable even ones plus index 499, which makes 251. If
  // unreadable entries were dropped before the limit applied, all 301 readable ones would fit.
  for (int i = 0; i < 600; ++i) {
    const std::string path = i == 499 ? "/last" : "/f" + std::to_string(i);
    folders.push_back(i % 2 == 0 || i == 499 ? JSONValue(JSONValue::Object{{"path", path}})
                                             : JSONValue(i));
  }
  JSONValue::Object json{{"health", "reading"},
                         {"folders", JSONValue(std::move(folders))},
                         {"detail", std::string(3000, 'd')},
                         {"device", std::string(90, 'x')}};
  const auto report = KeyLocal::read(JSONValue(std::move(json)));
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->folders.size(), 251u);  // the readable ones among the first 500
  EXPECT_EQ(report->folders.back().path, "/last");
  // Long texts are cut to their limit, 3,000 to 2,000 and 90 to 80, and don't cost the report.
  EXPECT_EQ(report->detail->size(), 2000u);
  EXPECT_EQ(report->device->size(), 80u);
  EXPECT_EQ(KeyLocal::read(JSONValue::parse(R"({"health":"off","detail":" \n "})"))->detail,
            std::nullopt);
}

// An object under excluded is what excludes a folder, so {} does and true doesn't. Who did it and
// when are extras that may be absent.
TEST(KeyFolder, ExcludedOnlyByAnObject) {
  const auto flagged = KeyFolder::read(JSONValue::parse(R"({"path":"/a","excluded":true})"));
  ASSERT_TRUE(flagged.has_value());
  EXPECT_TRUE(flagged->included());

  const auto empty = KeyFolder::read(JSONValue::parse(R"({"path":"/a","excluded":{}})"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_FALSE(empty->included());
  EXPECT_EQ(empty->excludedBy, std::nullopt);
  EXPECT_EQ(empty->excludedAt, std::nullopt);

  const auto full = KeyFolder::read(JSONValue::parse(R"({"path":"/a","sessions":-3,
      "excluded":{"by":{"name":"Ann"},"at":"2024-05-01T10:00:00Z"},
      "added":{"by":{"name":"Bot","kind":"agent"},"at":"2024-04-01T10:00:00Z"}})"));
  ASSERT_TRUE(full.has_value());
  // A negative count reads as zero instead of making the folder unreadable.
  EXPECT_EQ(full->sessions, 0);
  EXPECT_EQ(full->excludedBy, (KeyChanger{false, "Ann"}));
  EXPECT_EQ(full->excludedAt, at("2024-05-01T10:00:00Z"));
  EXPECT_EQ(full->addedBy, (KeyChanger{true, "Bot"}));
  // A path that is too long gives no folder at all; it isn't cut as device and detail are.
  EXPECT_EQ(KeyFolder::read(JSONValue(JSONValue::Object{{"path", std::string(1041, 'p')}})),
            std::nullopt);
}

// Trimming comes before cutting. The other way round, the leading blank would use up one of the
// 200 places and leave 199 letters. A name that is blank or no text gives no changer.
TEST(KeyChanger, TrimsAndCutsTheName) {
  const auto changer = KeyChanger::read(
      JSONValue(JSONValue::Object{{"name", " " + std::string(250, 'n') + "\n"}}));
  ASSERT_TRUE(changer.has_value());
  EXPECT_EQ(changer->name, std::string(200, 'n'));
  EXPECT_EQ(KeyChanger::read(JSONValue::parse(R"({"name":" \n"})")), std::nullopt);
  EXPECT_EQ(KeyChanger::read(JSONValue::parse(R"({"name":5})")), std::nullopt);
}

}  // namespace
}  // namespace velto
