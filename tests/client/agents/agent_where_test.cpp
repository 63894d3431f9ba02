/*
 * Checks how the record of where an agent runs is read from JSON: what it said, its needs, results
 * per site, a folder link and its use of a computer. Each test builds a small object and compares
 * the fields that remain. An unusable member is mostly left out while the record survives; only
 * input that is not an object gives no record at all.
 */
#include "client/agents/agent_where.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;

// Written in capitals so that the test can see the id being put in lower case.
constexpr const char* kDevice = "0F8FAD5B-D9CB-469F-A165-70867728950E";

JSONValue site(std::string id, std::string result = "ok") {
  return JSONValue::Object{{"site", std::move(id)}, {"words", "Ran"}, {"result", std::move(result)}};
}

TEST(AgentWhere, ReadsOnlyAnObject) {
  for (const char* json : {"[]", R"("text")", "null"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(AgentWhere::read(JSONValue::parse(json)), std::nullopt);
  }
  EXPECT_EQ(AgentWhere::read(std::nullopt), std::nullopt);
  // An empty object is a valid record with nothing set, unlike an absent value or another JSON
  // type.
  EXPECT_EQ(AgentWhere::read(JSONValue(JSONValue::Object{})), AgentWhere{});
  EXPECT_EQ(AgentWhere::placedAsUsual,
            "Each run goes to a computer of yours that is online and takes its work.");
}

TEST(AgentWhere, BoundsSaidNeedsAndSites) {
  ScopedContractRecorder contracts;
  // There are 70 elements, and the limit counts them before they are read. The three unreadable
  // ones come first and use up places, so need 0 to need 60 remain.
  JSONValue::Array needs{"  ", std::string(301, 'n'), 5};
  for (int i = 0; i < 67; ++i) needs.push_back(" need " + std::to_string(i));
  // Two results share the id "a" and both must stay, in order, since sites are not merged by id.
  // With 38 more there are 40, of which 32 are kept.
  JSONValue::Array sites{site("a"), site("a", "failed")};
  for (int i = 0; i < 38; ++i) sites.push_back(site("s" + std::to_string(i)));
  // The text is trimmed before its length is checked: 602 characters with the spaces become 600
  // and fit. Text of 601 is left out whole, not shortened.
  const auto where = AgentWhere::read(JSONValue(JSONValue::Object{
      {"said", " " + std::string(600, 's') + " "}, {"needs", needs}, {"sites", sites}}));
  ASSERT_TRUE(where.has_value());
  EXPECT_EQ(where->said, std::string(600, 's'));
  ASSERT_EQ(where->needs.size(), 61u);  // of the first 64 elements, three do not read
  EXPECT_EQ(where->needs.front(), "need 0");
  ASSERT_EQ(where->sites.size(), 32u);
  EXPECT_THAT(std::vector(where->sites.begin(), where->sites.begin() + 2),
              ElementsAre(Field(&AgentWhere::SiteResult::worked, true),
                          Field(&AgentWhere::SiteResult::worked, false)));
  EXPECT_EQ(where->sites[1].id, "a");
  EXPECT_EQ(AgentWhere::read(JSONValue(JSONValue::Object{{"said", std::string(601, 's')}}))->said,
            std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AgentWhere, KeepsATrustFolderOnlyWithACodexNewThreadLink) {
  // The machine and device are valid by default, so when they go missing in the cases below, the
  // link alone is the reason.
  const auto trust = [](JSONValue url, JSONValue device = kDevice) {
    return AgentWhere::read(JSONValue(JSONValue::Object{
        {"trustFolder", JSONValue::Object{{"url", std::move(url)}, {"machine", " Studio "},
                                          {"deviceId", std::move(device)}}}}));
  };
  const auto plain = trust(" codex://new?path=/Users/ada/work ");
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->trustURL, "codex://new?path=/Users/ada/work");
  EXPECT_EQ(plain->trustMachine, "Studio");
  EXPECT_EQ(plain->trustDeviceID, "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(trust("codex://new?path=%2FUsers%2Fada")->trustURL, "codex://new?path=%2FUsers%2Fada");
  EXPECT_EQ(trust("codex://new?path=/x", "not-a-uuid")->trustDeviceID, std::nullopt);

  // The prefix up to the slash has 18 characters, so the link comes to 2001 in total, which is too
  // long.
  const std::string long2001 = "codex://new?path=/" + std::string(2001 - 18, 'a');
  // A fragment, a raw space, too great a length, another scheme, a scheme in capitals and angle
  // brackets each refuse the link. Machine and device then go with it, because they have no use
  // without a folder to open.
  for (const std::string& url : {std::string("codex://new?path=/a#b"),
                                 std::string("codex://new?path=/a b"), long2001,
                                 std::string("https://example.com/new?path=/a"),
                                 std::string("CODEX://new?path=/a"),
                                 std::string("codex://new?path=/a<b>")}) {
    SCOPED_TRACE(url);
    const auto where = trust(url);
    ASSERT_TRUE(where.has_value());
    EXPECT_EQ(where->trustURL, std::nullopt);
    EXPECT_EQ(where->trustMachine, std::nullopt);
    EXPECT_EQ(where->trustDeviceID, std::nullopt);
  }
}

TEST(AgentWhere, SiteResultNeedsSiteWordsAndAnExactResult) {
  const auto read = [](const char* json) {
    return AgentWhere::SiteResult::read(JSONValue::parse(json));
  };
  const auto good = read(R"({"site":" mail ","words":" Sorted ","result":"failed","at":"2026-03-01T10:00:00.5Z"})");
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(good->id, "mail");
  EXPECT_EQ(good->words, "Sorted");
  EXPECT_FALSE(good->worked);
  EXPECT_EQ(good->at, Date(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1}) +
                          std::chrono::hours(10) + std::chrono::milliseconds(500));
  // A time that cannot be read leaves only the time unset; the result itself is still kept.
  EXPECT_EQ(read(R"({"site":"m","words":"w","result":"ok","at":5})")->at, std::nullopt);
  const std::string words401 = R"({"site":"m","result":"ok","words":")" + std::string(401, 'w') + "\"}";
  // Site and words are trimmed, but the result word is compared as it stands, so " ok" and "OK"
  // are both refused. Refusing keeps an unknown word from being counted as a success or a failure.
  for (const std::string& json :
       {std::string(R"({"site":"m","words":"w","result":" ok"})"),
        std::string(R"({"site":"m","words":"w","result":"OK"})"),
        std::string(R"({"site":"m","words":"w"})"), std::string(R"({"words":"w","result":"ok"})"),
        words401}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(AgentWhere::SiteResult::read(JSONValue::parse(json)), std::nullopt);
  }
}

TEST(AgentWhere, ReadsComputerUse) {
  const auto use = [](const char* json) {
    return AgentWhere::read(JSONValue::parse(json))->computerUse;
  };
  const auto given = use(R"({"computerUse":{"given":true,"words":" May use Studio ","run":"live"}})");
  ASSERT_TRUE(given.has_value());
  // "used" is absent here and stays unset, which differs from the explicit false in the next
  // check. There "given" is absent and becomes false, and "Live" with a capital does not count as
  // live.
  EXPECT_EQ(*given, (AgentRunComputerUse{true, std::nullopt, "May use Studio", true}));
  EXPECT_EQ(use(R"({"computerUse":{"used":false,"words":"w","run":"Live"}})"),
            (AgentRunComputerUse{false, false, "w", false}));
  // Words that are blank after trimming drop the whole entry, even though "given" is true.
  EXPECT_EQ(use(R"({"computerUse":{"given":true,"words":"  "}})"), std::nullopt);
}

}  // namespace
}  // namespace velto
