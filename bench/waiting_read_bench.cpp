// Speed of the waiting read on answers at and far past its bounds: 12 groups of 200 items with
// 20 actions each and 50 folds of 200 ids, beside an answer of 100 groups of 1,000 items that
// the bounds cut before reading.
#include <benchmark/benchmark.h>

#include <string>

#include "client/core/json_value.h"
#include "client/waiting/waiting_read.h"

namespace {

// The ids depend on `i` alone, so each item carries the same action ids again; within one item
// they differ.
velto::JSONValue actionOf(int i) {
  return velto::JSONValue::Object{
      {"id", "a" + std::to_string(i)},
      {"label", "Allow for today"},
      {"style", "primary"},
      {"holdable", true},
      {"tool", velto::JSONValue::Object{
                   {"name", "velto_card_answer"},
                   {"input", velto::JSONValue::Object{{"cardId", "c" + std::to_string(i)}}}}}};
}

// The sizes nest, so the answer grows by their product: 12 groups of 200 items with 20 actions
// hold 48,000 actions, and 50 folds in each group, listing all 200 ids, add 120,000 fold entries.
velto::JSONValue answerOf(int groups, int items, int actions, int folds) {
  velto::JSONValue::Array groupList;
  for (int g = 0; g < groups; ++g) {
    velto::JSONValue::Array itemList;
    velto::JSONValue::Array ids;
    for (int i = 0; i < items; ++i) {
      // Both the group and the item number go in, as in "card:3-17", so no item id repeats across
      // the answer.
      const std::string id = "card:" + std::to_string(g) + "-" + std::to_string(i);
      velto::JSONValue::Array actionList;
      for (int a = 0; a < actions; ++a) actionList.push_back(actionOf(a));
      itemList.push_back(velto::JSONValue::Object{
          {"id", id},
          {"title", "Lunch with the team on Friday?"},
          {"kind", "card"},
          {"who", velto::JSONValue::Object{{"kind", "person"}, {"name", "Ada Lovelace"}}},
          {"at", "2026-03-01T10:15:30.123Z"},
          {"href", "/cards/" + id},
          {"actions", std::move(actionList)},
          {"place", velto::JSONValue::Object{{"conversationId", "c-1"}, {"rowKey", "space:s-1"}}}});
      // Gathered beside the items because each fold of this group lists all of them by id.
      ids.push_back(id);
    }
    velto::JSONValue::Array foldList;
    for (int f = 0; f < folds; ++f) {
      // `ids` is copied into each fold; moving it could leave the later folds without their list.
      foldList.push_back(velto::JSONValue::Object{
          {"id", "f" + std::to_string(f)}, {"title", "From Ada"}, {"itemIds", ids}});
    }
    groupList.push_back(velto::JSONValue::Object{{"id", "g" + std::to_string(g)},
                                                 {"title", "Cards"},
                                                 {"items", std::move(itemList)},
                                                 {"folds", std::move(foldList)}});
  }
  return velto::JSONValue::Object{{"groups", std::move(groupList)}, {"count", 5}};
}

void BM_WaitingReadAtItsBounds(benchmark::State& state) {
  // Built before the timed loop, so that only the read is measured.
  const velto::JSONValue answer = answerOf(12, 200, 20, 50);
  // Without DoNotOptimize the compiler could drop a read whose result nobody uses.
  for (auto _ : state) benchmark::DoNotOptimize(velto::WaitingRead::of(answer));
}
BENCHMARK(BM_WaitingReadAtItsBounds)->Unit(benchmark::kMillisecond);

void BM_WaitingReadFarPastItsBounds(benchmark::State& state) {
  // 200,000 actions and 6,000,000 fold ids (100 groups, 60 folds, 1,000 ids) are in memory before
  // timing starts.
  const velto::JSONValue answer = answerOf(100, 1000, 2, 60);
  for (auto _ : state) benchmark::DoNotOptimize(velto::WaitingRead::of(answer));
}
BENCHMARK(BM_WaitingReadFarPastItsBounds)->Unit(benchmark::kMillisecond);

}  // namespace
