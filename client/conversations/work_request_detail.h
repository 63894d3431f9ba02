// WorkRequestDetail: one row of the details an owner gave with a delegated request (a label
// and its value), and the reader of the rows.
//
// Not for the request itself.
#ifndef VELTO_CLIENT_CONVERSATIONS_WORK_REQUEST_DETAIL_H_
#define VELTO_CLIENT_CONVERSATIONS_WORK_REQUEST_DETAIL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// One detail row; compared field by field. A plain value, safe to share between threads
// when not modified.
struct WorkRequestDetail {
  std::string label;  // 1 to 80 characters
  std::string value;  // 1 to 1000 characters

  // The schema the rows must name, the most rows read, and the bounds of a row's texts in
  // characters.
  static constexpr std::string_view schema = "velto-request-details/v1";
  static constexpr std::int64_t maximumRows = 64;
  static constexpr std::size_t maximumLabel = 80;
  static constexpr std::size_t maximumValue = 1000;

  // The rows of a request-details object: empty unless its "schema" (display text) is
  // `schema` and its "rows" is an array. Of the first 64 elements (later ones are never
  // read), each object whose "label" and "value" are display text within their bounds gives
  // a row, in order; any other element is skipped. Never throws.
  [[nodiscard]] static std::vector<WorkRequestDetail> readRows(JSONValueRef json);

  friend bool operator==(const WorkRequestDetail&, const WorkRequestDetail&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_WORK_REQUEST_DETAIL_H_
