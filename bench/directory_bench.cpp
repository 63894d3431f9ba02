// Speed of the sidebar: reading a directory answer of 500 spaces, 1,000 people, 200 agents
// and 2,000 placeable rows (the stored-order bound), and arranging 3,000 rows into sections
// in each order.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/directory/directory.h"
#include "client/directory/directory_arrange.h"
#include "client/directory/directory_layout.h"

namespace {

using velto::JSONValue;

// Builds the directory answer in memory from counts alone, so equal arguments give equal answers.
// Ids come from the loop index with a letter per list (s, p, a), which keeps row keys distinct
// among spaces, people and agents. A count of 0 leaves that list present but empty.
JSONValue answerOf(int spaces, int people, int agents, int rows) {
  JSONValue::Array spaceList;
  for (int i = 0; i < spaces; ++i) {
    const std::string id = "s" + std::to_string(i);
    // For i = 8 this is space "s8" with unread 1, waiting 2 and a single part whose discussion is
    // "s8d". Rows at multiples of 7 have nothing unread.
    spaceList.push_back(JSONValue::Object{
        {"spaceId", id}, {"name", "Space " + id}, {"unread", i % 7}, {"waiting", i % 3},
        {"rowKey", "space:" + id}, {"archiveKey", "space:" + id},
        {"parts", JSONValue::Array{JSONValue::Object{{"discussionId", id + "d"}, {"unread", 1}}}}});
  }
  JSONValue::Array personList;
  for (int i = 0; i < people; ++i) {
    const std::string id = "p" + std::to_string(i);
    // The time and the picture key are the same for everyone; the picture url differs by person.
    personList.push_back(JSONValue::Object{
        {"name", "Person " + id}, {"conversationId", "c" + id}, {"rowKey", "person:" + id},
        {"unread", i % 5}, {"lastAt", "2026-03-01T10:15:30.123Z"},
        {"picture", JSONValue::Object{{"key", "AAAAAAAAAAAAAAAAAAAAAA"},
                                      {"url", "/api/v1/pictures/h" + id}}}});
  }
  JSONValue::Array agentList;
  for (int i = 0; i < agents; ++i) {
    const std::string id = "a" + std::to_string(i);
    agentList.push_back(JSONValue::Object{{"agentId", id}, {"handle", "agent" + id},
                                          {"conversationId", "c" + id}, {"rowKey", "agent:" + id}});
  }
  JSONValue::Array placeable;
  for (int i = 0; i < rows; ++i) {
    // These keys reuse the people's form: with 1,000 people and 2,000 rows, "person:p0" to
    // "person:p999" match a person above, and the rest match none.
    placeable.push_back(JSONValue::Object{{"rowKey", "person:p" + std::to_string(i)},
                                          {"title", "Row " + std::to_string(i)}});
  }
  return JSONValue::Object{{"spaces", std::move(spaceList)}, {"people", std::move(personList)},
                           {"agentRows", std::move(agentList)}, {"rows", std::move(placeable)}};
}

void BM_DirectoryRead(benchmark::State& state) {
  // Built outside the loop so that only reading is timed, along with freeing each directory at the
  // end of its iteration.
  const JSONValue answer = answerOf(500, 1000, 200, 2000);
  for (auto _ : state) {
    velto::Directory directory = velto::Directory::read(answer);
    benchmark::DoNotOptimize(directory);
  }
}
BENCHMARK(BM_DirectoryRead)->Unit(benchmark::kMillisecond);

// Both sides are the same directory, so there is no difference at which the comparison could stop
// early.
void BM_DirectorySameReading(benchmark::State& state) {
  const velto::Directory directory = velto::Directory::read(answerOf(500, 1000, 200, 2000));
  for (auto _ : state) benchmark::DoNotOptimize(directory.sameReading(directory));
}
BENCHMARK(BM_DirectorySameReading)->Unit(benchmark::kMillisecond);

void BM_DirectoryArranged(benchmark::State& state) {
  using velto::DirectoryArrangeRow;
  std::vector<DirectoryArrangeRow> rows;
  std::vector<std::string> positioned;
  for (int i = 0; i < 3000; ++i) {
    // Kinds cycle by index (0 space, 1 person, 2 agent), giving 1,000 rows of each.
    const auto kind = i % 3 == 0 ? DirectoryArrangeRow::Kind::space
                                 : (i % 3 == 1 ? DirectoryArrangeRow::Kind::person
                                               : DirectoryArrangeRow::Kind::agent);
    std::string key = std::string(velto::rawValue(kind)) + ":r" + std::to_string(i);
    if (i % 2 == 0) positioned.push_back(key);
    // Titles count down while the index rises, from "Row 3000" to "Row 1". Every fourth row has no
    // number: row 4 has none, row 5 has 5000.
    rows.emplace_back(std::move(key), kind, "Ärger @Row " + std::to_string(3000 - i),
                      i % 4 == 0 ? std::nullopt : std::optional<std::int64_t>(i * 1000), false);
  }
  // The benchmark's argument is cast unchecked, so the range registered below must stay within the
  // enum's values.
  const auto sort = static_cast<velto::DirectorySort>(state.range(0));
  std::vector<velto::DirectoryListState> lists;
  for (const auto& key : velto::DirectorySectionKey::lists()) {
    lists.emplace_back(key, sort, std::vector<std::string>{}, std::map<std::string, std::string>{});
  }
  const velto::DirectoryLayout layout({}, {}, {}, std::move(lists), false, false);
  for (auto _ : state) benchmark::DoNotOptimize(velto::DirectoryArrange::arranged(rows, layout));
}
// DenseRange includes both ends, so this runs three times, with 0, 1 and 2.
BENCHMARK(BM_DirectoryArranged)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
