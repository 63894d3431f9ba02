// AnswerReader: the strict reader of one object of a server's answer, for the answers that
// fail as a whole when a member is wrong. Members are read by their exact names through
// their stored forms (stored_form.h), so every failure is a DecodingError with the standard
// kinds and texts, which the tool client turns into the unreadable VeltoError.
//
// Not for lenient readers that never fail (client/core/answer_reading.h), nor for records
// with a generated stored form (VELTO_STORED_FIELDS reads those the same way by itself).
//
// The rules, the same as a generated record's:
// - The object: null fails valueNotFound; a value of another kind fails typeMismatch.
// - A required member fails keyNotFound when missing and valueNotFound when null; an
//   optional one gives none for both. A member of the wrong kind fails typeMismatch, and a
//   member that fails names its key (and an element's index) on the path.
// - A list is cut to its bound before its elements are read: the elements past the bound are
//   never decoded, so they can neither fail the answer nor be counted. The lists inside the
//   members, which their stored forms decode, are cut at the house bound
//   (reading::kListBound): a reader sets it on its path.
#ifndef VELTO_CLIENT_CORE_ANSWER_READER_H_
#define VELTO_CLIENT_CORE_ANSWER_READER_H_

#include <string_view>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// Reads the members of one answer object: required<T>, optional<T>, list<T>(key, max),
// optionalList<T>(key, max), member (as it stands), contains and corrupted, with the rules of
// the file comment. Refers to the value and the path, which must outlive it.
//
//   const AnswerReader in(value, path);
//   detail.ways = in.list<ServiceWayDetail>("ways", 1000);
//   detail.openUrl = in.optional<std::string>("openUrl");
class AnswerReader : public StoredKeyedReader {
 public:
  // Throws DecodingError: valueNotFound when `value` is null, typeMismatch when it is not an
  // object.
  AnswerReader(const JSONValue& value, StoredPath& path);

  // The member under `key` as T, through T's stored form. Throws keyNotFound when it is
  // missing and valueNotFound when it is null, whatever T is (a JSONValue too), and the
  // member's own error.
  template <typename T>
  [[nodiscard]] T required(std::string_view key) const {
    (void)present(key);
    return StoredKeyedReader::required<T>(key);
  }
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_ANSWER_READER_H_
