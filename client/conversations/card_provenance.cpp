/*
 * Turns a card's "provenance" into short texts for display. read() takes device and profile as
 * text and leaves the caller to writer(), which builds words from the caller's kind and gives none
 * when the caller is no object, so one missing part does not lose the others.
 */
#include "client/conversations/card_provenance.h"

#include "client/core/text.h"

namespace velto {

std::optional<CardProvenance> CardProvenance::read(JSONValueRef json) {
  if (json.object() == nullptr)
    return std::nullopt;
  CardProvenance provenance{writer(json["caller"]),
                            JSONValue::readText(json["device"]),
                            JSONValue::readText(json["profile"])};
  if (!provenance.writtenBy && !provenance.machine && !provenance.profile)
    return std::nullopt;
  return provenance;
}

std::optional<std::string> CardProvenance::writer(JSONValueRef json) {
  if (json.object() == nullptr)
    return std::nullopt;
  const auto kind = JSONValue::readText(json["kind"]);
  if (!kind)
    return std::nullopt;
  if (*kind == "staff_cycle") {
    std::string words = "an agent";
    if (const auto slug = JSONValue::readText(json["slug"])) {
      // Any "@" at either end is dropped before one is put back: "@@ops@" with cycleSeq 7 gives
      // "@ops#7". Without a slug the same number gives "an agent#7".
      std::string_view name = *slug;
      while (!name.empty() && name.front() == '@')
        name.remove_prefix(1);
      while (!name.empty() && name.back() == '@')
        name.remove_suffix(1);
      words = std::string("@").append(name);
    }
    if (const auto seq = JSONValue::readInt(json["cycleSeq"])) {
      words.append("#").append(std::to_string(*seq));
    }
    return words;
  }
  if (*kind == "agent_session") {
    const auto session = JSONValue::readText(json["agentSessionId"]);
    if (!session)
      return std::string("a session");
    return "session " + std::string(text::prefixCharacters(*session, 12));
  }
  if (*kind == "account")
    return std::string("your account");
  if (*kind == "system")
    return std::string("Velto");
  // A kind not handled above is shown as it came, so the writer is not lost.
  return kind;
}

} // namespace velto
