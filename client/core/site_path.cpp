/*
 * Tests the leading characters first, then walks the decoded scalars and stops at the first
 * control character.
 */
#include "client/core/site_path.h"

#include "client/core/text.h"

namespace velto {

bool isSitePath(std::string_view path) {
  if (!path.starts_with('/') || path.starts_with("//") || path.starts_with("/\\")) return false;
  for (const char32_t scalar : text::Scalars(path)) {
    if (text::isControl(scalar)) return false;
  }
  return true;
}

}  // namespace velto
