// DirectoryDrop: a row dropped into a section of the directory, as DirectoryArrange::landed
// places it, built with designated initialisers:
// `DirectoryArrange::landed({.stored = order, .key = row, .before = key, .shown = rows, .inSection = test})`.
//
// Not the order it gives (DirectoryArrange::Landed, directory_arrange.h).
#ifndef VELTO_CLIENT_DIRECTORY_DIRECTORY_DROP_H_
#define VELTO_CLIENT_DIRECTORY_DIRECTORY_DROP_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// One drop. Every member is required but `before` (none: dropped last). A plain value;
// copying copies both orders and the test.
struct DirectoryDrop {
  // The section's stored order.
  std::vector<std::string> stored;
  // The dropped row's key.
  std::string key;
  // The key of the row it was dropped in front of.
  std::optional<std::string> before = std::nullopt;
  // The section's rows in the order drawn.
  std::vector<std::string> shown;
  // Whether a key may enter the stored order.
  std::function<bool(std::string_view)> inSection;
};

}  // namespace velto

#endif  // VELTO_CLIENT_DIRECTORY_DIRECTORY_DROP_H_
