/*
 * Builds each message to the page by joining JSON text: a builder writes the body, and
 * hostEnvelope puts the key, the message type and the id around it. Strings inside a body are
 * quoted first, except the activity, which is already JSON and goes in raw after a check. A scene
 * can come back as none, so its caller has to handle that; the other builders return a text.
 */
#include "client/world/working_host_message.h"

#include <algorithm>

#include "client/core/text.h"
#include "client/world/host_envelope.h"
#include "client/world/working_activity_api.h"
#include "client/world/working_id.h"
#include "client/world/world_id.h"
#include "contract/check.h"
#include "contract/raw_value.h"

namespace velto {

namespace {

constexpr std::string_view kKey = WorkingViewsBridge::key;

// None passes, but a present empty string fails, since WorkingID::zoom needs one of its prefixes.
bool zoomOrNone(const std::optional<std::string>& level) {
  return !level || WorkingID::zoom(*level);
}

bool itemOrNone(const std::optional<std::string>& item) {
  return !item || WorkingID::item(*item);
}

}  // namespace

std::optional<std::string> WorkingHostMessage::scene(const WorkingSceneMessage& message) {
  const std::string_view id = message.id;
  const std::string_view activity = message.activity;
  const WorkingView view = message.view;
  const std::string_view span = message.span;
  const std::optional<std::string>& space = message.space;
  const std::optional<std::string>& selected = message.selected;
  const std::optional<std::string>& zoom = message.zoom;
  const std::string_view platform = message.platform;
  const auto& platforms = WorldHostMessage::platforms;
  const auto& spans = WorkingActivityAPI::spans;
  VELTO_PRE(zoomOrNone(zoom), "a drill-down level of the views");
  VELTO_PRE(std::find(platforms.begin(), platforms.end(), platform) != platforms.end(),
            "a host platform the contract names");
  VELTO_PRE(view != WorkingView::list && std::find(spans.begin(), spans.end(), span) != spans.end(),
            "a drawn view and a span");
  VELTO_PRE((!space || WorldID::ulid(*space)) && itemOrNone(selected),
            "a space and an item by their ids");
  // The activity goes in without quoting, so this check must come first: a text with an extra "}"
  // would close the body early and change the structure of the message.
  if (!insertableDocument({.document = activity, .object = true})) return std::nullopt;
  std::string body;
  // The 300 bytes are an allowance for the state and the host; the string still grows if they need
  // more.
  body.reserve(activity.size() + 300);
  body += "{\"activity\":";
  body += activity;
  // The "}" that ends this step closes the state only. The one after the host closes the body, so
  // a member added between them must start with a comma.
  body += ",\"state\":{\"view\":" + WorldHostMessage::quote(rawValue(view)) +
          ",\"span\":" + WorldHostMessage::quote(span) + ",\"space\":" + quotedOrNull(space) +
          ",\"selected\":" + quotedOrNull(selected) + ",\"zoom\":" + quotedOrNull(zoom) + "}";
  body += ",\"host\":" + sceneHost(platform, message.appVersion, message.locale) + "}";
  std::string text = hostEnvelope(kKey, "scene", id, body);
  // Measured on the finished text, because the state, the host and the envelope add to the
  // activity. An activity of 4,000,000 bytes leaves 1,000,000 for them.
  if (text.size() > static_cast<std::size_t>(WorkingViewsBridge::hostMessageBytes)) {
    return std::nullopt;
  }
  return text;
}

std::string WorkingHostMessage::withheld(std::string_view id, WorldHostMessage::Withheld reason,
                                         std::string_view words) {
  // Long words are shortened, not refused: 2,500 characters become 2,000. The check then looks at
  // what is left, so it fails for empty words.
  const std::string_view cut = text::prefixCharacters(words, WorkingViewsBridge::words);
  VELTO_PRE(!cut.empty(), "withheld says why");
  return hostEnvelope(kKey, "scene.withheld", id, withheldBody(reason, cut));
}

std::string WorkingHostMessage::zoom(std::string_view id, const std::optional<std::string>& level) {
  VELTO_PRE(zoomOrNone(level), "a drill-down level of the views");
  return hostEnvelope(kKey, "zoom", id, "{\"level\":" + quotedOrNull(level) + "}");
}

std::string WorkingHostMessage::select(std::string_view id,
                                       const std::optional<std::string>& item) {
  VELTO_PRE(itemOrNone(item), "an item the page can name");
  return hostEnvelope(kKey, "select", id, "{\"item\":" + quotedOrNull(item) + "}");
}

std::string WorkingHostMessage::theme(std::string_view id, const WorldTheme& theme) {
  return hostEnvelope(kKey, "theme", id, themeBody(theme));
}

std::string WorkingHostMessage::insets(std::string_view id, const WorldInsets& insets) {
  return hostEnvelope(kKey, "insets", id, insetsBody({.insets = insets, .sheet = false}));
}

std::string WorkingHostMessage::toast(std::string_view id, std::string_view words) {
  // A toast has its own limit, below the 2,000 of a withheld message. It counts characters before
  // quoting, so escapes can make the written text longer.
  const std::string_view cut = text::prefixCharacters(words, 400);
  VELTO_PRE(!cut.empty(), "words to show");
  return hostEnvelope(kKey, "toast", id, "{\"words\":" + WorldHostMessage::quote(cut) + "}");
}

}  // namespace velto
