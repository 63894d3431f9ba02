// The operations of ChatAPI on delegated work: reading its projection, stopping it, moving
// it to another computer, retrying it from a cut-off turn and retrying the delivery of its
// saved report; and the reader of a retry's answer.
#include <optional>
#include <string>
#include <string_view>

#include "client/conversations/chat_api.h"
#include "client/conversations/conversation_work.h"
#include "client/conversations/work_retry.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
constexpr const char* kShow = "velto_work_show";
constexpr const char* kStop = "velto_work_stop";
constexpr const char* kMove = "velto_work_move";
constexpr const char* kRetry = "velto_work_retry";
constexpr const char* kDeliveryRetry = "velto_work_delivery_retry";

// The longest stop or move request key, in characters.
constexpr std::size_t kLongestKey = 200;

// The check shared by work, stopWork and retryWork, which take one id. moveWork and
// retryWorkDelivery test two ids in a single condition instead.
void requireWork(std::string_view conversationID) {
  VELTO_REQUIRE(isUUIDString(conversationID), "work is its execution conversation UUID");
}

}  // namespace

// None means the answer is unreadable: not an object, or "retried" missing or not a boolean. A
// "retried" of false is a readable result and is returned, with "words" as optional text beside
// it.
std::optional<WorkRetry> WorkRetry::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  const auto retried = json["retried"].boolValue();
  if (!retried) return std::nullopt;
  return WorkRetry{*retried, JSONValue::readText(json["words"])};
}

// Reads the projection of one piece of work and checks that the answer is about the work asked
// for.
ConversationWork ChatAPI::work(std::string_view conversationID) const {
  requireWork(conversationID);
  const auto answer = tools.call<JSONValue>(
      kShow, JSONValue(JSONValue::Object{{"conversationId", std::string(conversationID)}}),
      kTimeout);
  auto work = ConversationWork::read(answer["work"]);
  // Only the asked id is lowercased, so a request for "AB12..." accepts work whose id reads
  // "ab12...". Work under another id is refused as unreadable rather than returned as if it were
  // the one asked for.
  if (!work || work->id != text::lowercased(conversationID)) {
    throw VeltoError::unreadable(kShow);
  }
  return std::move(*work);
}

// The key goes out as "controlKey", the same name moveWork uses, and must have 1 to 200
// characters. The tool's answer is returned undecoded, so the caller reads it.
JSONValue ChatAPI::stopWork(std::string_view conversationID, std::string_view key) const {
  requireWork(conversationID);
  VELTO_REQUIRE(reading::hasCharacters(key, 1, kLongestKey), "a stable Stop request key");
  return tools.call<JSONValue>(kStop,
                               JSONValue(JSONValue::Object{
                                   {"conversationId", std::string(conversationID)},
                                   {"controlKey", std::string(key)}}),
                               kTimeout);
}

// Names the work by "conversationId" and the target computer by "deviceId"; both must be UUIDs. As
// with stopWork, the key is the caller's to supply and the answer comes back as received.
JSONValue ChatAPI::moveWork(std::string_view conversationID, std::string_view deviceID,
                            std::string_view key) const {
  VELTO_REQUIRE(isUUIDString(conversationID) && isUUIDString(deviceID),
                "work and the computer to run it on are UUIDs");
  VELTO_REQUIRE(reading::hasCharacters(key, 1, kLongestKey), "a stable move request key");
  return tools.call<JSONValue>(kMove,
                               JSONValue(JSONValue::Object{
                                   {"conversationId", std::string(conversationID)},
                                   {"deviceId", std::string(deviceID)},
                                   {"controlKey", std::string(key)}}),
                               kTimeout);
}

// Unlike the stop and move operations, this decodes its answer, through WorkRetry::read, and takes
// no request key. The turn is named by a positive number, so 0 breaks the precondition.
WorkRetry ChatAPI::retryWork(std::string_view conversationID, std::int64_t turnID,
                             bool wait) const {
  requireWork(conversationID);
  VELTO_REQUIRE(turnID > 0, "a cut-off turn");
  JSONValue::Object input{{"conversationId", std::string(conversationID)}, {"turnId", turnID}};
  // "wait" is sent only when true; for false the key is left out, not sent as false.
  if (wait) input.insertOrAssign("wait", true);
  const auto answer = tools.call<JSONValue>(kRetry, JSONValue(std::move(input)), kTimeout);
  auto retry = WorkRetry::read(answer);
  // A retry the tool declined (retried false) does not throw here; callers must look at the
  // result's flag.
  if (!retry) throw VeltoError::unreadable(kRetry);
  return std::move(*retry);
}

// Retries the delivery of one saved report, named by the work and the delivery id together. The
// answer is returned undecoded.
JSONValue ChatAPI::retryWorkDelivery(std::string_view conversationID,
                                     std::string_view deliveryID) const {
  VELTO_REQUIRE(isUUIDString(conversationID) && isUUIDString(deliveryID),
                "one saved report of owned work");
  return tools.call<JSONValue>(kDeliveryRetry,
                               JSONValue(JSONValue::Object{
                                   {"conversationId", std::string(conversationID)},
                                   {"deliveryId", std::string(deliveryID)}}),
                               kTimeout);
}

}  // namespace velto
