// The two list rules readers apply to records with ids: keep the first record of each id,
// and check that no two records share one. Shared by every area that reads lists of records.
//
// Not for ids' own rules (id_checks.h). Pure templates; thread-safe as the lists are.
#ifndef VELTO_CLIENT_CORE_DISTINCT_IDS_H_
#define VELTO_CLIENT_CORE_DISTINCT_IDS_H_

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velto {

// Keeps the first element of each id (as `idOf` gives it), in order; later ones are dropped.
template <typename T, typename IDOf>
void keepFirstOfEachID(std::vector<T>& list, IDOf idOf) {
  std::unordered_set<std::string> seen;
  std::vector<T> kept;
  kept.reserve(list.size());
  for (auto& element : list) {
    if (seen.insert(std::string(idOf(element))).second) kept.push_back(std::move(element));
  }
  list = std::move(kept);
}

// Whether no two elements share an id (as `idOf` gives it).
template <typename T, typename IDOf>
[[nodiscard]] bool idsAreDistinct(const std::vector<T>& list, IDOf idOf) {
  std::unordered_set<std::string> seen;
  for (const auto& element : list) {
    if (!seen.insert(std::string(idOf(element))).second) return false;
  }
  return true;
}

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_DISTINCT_IDS_H_
