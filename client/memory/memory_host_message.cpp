/*
 * Builds the JSON texts the host sends to the memory map page, each one wrapped by hostEnvelope
 * under the same bridge key with a message type, the caller's id and a body. Bodies are put
 * together by hand, so a value goes in either quoted or, for a whole JSON document, raw once
 * insertableDocument has accepted it. Broken arguments fail a precondition, while a map that
 * cannot be sent gives none. No state is kept between calls.
 */
#include "client/memory/memory_host_message.h"

#include <algorithm>

#include "client/core/text.h"
#include "client/memory/memory_map_bridge.h"
#include "client/memory/memory_map_id.h"
#include "client/world/host_envelope.h"
#include "client/world/world_id.h"
#include "contract/check.h"
#include "contract/raw_value.h"

namespace velto {

namespace {

constexpr std::string_view kKey = MemoryMapBridge::key;

// Counts bytes, not characters, and is given the finished envelope, so the key, id and quoting
// count towards the bound too.
bool withinBound(const std::string& message) {
  return message.size() <= static_cast<std::size_t>(MemoryMapBridge::messageBytes);
}

}  // namespace

std::optional<std::string> MemoryHostMessage::scene(const MemorySceneMessage& message) {
  const std::string_view id = message.id;
  const std::string_view map = message.map;
  const std::optional<std::string>& selected = message.selected;
  const std::string_view platform = message.platform;
  VELTO_PRE(std::find(WorldHostMessage::platforms.begin(), WorldHostMessage::platforms.end(),
                      platform) != WorldHostMessage::platforms.end(),
            "a host platform the contract names");
  VELTO_PRE(!selected || MemoryMapID::selection(*selected), "a selection the map draws");
  // The map is spliced in unquoted, so this test must come before the body is built: a text that
  // is not insertable could break the JSON around it.
  if (!insertableDocument({.document = map, .object = true})) return std::nullopt;
  std::string body;
  // The extra 200 bytes are only a guess at the state and host parts; a longer body still grows as
  // needed.
  body.reserve(map.size() + 200);
  body += "{\"map\":";
  body += map;
  body += ",\"state\":{\"selected\":" + quotedOrNull(selected) + "}";
  body += ",\"host\":" + sceneHost(platform, message.appVersion, message.locale) + "}";
  std::string text = hostEnvelope(kKey, "scene", id, body);
  if (!withinBound(text)) return std::nullopt;
  return text;
}

std::string MemoryHostMessage::decisions(std::string_view id, std::string_view scope,
                                         std::string_view revision,
                                         const std::optional<std::string>& details) {
  VELTO_PRE(MemoryMapID::decisionScope(scope) && WorldID::hex64(revision),
            "a scope at a map revision");
  // Details that are absent or not insertable go out as null, so the body ends `"details":null}`
  // and the request is still answered.
  const std::string_view inserted =
      details && insertableDocument({.document = *details}) ? std::string_view(*details) : "null";
  std::string body = "{\"request\":{\"decisionScope\":" + WorldHostMessage::quote(scope) +
                     ",\"revision\":" + WorldHostMessage::quote(revision) + "},\"details\":";
  body += inserted;
  body += '}';
  std::string message = hostEnvelope(kKey, "decisions", id, body);
  VELTO_POST(withinBound(message), "details within the bridge bound");
  return message;
}

std::string MemoryHostMessage::withheld(std::string_view id, WorldHostMessage::Withheld reason,
                                        std::string_view words) {
  // Cut before the check, so overlong words are shortened rather than refused, and only empty ones
  // fail.
  const std::string_view cut = text::prefixCharacters(words, MemoryMapBridge::words);
  VELTO_PRE(!cut.empty(), "withheld says why");
  return hostEnvelope(kKey, "scene.withheld", id, withheldBody(reason, cut));
}

std::string MemoryHostMessage::select(std::string_view id,
                                      const std::optional<std::string>& subject) {
  // No subject is allowed and skips the selection test.
  VELTO_PRE(!subject || MemoryMapID::selection(*subject), "a selection the page can name");
  return hostEnvelope(kKey, "select", id, "{\"subject\":" + quotedOrNull(subject) + "}");
}

std::string MemoryHostMessage::back(std::string_view id) {
  return hostEnvelope(kKey, "back", id, "{}");
}

std::string MemoryHostMessage::theme(std::string_view id, const WorldTheme& theme) {
  return hostEnvelope(kKey, "theme", id, themeBody(theme));
}

std::string MemoryHostMessage::insets(std::string_view id, const WorldInsets& insets) {
  return hostEnvelope(kKey, "insets", id, insetsBody({.insets = insets}));
}

}  // namespace velto
