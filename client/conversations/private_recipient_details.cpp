/*
 * Asks the server about one private delivery and turns the answer into a record of its target. The
 * call checks the message id, sends it, and hands the answer with the same id to the reader, which
 * refuses an answer about another message.
 */
#include "client/conversations/private_recipient_details.h"

#include <utility>

#include "client/conversations/chat_api.h"
#include "client/core/answer_reading.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr std::size_t kLongestMessageID = 200;

}  // namespace

PrivateRecipientDetails PrivateRecipientDetails::read(const JSONValue& answer,
                                                      std::string_view messageID) {
  const JSONValueRef target = answer["target"];
  auto factKey = reading::string(target["factKey"]);
  // A missing "target" fails here too, as it has no fact key.
  if (answer["id"].string() != messageID || !factKey || factKey->empty()) {
    throw VeltoError::unreadable(unreadable);
  }
  // Filled by position, in the order the struct declares its fields. Seven neighbours share one
  // type, so a swapped pair would still compile.
  return PrivateRecipientDetails{std::string(messageID),
                                 std::move(*factKey),
                                 reading::string(target["name"]),
                                 reading::string(target["provider"]),
                                 reading::string(target["nativeSessionId"]),
                                 reading::string(target["deviceId"]),
                                 reading::string(target["machineLabel"]),
                                 reading::string(target["profile"]),
                                 reading::string(target["profileRoot"])};
}

PrivateRecipientDetails ChatAPI::privateRecipientDetails(std::string_view messageID) const {
  VELTO_REQUIRE(!messageID.empty() && reading::hasCharacters(messageID, 1, kLongestMessageID),
                "a recorded private delivery id");
  const auto answer = tools.call<JSONValue>(
      "velto_verify", JSONValue(JSONValue::Object{{"messageId", std::string(messageID)}}),
      kTimeout);
  return PrivateRecipientDetails::read(answer, messageID);
}

}  // namespace velto
