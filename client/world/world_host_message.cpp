/*
 * Builds each message to the page as JSON text by joining strings. Loose strings go through
 * quote(), while whole documents are inserted unchanged and so must first pass
 * insertableDocument(). The finished body is wrapped by hostEnvelope() with the bridge key, the
 * message type and the id. Only the two builders that insert documents can return nothing, for a
 * bad document or an oversized message; the rest always return text.
 */
#include "client/world/world_host_message.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/json_value.h"
#include "client/core/json_writer.h"
#include "client/core/text.h"
#include "client/world/host_envelope.h"
#include "client/world/world_bridge.h"
#include "client/world/world_id.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kKey = WorldBridge::key;

template <std::size_t N>
bool oneOf(const std::array<std::string_view, N>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

std::string quoted(std::string_view text) { return WorldHostMessage::quote(text); }

// Counts characters, not bytes, unlike the size limit in bounded().
std::string cutWords(std::string_view words) {
  return std::string(text::prefixCharacters(words, WorldBridge::words));
}

// The message when it is within the bridge's bound.
std::optional<std::string> bounded(std::string message) {
  // Measures the finished message in bytes, envelope included; a message of exactly the limit
  // still passes.
  if (message.size() > static_cast<std::size_t>(WorldBridge::messageBytes)) return std::nullopt;
  return message;
}

}  // namespace

WorldTheme::WorldTheme(bool dark, bool highContrast, bool reducedMotion, double textScale)
    : dark(dark), highContrast(highContrast), reducedMotion(reducedMotion), textScale(textScale) {
  VELTO_PRE(std::isfinite(textScale) && textScale >= 0.5 && textScale <= 4,
            "a text scale in [0.5, 4]");
}

// Rounds only what is sent: 1.256 becomes 126 / 100 = 1.26, while textScale keeps its full value.
double WorldTheme::sentScale() const { return std::round(textScale * 100) / 100; }

WorldInsets::WorldInsets(double top, double right, double bottom, double left, double sheet) {
  // Rounds first, then clamps: 12.6 becomes 13 and -3.2 becomes 0. Values that are not finite must
  // be caught before that, since clamp would hand NaN back and break the postcondition; infinity
  // thus becomes 0, not the maximum.
  const auto normal = [](double value, double max) {
    if (!std::isfinite(value)) return 0.0;
    return std::clamp(std::round(value), 0.0, max);
  };
  this->top = normal(top, maxSide);
  this->right = normal(right, maxSide);
  this->bottom = normal(bottom, maxSide);
  this->left = normal(left, maxSide);
  this->sheet = normal(sheet, maxSheet);
  const auto side = [](double value) { return value >= 0 && value <= maxSide; };
  VELTO_POST(side(this->top) && side(this->right) && side(this->bottom) && side(this->left) &&
                 this->sheet >= 0 && this->sheet <= maxSheet,
             "insets in bounds");
}

WorldSceneState::WorldSceneState(std::string view, std::optional<std::string> selected,
                                 std::string query)
    : view(std::move(view)), query(reading::cut(std::move(query), 500)) {
  // Reads the member, because the parameter of the same name has already been moved from.
  VELTO_PRE(oneOf(views, this->view), "one of World's lenses");
  // An empty or overlong selection is dropped whole, whereas the query is merely cut: a shortened
  // id would no longer name the same thing.
  if (selected && text::hasCharacterCount(*selected, 1, 300)) this->selected = std::move(selected);
}

std::string WorldHostMessage::quote(std::string_view text) {
  std::string out;
  // The 2 covers the surrounding quotes; escapes may still make the string grow beyond this.
  out.reserve(text.size() + 2);
  JSONWriter::appendScriptString(out, text);
  return out;
}

std::optional<std::string> WorldHostMessage::scene(const WorldSceneMessage& message) {
  const std::string_view edition = message.edition;
  const std::string_view text = message.text;
  const std::optional<std::string>& land = message.land;
  const WorldSceneState& state = message.state;
  VELTO_PRE(oneOf(platforms, message.platform), "a host platform the contract names");
  // The scene cannot be drawn without these two, so either one failing gives up the whole message.
  // A bad land only turns into null below.
  if (!insertableDocument({.document = edition}) || !insertableDocument({.document = text})) {
    return std::nullopt;
  }
  // A view of either the caller's land or a literal, so the document is not copied before it is
  // appended to the body.
  const std::string_view landText =
      land && insertableDocument({.document = *land}) ? std::string_view(*land) : "null";
  std::string body;
  // The 256 is room for the keys, the state and the host. It is an estimate to avoid regrowth, not
  // a limit.
  body.reserve(edition.size() + text.size() + landText.size() + 256);
  body += "{\"edition\":";
  body += edition;
  body += ",\"text\":";
  body += text;
  body += ",\"land\":";
  body += landText;
  body += ",\"state\":{\"view\":" + quoted(state.view) +
          ",\"selected\":" + quotedOrNull(state.selected) + ",\"query\":" + quoted(state.query) +
          ",\"context\":null}";
  body += ",\"host\":" + sceneHost(message.platform, message.appVersion, message.locale) + "}";
  // The size is checked last because only the wrapped text is what the page receives.
  return bounded(hostEnvelope(kKey, "scene", message.id, body));
}

std::string WorldHostMessage::unchanged(std::string_view id, std::string_view revision,
                                        std::string_view observedAt, std::string_view expiresAt) {
  VELTO_PRE(WorldID::hex64(revision), "a revision");
  return hostEnvelope(kKey, "scene.unchanged", id,
                      "{\"revision\":" + quoted(revision) + ",\"observedAt\":" +
                          quoted(observedAt) + ",\"expiresAt\":" + quoted(expiresAt) + "}");
}

std::string WorldHostMessage::withheld(std::string_view id, Withheld reason,
                                       std::string_view words) {
  const std::string cut = cutWords(words);
  // Tests the words after the cut, so the rule covers the text that is really sent.
  VELTO_PRE(!cut.empty(), "withheld says why");
  return hostEnvelope(kKey, "scene.withheld", id, withheldBody(reason, cut));
}

std::optional<std::string> WorldHostMessage::focusAnswer(std::string_view id,
                                                         std::string_view requestId,
                                                         std::string_view focus,
                                                         const std::optional<std::string>& about) {
  VELTO_PRE(text::hasCharacterCount(requestId, 1, 64), "the page's request id");
  if (!insertableDocument({.document = focus})) return std::nullopt;
  std::string body = "{\"requestId\":" + quoted(requestId) + ",\"focus\":";
  body += focus;
  body += ",\"text\":";
  // Without an about text the member is null; with "x" it is {"about":"x"}. An empty string counts
  // as present and gives {"about":""}.
  body += about ? "{\"about\":" + quoted(*about) + "}" : "null";
  body += '}';
  return bounded(hostEnvelope(kKey, "focus.answer", id, body));
}

std::string WorldHostMessage::focusError(const WorldFocusError& error) {
  const std::string_view requestId = error.requestId;
  const std::string_view code = error.code;
  // Cut ahead of the preconditions because the third one tests the result.
  const std::string cut = cutWords(error.words);
  VELTO_PRE(oneOf(focusErrors, code), "a focus error the contract names");
  VELTO_PRE(text::hasCharacterCount(requestId, 1, 64), "the page's request id");
  VELTO_PRE(!cut.empty(), "a failure says what happened");
  return hostEnvelope(kKey, "focus.error", error.id,
                      "{\"requestId\":" + quoted(requestId) + ",\"code\":" + quoted(code) +
                          ",\"words\":" + quoted(cut) +
                          ",\"retryable\":" + (error.retryable ? "true" : "false") + "}");
}

std::string WorldHostMessage::select(std::string_view id,
                                     const std::optional<std::string>& subject) {
  // No subject is valid too and is written as null; only a given subject must pass the selection
  // rule.
  VELTO_PRE(!subject || WorldID::selection(*subject), "a selection the page can name");
  return hostEnvelope(kKey, "select", id, "{\"subject\":" + quotedOrNull(subject) + "}");
}

std::string WorldHostMessage::back(std::string_view id) {
  return hostEnvelope(kKey, "back", id, "{}");
}

std::string WorldHostMessage::theme(std::string_view id, const WorldTheme& theme) {
  return hostEnvelope(kKey, "theme", id, themeBody(theme));
}

std::string WorldHostMessage::insets(std::string_view id, const WorldInsets& insets) {
  return hostEnvelope(kKey, "insets", id, insetsBody({.insets = insets}));
}

std::string withheldBody(WorldHostMessage::Withheld reason, std::string_view words) {
  // The reason is sent as its raw value, so signedOut goes out as "signed_out". The words are
  // quoted but not cut here, which leaves the length to the caller.
  return "{\"reason\":" + quoted(rawValue(reason)) + ",\"words\":" + quoted(words) + "}";
}

std::string themeBody(const WorldTheme& theme) {
  // The first piece is made a std::string because two character pointers cannot be joined with +.
  return std::string("{\"scheme\":") + (theme.dark ? "\"dark\"" : "\"light\"") +
         ",\"contrast\":" + (theme.highContrast ? "\"high\"" : "\"standard\"") +
         ",\"reducedMotion\":" + (theme.reducedMotion ? "true" : "false") +
         ",\"textScale\":" + bridgeNumber(theme.sentScale()) + "}";
}

std::string insetsBody(const WorldInsetsBodyRequest& request) {
  const WorldInsets& insets = request.insets;
  std::string body = "{\"top\":" + bridgeNumber(insets.top) +
                     ",\"right\":" + bridgeNumber(insets.right) +
                     ",\"bottom\":" + bridgeNumber(insets.bottom) +
                     ",\"left\":" + bridgeNumber(insets.left);
  // Each member after the first brings its own leading comma, so leaving out the sheet still gives
  // valid JSON ending after "left".
  if (request.sheet) body += ",\"sheet\":" + bridgeNumber(insets.sheet);
  body += '}';
  return body;
}

}  // namespace velto
