/*
 * Reads a hand-over from JSON, writes it back, and turns its Base64 text into the bytes of the QR
 * picture. In the details, members taken through the keyed reader are strict, while those looked
 * up directly on the object are lenient and simply stay unset when they do not fit. Encoding
 * writes the values as decoding left them, so a link already chosen or a text already cut comes
 * back the same when read again.
 */
#include "client/caps/cap_hand_over.h"

#include <array>
#include <utility>

#include "client/caps/cap_link.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

using Detail = CapHandOver::Detail;
using AskBefore = CapChange::AskBefore;

// The ask-before choices of "askBeforeModes" (see Detail::askBeforeModes).
std::vector<AskBefore> askBeforeModes(const JSONValue::Object& object) {
  const JSONValue* member = object.find("askBeforeModes");
  if (member == nullptr) return {AskBefore::never, AskBefore::changes, AskBefore::always};
  if (member->array() == nullptr) return {};
  // Indexed by the numeric value of a choice, so the values of `AskBefore` must stay within 0 to
  // 2; a fourth choice needs a larger array.
  std::array<bool, 3> seen{};
  for (const JSONValue& item : reading::items(*member)) {
    const auto word = item.string();
    const auto mode = word ? fromRawValue<AskBefore>(*word) : std::nullopt;
    // One unknown word or non-text item empties the whole list instead of being skipped.
    if (!mode) return {};
    seen[static_cast<std::size_t>(*mode)] = true;
  }
  std::vector<AskBefore> modes;
  // Walking the cases rather than the input gives the fixed order and drops repeats: "always",
  // "never", "always" marks two places and yields never, always.
  for (const AskBefore mode : allCases<AskBefore>()) {
    if (seen[static_cast<std::size_t>(mode)]) modes.push_back(mode);
  }
  return modes;
}

bool hasNoRepeat(const std::vector<AskBefore>& modes) {
  for (std::size_t i = 0; i < modes.size(); ++i) {
    for (std::size_t j = i + 1; j < modes.size(); ++j) {
      if (modes[i] == modes[j]) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<Bytes> CapHandOver::qrPNG() const {
  if (!qrPngBase64) return std::nullopt;
  return base64Decode(*qrPngBase64);
}

// Writes only the link that was chosen, under "url". With no "shareUrl" in the output, decoding it
// again picks the same link.
JSONValue StoredCoding<CapHandOver::Cap>::encode(const CapHandOver::Cap& cap) {
  JSONValue::Object out{{"url", cap.url}};
  if (cap.qrText) out.insertOrAssign("qrText", *cap.qrText);
  if (cap.prompt) out.insertOrAssign("prompt", *cap.prompt);
  return out;
}

CapHandOver::Cap StoredCoding<CapHandOver::Cap>::decode(const JSONValue& value,
                                                        StoredPath& path) {
  const StoredKeyedReader reader(value, path);
  CapHandOver::Cap cap;
  // Required even when "shareUrl" is about to replace it.
  cap.url = reader.required<std::string>("url");
  if (auto share = reader.optional<std::string>("shareUrl"); share && !share->empty()) {
    cap.url = std::move(*share);
  }
  // Runs after the choice, so it judges the link that will be used. The error names "url" even
  // when the text came from "shareUrl".
  if (!CapLink::opens(cap.url)) reader.corrupted("url", "A hand-over link the app may open.");
  cap.qrText = reader.optional<std::string>("qrText");
  cap.prompt = reader.optional<std::string>("prompt");
  return cap;
}

JSONValue StoredCoding<CapHandOver::Detail>::encode(const CapHandOver::Detail& detail) {
  JSONValue::Object out;
  if (detail.handle) out.insertOrAssign("handle", *detail.handle);
  if (detail.askBefore) out.insertOrAssign("askBefore", *detail.askBefore);
  if (detail.asks) out.insertOrAssign("asks", *detail.asks);
  if (detail.tellEachUse) out.insertOrAssign("tellEachUse", encodeStored(*detail.tellEachUse));
  if (detail.callAsks) out.insertOrAssign("callAsks", encodeStored(*detail.callAsks));
  // Written even when empty: left out, the list would be read back as all three choices.
  out.insertOrAssign("askBeforeModes", encodeStored(detail.askBeforeModes));
  if (detail.limits) out.insertOrAssign("limits", encodeStored(*detail.limits));
  if (detail.turns) out.insertOrAssign("turns", encodeStored(*detail.turns));
  if (detail.expiresAt) out.insertOrAssign("expiresAt", *detail.expiresAt);
  return out;
}

CapHandOver::Detail StoredCoding<CapHandOver::Detail>::decode(const JSONValue& value,
                                                              StoredPath& path) {
  const StoredKeyedReader reader(value, path);
  const JSONValue::Object& object = *value.object();
  Detail detail;
  detail.handle = reader.optional<std::string>("handle");
  detail.askBefore = reader.optional<std::string>("askBefore");
  // Read past the strict reader, so a value of another kind leaves `asks` unset instead of failing
  // the decoding.
  if (const auto asks = value["asks"].string()) {
    detail.asks = std::string(text::prefixCharacters(*asks, Detail::maxAsks));
  }
  if (const JSONValue* tell = object.find("tellEachUse")) {
    auto read = tell->decodeTools<Detail::TellEachUse>();
    // Both texts must fit or the whole rule is dropped. Nothing is cut here, unlike `asks`: words
    // of 2,001 characters leave `tellEachUse` unset, while an `asks` of 500 keeps its first 400.
    if (read && text::hasCharacterCount(read->rule.words, 1, Detail::maxRuleWords) &&
        text::hasCharacterCount(read->rule.summary, 1, Detail::maxRuleSummary)) {
      detail.tellEachUse = std::move(read);
    }
  }
  if (const JSONValue* asks = object.find("callAsks")) {
    detail.callAsks = asks->decodeTools<Detail::CallAsks>();
  }
  // Strict again from here: these go through the reader.
  detail.limits = reader.optional<Detail::Limits>("limits");
  detail.turns = reader.optional<Detail::Turns>("turns");
  detail.expiresAt = reader.optional<std::string>("expiresAt");
  detail.askBeforeModes = askBeforeModes(object);
  VELTO_POST(hasNoRepeat(detail.askBeforeModes), "supported Ask before choices are unique");
  return detail;
}

}  // namespace velto
