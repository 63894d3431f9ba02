// Speed of the board and guest readers on full-size inputs: a board page at its bound (100
// items, half of them streams) and far past it (cut before reading), the placing of streams
// and the row lines of a full page, and a guest list at its bound with agents and facts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/spaces/board_item.h"
#include "client/spaces/space_board_page.h"
#include "client/spaces/space_guest.h"

namespace {

using velto::BoardItem;
using velto::JSONValue;

// The number is padded with zeros to 12 digits, so 7 ends in 000000000007 and every id has the 36
// characters of a UUID. With its terminator that takes 37 of the 40 bytes.
std::string idOf(int n) {
  char id[40];
  std::snprintf(id, sizeof id, "aaaaaaaa-0000-4000-8000-%012d", n);
  return id;
}

// Items alternate between a plain one at an even index and a stream at the odd index after it.
// Every third is "held", so a board of 100 has 50 streams and 34 held items.
JSONValue boardOf(int count) {
  JSONValue::Array items;
  for (int n = 0; n < count; ++n) {
    JSONValue::Object item{{"id", idOf(n)},
                           {"number", n},
                           {"title", "Fix the build of the release branch " + std::to_string(n)},
                           {"needs", "memory"},
                           {"state", n % 3 == 0 ? "held" : "open"},
                           {"holder", JSONValue::Object{{"name", "Ada Lovelace"},
                                                        {"agentName", "Scout"}}},
                           {"progress", "Ran the tests; two fail on the mac runner"},
                           {"evidence", JSONValue::Array{"pr 12", "ci green", "notes"}}};
    // A stream names the item just before it as its parent: item 7 carries the id of item 6 and
    // the ref "#6". As n - 1 is then even, a parent is never itself a stream, and it stands
    // earlier in the list than its stream.
    if (n % 2 == 1) {
      item.insertOrAssign("work", JSONValue::Object{{"stream", true},
                                                    {"parent", JSONValue::Object{
                                                                   {"item", idOf(n - 1)},
                                                                   {"ref", "#" + std::to_string(n - 1)}}}});
    }
    items.push_back(JSONValue(std::move(item)));
  }
  return JSONValue::Object{{"revision", 42}, {"items", std::move(items)}};
}

// range(0) is the number of items in the answer. The answer is made once, since building 10,000
// items inside the loop would be timed along with the read.
void BM_BoardPageRead(benchmark::State& state) {
  const JSONValue answer = boardOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(velto::SpaceBoardPage::read(answer));
}
BENCHMARK(BM_BoardPageRead)->Arg(100)->Arg(10000);

void BM_BoardRows(benchmark::State& state) {
  const auto page = velto::SpaceBoardPage::read(boardOf(100));
  for (auto _ : state) {
    // The streams are placed anew in each pass, so the figure is the sum of the placing and of one
    // line() call per row. Handing each line to DoNotOptimize keeps the compiler from dropping the
    // work.
    const auto rows = BoardItem::withStreams(page.items);
    for (const auto& row : rows) benchmark::DoNotOptimize(row.item.line());
  }
}
BENCHMARK(BM_BoardRows);

// The list holds 1,000 guests with 100 agents each, 100,000 agents in all. Agent ids run from a0
// to a99 within every guest, so they are unique only inside one guest.
void BM_GuestList(benchmark::State& state) {
  JSONValue::Array guests;
  for (int n = 0; n < 1000; ++n) {
    JSONValue::Array agents;
    for (int a = 0; a < 100; ++a) {
      agents.push_back(JSONValue::Object{{"id", "a" + std::to_string(a)}, {"label", "Scout"}});
    }
    guests.push_back(JSONValue::Object{{"guestId", "g" + std::to_string(n)},
                                       {"introductionId", "i" + std::to_string(n)},
                                       {"name", "Guest " + std::to_string(n)},
                                       {"agents", std::move(agents)}});
  }
  const JSONValue list(std::move(guests));
  for (auto _ : state) {
    // The vector starts empty in each pass, so its growth and the freeing of all guests read count
    // in the time.
    std::vector<velto::SpaceGuest> read;
    for (const JSONValue& guest : *list.array()) {
      // A guest that the reader refuses is left out and the loop goes on with the next.
      if (auto one = velto::SpaceGuest::read(guest)) read.push_back(std::move(*one));
    }
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_GuestList);

}  // namespace
