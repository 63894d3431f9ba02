#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/conversations/chat_move_request.h"
#include "client/core/core_client.h"
#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "client/directory/directory_group_change.h"
#include "client/directory/directory_layout_answer.h"
#include "client/directory/directory_layout_change.h"
#include "client/directory/directory_section.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::failureOf;
using Key = DirectorySectionKey;
using Strings = std::vector<std::string>;

constexpr const char* kOp = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

std::string unreadableMessage(std::string_view tool) {
  return "Velto's answer to " + std::string(tool) +
         " couldn't be read. This app may need an update.";
}

class SidebarWrites : public testing::ToolClientTest {
 protected:
  // Runs `body`, which must fail with UnexpectedFailure before anything is sent.
  void expectRefused(const std::function<void()>& body) {
    EXPECT_TRUE(failureOf<UnexpectedFailure>(body).has_value());
    EXPECT_EQ(core.requestCount(), 0u);
  }
  // Runs `body`, which must fail as an unreadable answer of `tool`.
  void expectUnreadable(std::string_view tool, const std::function<void()>& body) {
    const auto error = failureOf<VeltoError>(body);
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unreadable, unreadableMessage(tool)));
  }

  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http),
              std::nullopt};
};

TEST_F(SidebarWrites, MarkReadRefusesBadListsBeforeSending) {
  const std::string guest80 = "guest:" + std::string(74, 'x');
  for (const Strings& rows : {Strings{}, Strings(101, "space:a"), Strings{"guest:"},
                              Strings{guest80 + "x"}, Strings{"space:a", "Velto"}}) {
    SCOPED_TRACE(rows.empty() ? "empty" : rows.back());
    expectRefused([&] { (void)api.markRead(rows); });
  }
  EXPECT_EQ(contracts.violations().size(), 5u);
}

TEST_F(SidebarWrites, MarkReadSendsEachKeyOnceInScalarOrder) {
  const std::string guest80 = "guest:\u00E9" + std::string(72, 'x');
  // U+FF21 comes before U+1F600 by scalar value, though not by UTF-16 code unit.
  const std::string wide = "guest:\uFF21";
  const std::string emoji = "guest:\U0001F600";
  answer("velto_directory_read", R"({"marked":"7"})");
  EXPECT_EQ(api.markRead({"space:b", emoji, "space:b", "velto", wide, "space:b", "person:a",
                          guest80}),
            7);
  EXPECT_EQ(onlyBody("velto_directory_read"),
            R"({"rowKeys":[")" + guest80 + R"(",")" + wide + R"(",")" + emoji +
                R"(","person:a","space:b","velto"]})");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SidebarWrites, MarkedCountsReadLeniently) {
  const struct {
    const char* answer;
    std::int64_t marked;
  } cases[] = {{"{}", 0}, {R"({"marked":2.5})", 0}, {R"({"marked":-3})", 0},
               {R"({"marked":"7"})", 7}, {R"({"marked":12})", 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    answer("velto_directory_read", c.answer);
    EXPECT_EQ(api.markAllRead(), c.marked);
    EXPECT_EQ(lastBody("velto_directory_read"), R"({"all":true})");
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SidebarWrites, MuteNeedsVeltoOrAPlaceableRowAndItsConfirmation) {
  expectRefused([&] { api.mute("guest:abc", true); });
  answer("velto_directory_mute", R"({"muted":true})");
  api.mute("velto", true);
  EXPECT_EQ(onlyBody("velto_directory_mute"), R"({"muted":true,"rowKey":"velto"})");
  for (const char* reply : {R"({"muted":false})", R"({"muted":"true"})", "{}"}) {
    SCOPED_TRACE(reply);
    answer("velto_directory_mute", reply);
    expectUnreadable("velto_directory_mute", [&] { api.mute("agent:a1", true); });
  }
  EXPECT_EQ(contracts.violations().size(), 1u);
}

TEST_F(SidebarWrites, MoveRefusesBrokenRulesBeforeSending) {
  Strings tooMany;
  for (int i = 0; i <= 2000; ++i) tooMany.push_back("person:p" + std::to_string(i));
  const auto before = DirectoryBefore::before("person:q");
  const struct {
    const char* name;
    std::function<void(const ChatAPI&)> call;
  } cases[] = {
      {"a guest",
       [&](const ChatAPI& a) {
         (void)a.move({.row = "guest:g1",
                       .to = Key::pinned(),
                       .before = DirectoryBefore::end(),
                       .operationID = kOp});
       }},
      {"before itself",
       [&](const ChatAPI& a) {
         (void)a.move(
             {.row = "person:q", .to = Key::pinned(), .before = before, .operationID = kOp});
       }},
      {"a spot without shown rows",
       [&](const ChatAPI& a) {
         (void)a.move(
             {.row = "person:p", .to = Key::people(), .before = before, .operationID = kOp});
       }},
      {"2,001 shown rows",
       [&](const ChatAPI& a) {
         (void)a.move({.row = "person:p",
                       .to = Key::people(),
                       .before = before,
                       .shown = tooMany,
                       .operationID = kOp});
       }},
      {"a shown row twice",
       [&](const ChatAPI& a) {
         (void)a.move({.row = "person:p",
                       .to = Key::people(),
                       .before = before,
                       .shown = Strings{"person:q", "person:q"},
                       .operationID = kOp});
       }},
      {"a bare number as token",
       [&](const ChatAPI& a) {
         (void)a.move({.row = "person:p",
                       .to = Key::pinned(),
                       .before = before,
                       .expectedVersion = "12",
                       .operationID = kOp});
       }},
      {"an upper-case operation id",
       [&](const ChatAPI& a) {
         (void)a.move({.row = "person:p",
                       .to = Key::pinned(),
                       .before = before,
                       .operationID = "3F2504E0-4F89-41D3-9A0C-0305E82C3301"});
       }},
      {"an operation id that is no UUID",
       [&](const ChatAPI& a) {
         (void)a.move(
             {.row = "person:p", .to = Key::pinned(), .before = before, .operationID = "op-1"});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRefused([&] { c.call(api); });
  }
  EXPECT_EQ(contracts.violations().size(), std::size(cases));
}

TEST_F(SidebarWrites, MoveSendsWhereTheRowLands) {
  Strings full;
  for (int i = 0; i < 2000; ++i) full.push_back("person:p" + std::to_string(i));
  const std::string op(kOp);
  const struct {
    const char* name;
    Key to;
    DirectoryBefore before;
    std::optional<Strings> shown;
    std::optional<std::string> token;
    const char* reply;
    std::string body;
  } cases[] = {
      {"end is null", Key::people(), DirectoryBefore::end(), Strings{"person:q"}, "-:-",
       R"({"section":"people","arrangement":{}})",
       R"({"before":null,"expectedVersion":"-:-","operationId":")" + op +
           R"(","rowKey":"person:p","section":"people","shown":["person:q"]})"},
      {"sorted sends no before", Key::people(), DirectoryBefore::sorted(), std::nullopt,
       std::nullopt, R"({"section":"people","arrangement":{}})",
       R"({"operationId":")" + op + R"(","rowKey":"person:p","section":"people"})"},
      {"pinned needs no shown rows", Key::pinned(), DirectoryBefore::before("space:s"),
       std::nullopt, "12:-", R"({"section":"pinned","pinned":true,"arrangement":{}})",
       R"({"before":"space:s","expectedVersion":"12:-","operationId":")" + op +
           R"(","rowKey":"person:p","section":"pinned"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer("velto_directory_move", c.reply);
    (void)api.move({.row = "person:p",
                    .to = c.to,
                    .before = c.before,
                    .shown = c.shown,
                    .expectedVersion = c.token,
                    .operationID = kOp});
    EXPECT_EQ(lastBody("velto_directory_move"), c.body);
  }
  answer("velto_directory_move", R"({"section":"group:g1","groupId":"g1","arrangement":{}})");
  (void)api.move({.row = "person:p",
                  .to = Key::group("g1"),
                  .before = DirectoryBefore::end(),
                  .shown = full,
                  .operationID = kOp});
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SidebarWrites, MoveAnswersMustConfirmTheMove) {
  const auto moveToGroup = [&] {
    (void)api.move({.row = "person:p",
                    .to = Key::group("g1"),
                    .before = DirectoryBefore::sorted(),
                    .operationID = kOp});
  };
  for (const char* reply : {
           R"({"section":"group:g1","arrangement":{}})",
           R"({"section":"group:g2","groupId":"g1","arrangement":{}})",
           R"({"section":"group:g1","groupId":"g1","arrangement":[]})",
           R"({"section":"group:g1","groupId":"g1","arrangement":{},"version":"012"})",
       }) {
    SCOPED_TRACE(reply);
    answer("velto_directory_move", reply);
    expectUnreadable("velto_directory_move", moveToGroup);
  }
  answer("velto_directory_move", R"({"section":"pinned","pinned":"yes","arrangement":{}})");
  expectUnreadable("velto_directory_move", [&] {
    (void)api.move({.row = "person:p",
                    .to = Key::pinned(),
                    .before = DirectoryBefore::end(),
                    .operationID = kOp});
  });

  answer("velto_directory_move", R"({"section":"group:g1","groupId":" g1 ","version":12,
      "arrangement":{"pinned":["space:a"]},
      "skipped":[" person:x ","guest:g","",4,"agent:y"]})");
  DirectoryLayoutAnswer read = [&] {
    return api.move({.row = "person:p",
                     .to = Key::group("g1"),
                     .before = DirectoryBefore::sorted(),
                     .operationID = kOp});
  }();
  EXPECT_FALSE(read.version);
  EXPECT_EQ(read.groupID, "g1");
  EXPECT_EQ(read.arrangement.pinned, Strings{"space:a"});
  EXPECT_EQ(read.skipped, (Strings{"person:x", "agent:y"}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SidebarWrites, LayoutAnswersBoundTheirGroupAndVersion) {
  const std::string g41(41, 'g');
  const DirectoryLayoutAnswer long_ = DirectoryLayoutAnswer::read(
      JSONValue::parse(R"({"arrangement":{},"groupId":")" + g41 + R"(","version":"3:-"})"),
      "velto_directory_sort");
  EXPECT_FALSE(long_.groupID);
  EXPECT_EQ(long_.version, "3:-");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SidebarWrites, SortsListsAndGroupsButNotPinned) {
  expectRefused([&] { (void)api.sort(Key::pinned(), DirectorySort::az, {}, kOp); });
  expectRefused([&] {
    (void)api.sort(Key::spaces(), DirectorySort::az, Strings{"space:a", "space:a"}, kOp);
  });
  EXPECT_EQ(contracts.violations().size(), 2u);
  answer("velto_directory_sort", R"({"sort":"manual","arrangement":{},"version":"4"})");
  const DirectoryLayoutAnswer read =
      api.sort(Key::group("g1"), DirectorySort::manual, Strings{"space:a"}, kOp);
  EXPECT_EQ(read.version, "4");
  EXPECT_EQ(onlyBody("velto_directory_sort"),
            R"({"operationId":")" + std::string(kOp) +
                R"(","section":"group:g1","shown":["space:a"],"sort":"manual"})");
  answer("velto_directory_sort", R"({"sort":"az","arrangement":{}})");
  expectUnreadable("velto_directory_sort",
                   [&] { (void)api.sort(Key::spaces(), DirectorySort::recent, {}, kOp); });
}

TEST_F(SidebarWrites, SectionsWordsMustBeConfirmed) {
  answer("velto_directory_sections", R"({"arrangement":{"agentsApart":true,"orgsApart":true}})");
  expectUnreadable("velto_directory_sections",
                   [&] { (void)api.sectionsAgentsApart(true, kOp); });
  EXPECT_EQ(lastBody("velto_directory_sections"),
            R"({"agents":"apart","operationId":")" + std::string(kOp) + R"("})");
  EXPECT_TRUE(api.sectionsOrgsApart(true, kOp).arrangement.orgsApart);
  EXPECT_EQ(lastBody("velto_directory_sections"),
            R"({"operationId":")" + std::string(kOp) + R"(","orgs":"apart"})");
  expectUnreadable("velto_directory_sections", [&] { (void)api.sectionsOrgsApart(false, kOp); });
  answer("velto_directory_sections", R"({"orgs":"together","agents":"together","arrangement":{}})");
  EXPECT_FALSE(api.sectionsOrgsApart(false, kOp).arrangement.orgsApart);
  EXPECT_FALSE(api.sectionsAgentsApart(false, kOp).arrangement.agentsApart);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

class GroupWrites : public SidebarWrites {
 protected:
  std::string sent(const DirectoryGroupChange& change, const DirectoryExpected& expected,
                   const char* reply = R"({"arrangement":{},"groupId":"g1"})") {
    answer("velto_directory_group", reply);
    (void)api.group(change, kOp, expected);
    return lastBody("velto_directory_group");
  }
  const std::string op = R"("operationId":")" + std::string(kOp) + R"(")";
};

TEST_F(GroupWrites, BrokenRulesSendNothing) {
  std::vector<DirectoryGroupRow> rows501;
  for (int i = 0; i < 501; ++i) {
    rows501.emplace_back("space:s" + std::to_string(i), DirectoryExpected::any());
  }
  const DirectoryGroupRow row("space:a", DirectoryExpected::any());
  const std::string g41(41, 'g');
  const struct {
    const char* name;
    DirectoryGroupChange change;
    std::string_view operationID;
  } cases[] = {
      {"501 rows", {DirectoryGroupChange::Create{.name = "G", .rows = rows501}}, kOp},
      {"a row twice", {DirectoryGroupChange::Create{.name = "G", .rows = {row, row}}}, kOp},
      {"a blank name", {DirectoryGroupChange::Create{.name = " \n "}}, kOp},
      {"a long before", {DirectoryGroupChange::Create{.name = "G", .before = g41}}, kOp},
      {"a long group id", {DirectoryGroupChange::Delete{.groupID = g41}}, kOp},
      {"a rename to 41 characters",
       {DirectoryGroupChange::Rename{.groupID = "g1", .name = std::string(41, 'n')}}, kOp},
      {"a move after a long id", {DirectoryGroupChange::Move{.groupID = "g1", .after = g41}}, kOp},
      {"an operation id that is no UUID", {DirectoryGroupChange::Delete{.groupID = "g1"}}, "op"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRefused([&] { (void)api.group(c.change, c.operationID, DirectoryExpected::any()); });
  }
  EXPECT_EQ(contracts.violations().size(), std::size(cases));

  const DirectoryGroupRow guest("guest:g", DirectoryExpected::version("007"));
  EXPECT_EQ(contracts.violations().size(), std::size(cases) + 2);
  expectRefused([&] {
    (void)api.group({DirectoryGroupChange::Create{.name = "G", .rows = {guest}}}, kOp,
                    DirectoryExpected::any());
  });
}

TEST_F(GroupWrites, SendsEachEditAsTheServerReadsIt) {
  std::vector<DirectoryGroupRow> rows500;
  for (int i = 0; i < 500; ++i) {
    rows500.emplace_back("space:s" + std::to_string(i), DirectoryExpected::any());
  }
  const struct {
    const char* name;
    DirectoryGroupChange change;
    DirectoryExpected expected;
    std::string body;
  } cases[] = {
      {"a create trims its name and expects any",
       {DirectoryGroupChange::Create{
           .name = "  Work\n",
           .rows = {DirectoryGroupRow("space:a", DirectoryExpected::version("12")),
                    DirectoryGroupRow("person:b", DirectoryExpected::unplaced()),
                    DirectoryGroupRow("agent:c", DirectoryExpected::any())},
           .after = "g0",
           .sort = DirectorySort::az}},
       DirectoryExpected::version("9"),
       R"({"action":"create","after":"g0","name":"Work",)" + op +
           R"(,"rows":[{"expectedVersion":"12","rowKey":"space:a"},)"
           R"({"expectedVersion":null,"rowKey":"person:b"},{"rowKey":"agent:c"}],"sort":"az"})"},
      {"a create without rows or before",
       {DirectoryGroupChange::Create{.name = "Work"}}, DirectoryExpected::unplaced(),
       R"({"action":"create","name":"Work",)" + op + "}"},
      {"a move without before sends null",
       {DirectoryGroupChange::Move{.groupID = "g1"}}, DirectoryExpected::version("3"),
       R"({"action":"move","before":null,"expectedVersion":"3","groupId":"g1",)" + op + "}"},
      {"a rename expecting unplaced",
       {DirectoryGroupChange::Rename{.groupID = "g1", .name = " New "}},
       DirectoryExpected::unplaced(),
       R"({"action":"rename","expectedVersion":null,"groupId":"g1","name":"New",)" + op + "}"},
      {"a delete expecting any", {DirectoryGroupChange::Delete{.groupID = "g1"}},
       DirectoryExpected::any(), R"({"action":"delete","groupId":"g1",)" + op + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sent(c.change, c.expected), c.body);
  }
  const JSONValue full = JSONValue::parse(
      sent({DirectoryGroupChange::Create{.name = "Big", .rows = rows500}}, DirectoryExpected::any()));
  EXPECT_EQ(full["rows"].array()->size(), 500u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(GroupWrites, ACreateMustBeAnsweredWithItsGroup) {
  for (const std::string& reply :
       {std::string(R"({"arrangement":{}})"),
        R"({"arrangement":{},"groupId":")" + std::string(41, 'g') + R"("})"}) {
    SCOPED_TRACE(reply);
    answer("velto_directory_group", reply);
    expectUnreadable("velto_directory_group", [&] {
      (void)api.group({DirectoryGroupChange::Create{.name = "G"}}, kOp, DirectoryExpected::any());
    });
  }
  EXPECT_NO_THROW((void)sent({DirectoryGroupChange::Rename{.groupID = "g1", .name = "N"}},
                             DirectoryExpected::any(), R"({"arrangement":{}})"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
