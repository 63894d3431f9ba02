/*
 * Reads the rows of a request's details: the schema name is checked first, then a bounded list
 * reader passes elements to readRow, which accepts or refuses each one by itself.
 */
#include "client/conversations/work_request_detail.h"

#include <optional>
#include <utility>

#include "client/core/answer_reading.h"

namespace velto {

namespace {

std::optional<WorkRequestDetail> readRow(JSONValueRef row) {
  if (row.object() == nullptr) return std::nullopt;
  auto label = reading::displayText(row["label"], WorkRequestDetail::maximumLabel);
  auto value = reading::displayText(row["value"], WorkRequestDetail::maximumValue);
  if (!label || !value) return std::nullopt;
  return WorkRequestDetail{std::move(*label), std::move(*value)};
}

}  // namespace

std::vector<WorkRequestDetail> WorkRequestDetail::readRows(JSONValueRef json) {
  // A missing schema is an empty optional, which never equals the constant, so it leaves here too.
  if (JSONValue::readText(json["schema"]) != schema) return {};
  return reading::records(json["rows"], maximumRows, &readRow);
}

}  // namespace velto
