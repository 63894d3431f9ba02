#include "client/agents/agents_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "client/memory/local_source.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;
using testing::failureOf;

constexpr const char* kFile = "VeltoClient/agents_api_folder_sources.cpp";
constexpr const char* kSource = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kUpperSource = "0F8FAD5B-D9CB-469F-A165-70867728950E";
constexpr const char* kOtherSource = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
constexpr const char* kHere = "aaaaaaaa-0000-4000-8000-000000000001";
constexpr const char* kUpperHere = "AAAAAAAA-0000-4000-8000-000000000001";
constexpr const char* kThere = "bbbbbbbb-0000-4000-8000-000000000002";
constexpr const char* kInstance = "11111111-0000-4000-8000-000000000001";
constexpr const char* kUpperInstance = "11111111-0000-4000-8000-00000000000A";
constexpr const char* kMove = "33333333-0000-4000-8000-00000000000B";
constexpr const char* kKey = "key-0001";

using FolderSourcesTest = testing::AgentsAPITest;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// A source `id` at home on `home`, with copies on `copies` and gone copies on `gone`.
std::string source(const std::string& id, const std::string& home,
                   const std::vector<std::string>& copies = {},
                   const std::vector<std::string>& gone = {}) {
  const auto entries = [](const std::vector<std::string>& devices, int first) {
    std::string out;
    for (std::size_t i = 0; i < devices.size(); ++i) {
      char instance[37];
      std::snprintf(instance, sizeof instance, "11111111-0000-4000-8000-%012d",
                    first + static_cast<int>(i));
      out += (i ? "," : "") + std::string(R"({"connectorInstanceId":)") + quoted(instance) +
             R"(,"deviceId":)" + quoted(devices[i]) + R"(,"words":"ok"})";
    }
    return out;
  };
  return R"({"id":)" + quoted(id) + R"(,"name":"Notes","line":"Read","home":{"deviceId":)" +
         quoted(home) + R"(},"copies":[)" + entries(copies, 0) + R"(],"gone":[)" +
         entries(gone, 100) + "]}";
}

std::string homeMove(const std::string& sourceID, const std::string& more = "") {
  return R"({"source":)" + source(sourceID, kHere) + R"(,"said":"Done.")" + more + "}";
}

auto invalidInput(const std::string& message) {
  return ::testing::Throws<VeltoError>(IsVeltoError(VeltoError::Code::invalidInput, message));
}

TEST_F(FolderSourcesTest, SendsEachInputWithIdsLowerCased) {
  answer("velto_source_list", R"({"sources":[]})");
  answer("velto_source_home_move", homeMove(kSource));
  answer("velto_source_merge_undo", homeMove(kSource));
  const std::string key200(200, 'k');
  const testing::SendCase cases[] = {
      {"sources, no computer", [&] { (void)api.sources(); }, "velto_source_list", "{}"},
      {"sources, an upper-case computer", [&] { (void)api.sources(kUpperHere); }, "velto_source_list",
       R"({"deviceId":")" + std::string(kHere) + R"("})"},
      {"make home, a key of 8", [&] { (void)api.makeHome(kUpperSource, kUpperInstance, kKey); },
       "velto_source_home_move",
       R"({"connectorInstanceId":"11111111-0000-4000-8000-00000000000a","idempotencyKey":"key-0001","sourceId":")" +
           std::string(kSource) + R"("})"},
      {"undo a move, a key of 200 as given", [&] { (void)api.undoHomeMove(kSource, kMove, key200); },
       "velto_source_home_move",
       R"({"idempotencyKey":")" + key200 + R"(","sourceId":")" + std::string(kSource) +
           R"(","undoes":"33333333-0000-4000-8000-00000000000b"})"},
      {"undo a merge, a key with spaces", [&] { (void)api.undoMerge(kUpperInstance, " Key 01 "); },
       "velto_source_merge_undo",
       R"({"idempotencyKey":" Key 01 ","mergeId":"11111111-0000-4000-8000-00000000000a"})"},
  };
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(FolderSourcesTest, RefusesIdsThenKeysBeforeSending) {
  EXPECT_THAT([&] { (void)api.sources(""); }, invalidInput("You have no such computer."));
  EXPECT_THAT([&] { (void)api.sources("laptop"); }, invalidInput("You have no such computer."));
  EXPECT_THAT([&] { (void)api.makeHome(kSource, "copy-1", kKey); },
              invalidInput("Velto couldn't name that copy."));
  EXPECT_THAT([&] { (void)api.makeHome("source-1", kInstance, std::string(7, 'k')); },
              invalidInput("Velto couldn't name that copy."));
  EXPECT_THAT([&] { (void)api.undoHomeMove(kSource, "move-1", kKey); },
              invalidInput("Velto couldn't name that move."));
  EXPECT_THAT([&] { (void)api.undoHomeMove("", kMove, kKey); },
              invalidInput("Velto couldn't name that move."));
  EXPECT_THAT([&] { (void)api.undoMerge("merge-1", kKey); },
              invalidInput("Velto couldn't name that merge."));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  const testing::RefusedCase cases[] = {
      {"make home, a key of 7", [&] { (void)api.makeHome(kSource, kInstance, std::string(7, 'k')); },
       "an idempotency key of 8 to 200 characters"},
      {"undo a move, a key of 201",
       [&] { (void)api.undoHomeMove(kSource, kMove, std::string(201, 'k')); },
       "an idempotency key of 8 to 200 characters"},
      {"undo a merge, 7 characters in 10 bytes",
       [&] { (void)api.undoMerge(kMove, "key-\u00e9\u00e9\u00e9"); },
       "an idempotency key of 8 to 200 characters"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(FolderSourcesTest, ReadsTheListOnceEachWithItsGaps) {
  std::string sources;
  for (int i = 0; i < 250; ++i) {
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
    sources += (i ? "," : "") + source(id, kHere);
  }
  answer("velto_source_list", R"({"sources":[)" + sources + "]}");
  EXPECT_EQ(api.sources().sources.size(), 200u);

  std::string gaps;
  for (int i = 0; i < 12; ++i) gaps += (i ? ",\" gap " : "\" gap ") + std::to_string(i) + " \"";
  answer("velto_source_list",
         R"({"sources":[)" + source(kSource, kHere) + "," + source(kOtherSource, kHere) + "," +
             source(kUpperSource, kThere) + R"(,{"id":"broken"}],"gaps":[")" + std::string(501, 'g') +
             R"(",3,)" + gaps + "]}");
  const LocalSourcesRead read = api.sources();
  ASSERT_EQ(read.sources.size(), 2u);
  EXPECT_EQ(read.sources[0].id, kSource);
  EXPECT_EQ(read.sources[0].home.deviceID, kHere);
  EXPECT_EQ(read.sources[1].id, kOtherSource);
  EXPECT_THAT(read.gaps, ElementsAre("gap 0", "gap 1", "gap 2", "gap 3", "gap 4", "gap 5", "gap 6",
                                     "gap 7"));

  answer("velto_source_list", R"({"sources":[]})");
  EXPECT_EQ(api.sources(), LocalSourcesRead{});
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(FolderSourcesTest, ReadsOnlyTheComputersOwnFolders) {
  const struct {
    const char* name;
    std::string sources;
    bool readable;
  } cases[] = {
      {"a copy here", source(kSource, kThere, {kThere, kHere}), true},
      {"only a gone copy here", source(kSource, kThere, {kThere}, {kHere}), true},
      {"none", "", true},
      {"a source from another computer, though its home is here",
       source(kSource, kHere, {kHere}) + "," + source(kOtherSource, kHere, {kThere}, {kThere}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer("velto_source_list", R"({"sources":[)" + c.sources + "]}");
    if (c.readable) {
      EXPECT_NO_THROW((void)api.sources(kUpperHere));
    } else {
      EXPECT_THAT([&] { (void)api.sources(kUpperHere); }, testing::throwsUnreadable("velto_source_list"));
      // Without a computer the same answer is read whole.
      EXPECT_EQ(api.sources().sources.size(), 2u);
    }
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(FolderSourcesTest, RefusesAnswersThatDoNotRead) {
  const testing::UnreadableCase cases[] = {
      {"sources as an object", "velto_source_list", R"({"sources":{}})", [&] { (void)api.sources(); }},
      {"sources as a string", "velto_source_list", R"({"sources":"x"})", [&] { (void)api.sources(); }},
      {"no sources", "velto_source_list", R"({"gaps":[]})", [&] { (void)api.sources(); }},
      {"a home move about another source", "velto_source_home_move", homeMove(kOtherSource),
       [&] { (void)api.makeHome(kSource, kInstance, kKey); }},
      {"a home move without said", "velto_source_home_move",
       R"({"source":)" + source(kSource, kHere) + "}", [&] { (void)api.undoHomeMove(kSource, kMove, kKey); }},
      {"a home move whose source does not read", "velto_source_home_move",
       R"({"source":{"id":")" + std::string(kSource) + R"("},"said":"Done."})",
       [&] { (void)api.makeHome(kSource, kInstance, kKey); }},
      {"a merge undo without said", "velto_source_merge_undo", R"({"source":)" + source(kSource, kHere) + "}",
       [&] { (void)api.undoMerge(kMove, kKey); }},
      {"a merge undo that is an array", "velto_source_merge_undo", "[]",
       [&] { (void)api.undoMerge(kMove, kKey); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.tool, c.answer);
    EXPECT_THAT(c.call, testing::throwsUnreadable(c.tool));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(FolderSourcesTest, ReturnsWhatTheChangesAnswer) {
  answer("velto_source_home_move",
         homeMove(kUpperSource, R"(,"move":{"id":")" + std::string(kMove) +
                                    R"(","from":{"deviceId":")" + kHere + R"("},"to":{"deviceId":")" +
                                    kThere + R"("},"words":"Moved","undoable":true})"));
  const SourceHomeMove moved = api.makeHome(kSource, kInstance, kKey);
  EXPECT_EQ(moved.source.id, kSource);
  EXPECT_EQ(moved.said, "Done.");
  ASSERT_TRUE(moved.move.has_value());
  EXPECT_EQ(moved.move->id, "33333333-0000-4000-8000-00000000000b");
  EXPECT_TRUE(moved.move->undoable);

  answer("velto_source_merge_undo", homeMove(kOtherSource));
  const SourceMergeUndo undone = api.undoMerge(kMove, kKey);
  EXPECT_EQ(undone.source.id, kOtherSource);
  EXPECT_EQ(undone.said, "Done.");
}

}  // namespace
}  // namespace velto
