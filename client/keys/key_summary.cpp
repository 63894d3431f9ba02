/*
 * Decodes one key of the listing, strictly for its handle, name, account and capabilities and
 * leniently for the rest. Several fields arrive in more than one shape, so the decoder looks at
 * the type of the value first and falls back to the service object for an id or mark not given
 * directly.
 */
#include "client/keys/key_summary.h"

#include <algorithm>

#include "client/core/answer_reader.h"
#include "client/core/answer_reading.h"
#include "client/keys/internal/list_bound.h"

namespace velto {

namespace {

constexpr std::int64_t kUsedByBound = 10'000;

// A mark with a "letter" of exactly one character; "logo" and "path" when texts.
std::optional<ServiceMark> markOf(JSONValueRef value) {
  auto letter = reading::stringOfLength(value["letter"], 1, 1);
  if (!letter) return std::nullopt;
  return ServiceMark{std::move(*letter), reading::string(value["logo"]),
                     reading::string(value["path"])};
}

std::optional<KeySummary::Health> healthOf(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  return KeySummary::Health{value["ok"].boolValue(), reading::string(value["checkedAt"]),
                            reading::string(value["problem"])};
}

}  // namespace

// Skips leading dots, then cuts at the next one. For "..cal.read" `start` is 2 and `end` is 5,
// giving the three characters "cal"; with no later dot the rest of the text is taken.
std::string KeyCapability::namespaceName() const {
  const std::size_t start = op.find_first_not_of('.');
  if (start == std::string::npos) return op;
  const std::size_t end = op.find('.', start);
  return op.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

KeySummary StoredCoding<KeySummary>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  KeySummary key;
  key.handle = in.required<std::string>("handle");
  key.name = in.optional<std::string>("name");
  key.account = in.optional<std::string>("account");
  key.capabilities = in.optionalList<KeyCapability>("capabilities", keys_internal::kListBound);

  const JSONValueRef service = in.member("service");
  if (const auto text = service.string()) {
    key.service = std::string(*text);
  } else if (service.object() != nullptr) {
    key.service = reading::string(service["title"]);
  }
  if (const auto id = in.member("serviceId").string()) {
    key.serviceID = std::string(*id);
  } else if (service) {
    key.serviceID = reading::string(service["id"]);
  }
  const JSONValueRef mark = in.member("mark");
  // Only a missing or null "mark" falls back to the service's. One that is present but has no
  // valid letter gives no mark at all.
  key.mark = markOf(mark && !mark.isNull() ? mark : service["mark"]);

  const JSONValueRef tools = in.member("tools");
  if (const auto count = tools.intValue()) {
    // The one failure among the lenient fields: -1 rejects the whole key, which KeysAPI::list then
    // leaves out.
    if (*count < 0) in.corrupted("tools", "a count is not negative");
    key.tools = *count;
  } else if (tools.array() != nullptr) {
    key.tools = static_cast<std::int64_t>(reading::items(tools).size());
  }
  key.health = healthOf(in.member("health"));
  key.enabled = in.member("enabled").boolValue();
  key.testable = in.member("testable").boolValue();
  key.org = RowOrg::read(in.member("org"));
  key.connection = KeyConnection::read(in.member("connection"));
  // An empty "caps" list gives 0, while a missing one leaves the count absent. A list of 12,000
  // gives 10,000, so that value means "at least".
  if (const JSONValueRef usedBy = in.member("usedBy"); usedBy) {
    if (usedBy["caps"].array() != nullptr) {
      key.usedByCaps =
          static_cast<std::int64_t>(reading::items(usedBy["caps"], kUsedByBound).size());
    }
  }
  return key;
}

}  // namespace velto
