#include "client/agents/key_connection.h"

#include <utility>

#include "client/core/site_path.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kWords = 60;
constexpr std::size_t kName = 200;
constexpr std::size_t kLine = 300;
constexpr std::size_t kUse = 80;
constexpr std::size_t kDevice = 200;
constexpr std::size_t kSitePath = 500;

bool isFewWords(std::string_view words) {
  const std::size_t count = text::characterCount(words);
  return count >= 1 && count <= kWords;
}

bool isNonEmptyObject(JSONValueRef json) {
  const auto* object = json.object();
  return object != nullptr && object->size() > 0;
}

}  // namespace

namespace connection_reading {

std::optional<std::string> textOfAtMost(JSONValueRef value, std::size_t max) {
  auto text = JSONValue::readText(value);
  if (!text || text::characterCount(*text) > max) return std::nullopt;
  return text;
}

std::string lineOf(JSONValueRef value) {
  const auto text = JSONValue::readText(value);
  if (!text) return {};
  return std::string(text::prefixCharacters(*text, kLine));
}

}  // namespace connection_reading

ConnectionStatus::ConnectionStatus(std::string words, Tone tone)
    : words(std::move(words)), tone(tone) {
  VELTO_PRE(isFewWords(this->words), "a status is a few words");
}

std::optional<ConnectionStatus> ConnectionStatus::read(JSONValueRef json) {
  if (!isNonEmptyObject(json)) return std::nullopt;
  auto words = connection_reading::textOfAtMost(json["words"], kWords);
  const auto toneText = JSONValue::readText(json["tone"]);
  if (!words || !toneText) return std::nullopt;
  const auto tone = fromRawValue<Tone>(*toneText);
  if (!tone) return std::nullopt;
  return ConnectionStatus(std::move(*words), *tone);
}

ConnectionFix::ConnectionFix(std::string words, std::optional<std::string> path)
    : words(std::move(words)), path(std::move(path)) {
  VELTO_PRE(isFewWords(this->words), "a fix is a few words");
  VELTO_PRE(!this->path || this->path->starts_with('/'), "a path on Velto's site");
}

bool ConnectionFix::isSitePath(std::string_view path) {
  return velto::isSitePath(path) && text::characterCount(path) <= kSitePath;
}

std::optional<ConnectionFix> ConnectionFix::read(JSONValueRef json) {
  if (!isNonEmptyObject(json)) return std::nullopt;
  auto words = connection_reading::textOfAtMost(json["words"], kWords);
  if (!words) return std::nullopt;
  auto path = JSONValue::readText(json["path"]);
  if (path && !isSitePath(*path)) path.reset();
  return ConnectionFix(std::move(*words), std::move(path));
}

KeyConnection::KeyConnection(Group group, std::string name, std::string line,
                             ConnectionStatus status, std::optional<std::string> use,
                             std::optional<ConnectionFix> fix, std::optional<std::string> device)
    : group(group),
      name(std::move(name)),
      line(std::move(line)),
      status(std::move(status)),
      use(std::move(use)),
      fix(std::move(fix)),
      device(std::move(device)) {
  VELTO_PRE(!this->name.empty(), "a row is named");
}

std::optional<KeyConnection> KeyConnection::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  const auto groupText = JSONValue::readText(json["group"]);
  const auto group = groupText ? fromRawValue<Group>(*groupText) : std::nullopt;
  if (!group) return std::nullopt;
  auto name = connection_reading::textOfAtMost(json["name"], kName);
  if (!name) return std::nullopt;
  auto status = ConnectionStatus::read(json["status"]);
  if (!status) return std::nullopt;
  return KeyConnection(*group, std::move(*name), connection_reading::lineOf(json["line"]),
                       std::move(*status), connection_reading::textOfAtMost(json["use"], kUse),
                       ConnectionFix::read(json["fix"]),
                       connection_reading::textOfAtMost(json["device"], kDevice));
}

}  // namespace velto
