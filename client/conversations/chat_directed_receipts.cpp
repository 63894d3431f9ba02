// ChatAPI::directedReceipts: the receipts of the messages the person directed to someone
// else's assistant in one private conversation.
#include <map>
#include <string>
#include <string_view>

#include "client/conversations/chat_api.h"
#include "client/conversations/thread_directed_detail.h"
#include "client/conversations/thread_directed_receipt.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/server_refusal.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kTool = "velto_message_receipts";
constexpr std::string_view kAnswerName = "directed message receipts";

struct ReceiptsInput {
  std::string conversationId;
};
VELTO_STORED_FIELDS(ReceiptsInput, conversationId)

// The receipt of one message item, already in snake_case; none without a readable id.
std::optional<ThreadDirectedReceipt> receiptOf(const JSONValue& item) {
  if (!reading::isFilledObject(item)) return std::nullopt;
  auto id = JSONValue::readText(item["id"]);
  if (!id) return std::nullopt;
  ThreadDirectedReceipt receipt;
  receipt.id = std::move(*id);
  receipt.detail = ThreadDirectedDetail::read(item);
  receipt.state = JSONValue::readText(item["state"]);
  receipt.readAt = JSONValue::readText(item["read_at"]);
  // Any value but null acknowledges, false and an empty object included.
  const JSONValueRef acknowledged = item["read_ack"];
  receipt.readAcknowledged = acknowledged && !acknowledged.isNull();
  return receipt;
}

}  // namespace

std::map<std::string, ThreadDirectedReceipt> ChatAPI::directedReceipts(
    std::string_view conversationID) const {
  const auto lowered = lowercasedUUID(conversationID);
  VELTO_REQUIRE(lowered.has_value(), "a private conversation is a UUID");
  const JSONValue answer =
      tools.call<JSONValue>(Tool(std::string(kTool)), ReceiptsInput{*lowered}, kTimeout);
  const auto answered = answer["conversationId"].string();
  if (!answered || text::lowercased(*answered) != *lowered ||
      answer["messages"].array() == nullptr || answer["receipts"].array() == nullptr) {
    throw VeltoError::unreadable(kAnswerName);
  }

  std::map<std::string, ThreadDirectedReceipt> receipts;
  for (const JSONValue& item : reading::items(answer["messages"], maximumDirectedMessages)) {
    auto receipt = receiptOf(item.snakeCasingKeys());
    if (!receipt) continue;
    // A later receipt of the same message replaces the earlier one.
    receipts.insert_or_assign(receipt->id, std::move(*receipt));
  }

  bool everyNamedIsRead = true;
  for (const JSONValue& item : reading::items(answer["receipts"], maximumDirectedMessages)) {
    if (item.object() == nullptr || item.object()->empty()) continue;
    const auto named = JSONValue::readText(item["messageId"]);
    if (named && !receipts.contains(*named)) everyNamedIsRead = false;
  }
  // What the server named but did not send is its fault: reported, and read as unreadable.
  if (!everyNamedIsRead) {
    throw reading::refuse(kAnswerName, "receipts", "every receipt the tool names is read");
  }
  return receipts;
}

}  // namespace velto
