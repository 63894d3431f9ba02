/*
 * Decodes a callable cap from one JSON value: an AnswerReader over the value and the caller's path
 * takes each member by its exact key, and "capId" alone is required, so an answer holding just
 * that id decodes.
 */
#include "client/caps/callable_cap.h"

#include "client/core/answer_reader.h"

namespace velto {

CallableCap StoredCoding<CallableCap>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  CallableCap cap;
  cap.handle = in.optional<std::string>("handle");
  cap.capId = in.required<std::string>("capId");
  cap.title = in.optional<std::string>("title");
  cap.from = in.optional<std::string>("from");
  cap.space = in.optional<CallableCap::Space>("space");
  cap.expiresAt = in.optional<std::string>("expiresAt");
  cap.turnsLeft = in.optional<std::int64_t>("turnsLeft");
  cap.operations = in.optionalList<CallableCap::Operation>("operations", CallableCap::maxOperations);
  cap.org = in.optional<RowOrgField>("org");
  return cap;
}

}  // namespace velto
