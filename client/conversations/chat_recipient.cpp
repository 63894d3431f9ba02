/*
 * Builds, stores and hashes recipients of messages. `make` reports broken bounds yet still returns
 * a recipient, so decoding tests the bounds itself before it calls `make`. Encoding follows the
 * field list declared with the type, while decoding names its keys by hand, so a change to the
 * fields must reach both, and the hash too.
 */
#include "client/conversations/chat_recipient.h"

#include "client/agents/agent_summary.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

bool isHandleTrim(char32_t scalar) { return scalar == U'@' || scalar == U' '; }

}  // namespace

bool ChatRecipient::hasValueAndLabel(const std::string& value, const std::string& label) {
  return reading::hasCharacters(value, 1, maximumValue) && !label.empty();
}

ChatRecipient ChatRecipient::make(std::string value, std::string label,
                                  std::optional<std::string> detail) {
  VELTO_PRE(reading::hasCharacters(value, 1, maximumValue), "a recipient has a value");
  VELTO_PRE(!label.empty(), "a recipient is named");
  // Keeps one form for "no detail", so that two recipients do not differ merely by none against
  // empty text.
  if (detail && detail->empty()) detail.reset();
  return ChatRecipient{std::move(value), std::move(label), std::move(detail)};
}

std::optional<ChatRecipient> ChatRecipient::agent(const AgentSummary& summary) {
  if (summary.kind != "standing" || !summary.slug) return std::nullopt;
  // A slug of " @scout@" becomes "scout" and then "@scout", so a handle never starts with a
  // doubled "@". The view points into `summary.slug`.
  const std::string_view slug = text::trimmedWhere(*summary.slug, isHandleTrim);
  if (slug.empty()) return std::nullopt;
  std::string handle = std::string("@").append(slug);
  // Copied before the call below, where `handle` is moved away and the order of evaluating
  // arguments is not fixed.
  std::string label = handle;
  return make(std::move(handle), std::move(label), std::nullopt);
}

JSONValue StoredCoding<ChatRecipient>::encode(const ChatRecipient& recipient) {
  return stored_form_internal::encodeRecord(recipient,
                                            veltoStoredFields(std::type_identity<ChatRecipient>{}));
}

ChatRecipient StoredCoding<ChatRecipient>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  auto recipientValue = keys.required<std::string>("value");
  auto label = keys.required<std::string>("label");
  // Comes before the detail is read, so bad bounds are reported ahead of a fault in "detail".
  if (!ChatRecipient::hasValueAndLabel(recipientValue, label)) {
    keys.corrupted("value", "a recipient has a value and a label");
  }
  auto detail = keys.optional<std::string>("detail");
  return ChatRecipient::make(std::move(recipientValue), std::move(label), std::move(detail));
}

}  // namespace velto

std::size_t std::hash<velto::ChatRecipient>::operator()(
    const velto::ChatRecipient& recipient) const noexcept {
  const std::hash<std::string> hashText;
  std::size_t seed = hashText(recipient.value);
  // Each step depends on the seed so far, so swapping the texts of value and label generally
  // changes the hash.
  const auto mix = [&seed](std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  mix(hashText(recipient.label));
  // Presence is mixed in separately because equality tells an absent detail from an empty one,
  // which a directly built recipient can hold.
  mix(recipient.detail.has_value() ? 1 : 0);
  if (recipient.detail) mix(hashText(*recipient.detail));
  return seed;
}
