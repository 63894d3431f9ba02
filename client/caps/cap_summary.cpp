#include "client/caps/cap_summary.h"

#include <string_view>

#include "client/conversations/velto_time.h"

namespace velto {

namespace {

// `text` with every `from` replaced by `to`.
std::string replacedAll(std::string text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

}  // namespace

std::optional<Date> CapSummary::expiryDate() const {
  constexpr std::string_view suffix = " UTC";
  if (!expiresAt || !std::string_view(*expiresAt).ends_with(suffix)) return std::nullopt;
  // "2026-03-01 17:30 UTC" becomes "2026-03-01T17:30:00Z".
  const std::string iso = replacedAll(replacedAll(*expiresAt, suffix, ":00Z"), " ", "T");
  if (!iso.ends_with("Z")) return std::nullopt;
  return VeltoTime::wholeStyle.parse(iso);
}

}  // namespace velto
