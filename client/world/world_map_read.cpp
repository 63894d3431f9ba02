/*
 * Checks the text layers of an edition and turns the stored focus text of a space into a bounded
 * list of burst rows without repeated keys.
 */
#include "client/world/world_map_read.h"

#include <unordered_set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/json_value.h"
#include "client/core/text.h"
#include "client/world/world_bridge.h"
#include "contract/check.h"

namespace velto {

namespace {

// The most burst rows a focus gives.
constexpr std::int64_t kFocusRows = 200;

}  // namespace

bool WorldTextHead::admitted() const {
  const auto layer = [](const std::string& text) {
    return text::hasCharacterCount(text, 1, WorldBridge::textAnswer);
  };
  return layer(changes) && layer(waits) && layer(week);
}

std::vector<BurstRow> WorldFocusRead::bursts() const {
  std::vector<BurstRow> rows;
  if (kind != "space") return rows;
  const auto document = JSONValue::tryParse(focus);
  if (!document) return rows;
  std::unordered_set<std::string> keys;
  // The limit counts elements before unreadable and repeated ones are dropped, so 200 elements
  // with 3 repeats give 197 rows.
  for (const JSONValue& element : reading::items((*document)["bursts"]["rows"], kFocusRows)) {
    auto row = BurstRow::read(element);
    // The key is copied into the set before the row is moved from, and only a readable row claims
    // its key.
    if (row && keys.insert(row->key).second) rows.push_back(std::move(*row));
  }
  VELTO_POST(rows.size() <= static_cast<std::size_t>(kFocusRows), "a bounded list");
  return rows;
}

}  // namespace velto
