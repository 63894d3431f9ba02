// optionalView: a view of an optional text a request record owns, for the code that reads
// the record within one call.
//
// Not for keeping: the view lives only as long as the optional it was taken from.
#ifndef VELTO_CLIENT_CORE_OPTIONAL_VIEW_H_
#define VELTO_CLIENT_CORE_OPTIONAL_VIEW_H_

#include <optional>
#include <string>
#include <string_view>

namespace velto {

// The text of `text` as a view, none when it has none. Takes an lvalue only: a view of a
// temporary would dangle at the end of the statement.
[[nodiscard]] inline std::optional<std::string_view> optionalView(
    const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}
std::optional<std::string_view> optionalView(const std::optional<std::string>&&) = delete;

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_OPTIONAL_VIEW_H_
