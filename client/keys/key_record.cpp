/*
 * Decodes the full form of a key strictly, while the folder report inside it is carried as raw
 * JSON and interpreted only when localReport is called. A malformed report therefore does not stop
 * the rest of the key from being read.
 */
#include "client/keys/key_record.h"

#include <ostream>

#include "client/core/answer_reader.h"
#include "client/keys/internal/list_bound.h"

namespace velto {

std::optional<KeyLocal> KeyRecord::localReport() const {
  // None has two causes: no report was sent, or the one sent lacks the shape KeyLocal::read needs.
  // Check `local` itself to tell them apart.
  if (!local) return std::nullopt;
  return KeyLocal::read(*local);
}

std::ostream& operator<<(std::ostream& out, const KeyRecord& record) {
  return out << "KeyRecord(id: " << record.id << ", handle: " << record.handle << ")";
}

KeyRecord StoredCoding<KeyRecord>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  KeyRecord key;
  key.id = in.required<std::string>("id");
  key.handle = in.required<std::string>("handle");
  key.name = in.optional<std::string>("name");
  key.adapter = in.required<std::string>("adapter");
  key.service = in.optional<std::string>("service");
  key.account = in.optional<std::string>("account");
  key.enabled = in.required<bool>("enabled");
  key.createdAt = in.optional<std::string>("createdAt");
  key.lastTestOk = in.optional<bool>("lastTestOk");
  key.lastError = in.optional<std::string>("lastError");
  key.status = in.optional<KeyRecord::Status>("status");
  key.problem = in.optional<std::string>("problem");
  key.remembering = in.optionalList<std::string>("remembering", keys_internal::kListBound);
  key.expiresAt = in.optional<std::string>("expiresAt");
  // Taken as any JSON value, so its shape is not checked here.
  key.local = in.optional<JSONValue>("local");
  key.signing = in.optional<std::string>("signing");
  return key;
}

}  // namespace velto
