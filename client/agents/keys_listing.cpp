/*
 * Takes over both lists and then checks that no handle and no device appears twice, with one
 * set-based helper serving both checks.
 */
#include "client/agents/keys_listing.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "contract/check.h"

namespace velto {

namespace {

template <typename Items, typename Identity>
bool eachOnce(const Items& items, Identity identity) {
  // Holds views, not copies, so identity must return a view into the item itself; an empty list
  // passes.
  std::set<std::string_view> seen;
  return std::all_of(items.begin(), items.end(),
                     [&](const auto& item) { return seen.insert(identity(item)).second; });
}

}  // namespace

KeysListing::KeysListing(std::vector<KeySummary> keys,
                         std::optional<std::vector<ComputerConnection>> computers)
    : keys(std::move(keys)), computers(std::move(computers)) {
  // The parameters share the fields' names and are already moved from, so the checks read through
  // this.
  VELTO_PRE(eachOnce(this->keys, [](const KeySummary& key) -> std::string_view {
              return key.handle;
            }),
            "each key once, by its handle");
  VELTO_PRE(!this->computers ||
                eachOnce(*this->computers,
                         [](const ComputerConnection& c) -> std::string_view { return c.device; }),
            "each computer once");
}

}  // namespace velto
