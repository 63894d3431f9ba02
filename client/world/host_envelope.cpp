/*
 * Assembles host message text by plain concatenation, so correctness rests on each piece being
 * valid JSON already. Strings go through WorldHostMessage::quote and numbers through bridgeNumber,
 * while a body is inserted as given.
 */
#include "client/world/host_envelope.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "client/core/json_value.h"
#include "client/core/text.h"
#include "client/world/world_bridge.h"
#include "client/world/world_host_message.h"
#include "contract/check.h"

namespace velto {

std::string hostEnvelope(std::string_view key, std::string_view type, std::string_view id,
                         std::string_view body) {
  VELTO_PRE(!type.empty() && text::hasCharacterCount(id, 1, 64), "a typed message with its id");
  VELTO_PRE(body.starts_with('{') && body.ends_with('}'), "a body is one JSON object");
  std::string out;
  // The fixed text takes 31 characters plus the version number; escapes may need more, and the
  // string then grows.
  out.reserve(body.size() + key.size() + type.size() + id.size() + 40);
  out += '{';
  out += WorldHostMessage::quote(key);
  out += ':';
  out += bridgeNumber(static_cast<double>(WorldBridge::protocolVersion));
  out += ",\"type\":";
  out += WorldHostMessage::quote(type);
  out += ",\"id\":";
  out += WorldHostMessage::quote(id);
  out += ",\"body\":";
  out += body;
  out += '}';
  return out;
}

std::string bridgeNumber(double value) {
  if (!VELTO_PRE(std::isfinite(value), "a finite number")) return "0";
  char buffer[32];
  // Below 1e15 the cast to an integer is exact and turns -0.0 into "0". 1e15 itself takes the
  // other path and becomes "1e+15".
  if (std::trunc(value) == value && std::fabs(value) < 1e15) {
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value));
    return std::string(buffer, end);
  }
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

std::string quotedOrNull(const std::optional<std::string>& text) {
  return text ? WorldHostMessage::quote(*text) : "null";
}

bool insertableDocument(const HostDocument& request) {
  if (!text::isValidUTF8(request.document)) return false;
  const auto value = JSONValue::tryParse(request.document);
  // The parsed value serves only as proof and is then discarded.
  return value && (!request.object || value->object() != nullptr);
}

std::string sceneHost(std::string_view platform, std::string_view appVersion,
                      std::string_view locale) {
  // Cut before quoting, so that no escape is split.
  return "{\"platform\":" + WorldHostMessage::quote(platform) +
         ",\"appVersion\":" + WorldHostMessage::quote(text::prefixCharacters(appVersion, 40)) +
         ",\"locale\":" + WorldHostMessage::quote(text::prefixCharacters(locale, 35)) + "}";
}

}  // namespace velto
