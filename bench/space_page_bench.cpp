// Speed of reading a space's conversation page and counts: pages of 80 messages (the size the
// client asks for) and of the 10,000 a list is cut to, all numbered, none numbered and mixed,
// and a counts answer of 500 spaces with 20 discussions each.
#include <benchmark/benchmark.h>

#include <string>

#include "client/core/json_value.h"
#include "client/spaces/space_counts.h"
#include "client/spaces/space_message.h"

namespace {

// The values are fixed because they travel as benchmark arguments: ArgsProduct takes them as
// integers and BM_SpacePageRead casts range(1) back.
enum Numbering { all = 0, none = 1, mixed = 2 };

// Makes a page of `count` messages that differ only in id and "seq". In a mixed page every third
// message, from index 0, has no "seq": of 80 messages 27 go without and 53 have one.
velto::JSONValue pageOf(int count, Numbering numbering) {
  velto::JSONValue::Array messages;
  for (int i = 0; i < count; ++i) {
    velto::JSONValue::Object message{
        {"id", "m" + std::to_string(i)},
        {"at", "2026-03-01T10:15:30.123Z"},
        {"text", "Shall we move the review to Thursday afternoon?"},
        {"author", velto::JSONValue::Object{{"name", "Ada Lovelace"}, {"userId", "u1"}}},
        {"mentions", velto::JSONValue::Array{velto::JSONValue::Object{{"kind", "person"},
                                                                      {"userId", "u2"}}}}};
    // Sequence numbers run backwards so the order has work to do.
    if (numbering == all || (numbering == mixed && i % 3 != 0)) {
      // Numbers fall from `count` to 1, so a fully numbered page of 80 starts at 80 and ends at 1,
      // with none repeated and none zero.
      message.insertOrAssign("seq", count - i);
    }
    messages.push_back(std::move(message));
  }
  return velto::JSONValue::Object{{"messages", std::move(messages)}, {"hasOlder", true},
                                  {"before", "b1"}};
}

void BM_SpacePageRead(benchmark::State& state) {
  const velto::JSONValue answer =
      pageOf(static_cast<int>(state.range(0)), static_cast<Numbering>(state.range(1)));
  for (auto _ : state) {
    auto page = velto::SpacePage::read(answer);
    benchmark::DoNotOptimize(page);
  }
  // The rate counts the messages in the answer, whatever the reader keeps of them, which lets the
  // runs of 80 and of 10,000 be compared per message.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Two sizes by three numberings give six runs; the one with arguments 80 and 2 reads the mixed
// page of 80.
BENCHMARK(BM_SpacePageRead)->ArgsProduct({{80, 10000}, {all, none, mixed}});

// 500 spaces with 20 discussions each make 10,000 discussion rows. Their "unread" is a string
// while that of "mainChat" is a number, so the reader meets both forms. Root ids repeat from space
// to space.
void BM_SpaceCountsRead(benchmark::State& state) {
  velto::JSONValue::Array rows;
  for (int s = 0; s < 500; ++s) {
    velto::JSONValue::Array discussions;
    for (int d = 0; d < 20; ++d) {
      discussions.push_back(velto::JSONValue::Object{{"rootId", "r" + std::to_string(d)},
                                                     {"title", "Plans for the spring"},
                                                     {"waiting", 1},
                                                     {"unread", "3"}});
    }
    rows.push_back(velto::JSONValue::Object{{"spaceId", "s" + std::to_string(s)},
                                            {"name", "Team"},
                                            {"waiting", 2},
                                            {"mainChat", velto::JSONValue::Object{{"unread", 4}}},
                                            {"discussions", std::move(discussions)}});
  }
  const velto::JSONValue answer{velto::JSONValue::Object{{"bySpace", std::move(rows)}}};
  for (auto _ : state) {
    auto counts = velto::SpaceCounts::read(answer);
    benchmark::DoNotOptimize(counts);
  }
}
BENCHMARK(BM_SpaceCountsRead);

}  // namespace
