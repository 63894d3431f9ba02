#include "client/core/answer_reader.h"

namespace velto {

namespace {

// `value` when it is not null; throws valueNotFound at `path` otherwise.
const JSONValue& notNull(const JSONValue& value, const StoredPath& path) {
  if (value.isNull()) stored_form_internal::foundNull(path);
  return value;
}

}  // namespace

AnswerReader::AnswerReader(const JSONValue& value, StoredPath& path)
    : StoredKeyedReader(notNull(value, path), path) {
  // What the members decode through their stored forms is part of an answer too.
  const auto house = static_cast<std::size_t>(reading::kListBound);
  if (path.listBound() > house) path.setListBound(house);
}

}  // namespace velto
