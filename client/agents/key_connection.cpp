/*
 * Reads one row of the keys listing, together with its status and its optional fix. Each read
 * checks the required members first and calls the constructor only once they hold, so the
 * constructors' preconditions guard callers that build values directly. KeyConnection::read relies
 * on the two smaller readers: a status that does not read loses the whole row, a fix that does not
 * read only leaves the row without one.
 */
#include "client/agents/key_connection.h"

#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kWords = 60;
constexpr std::size_t kName = 200;
constexpr std::size_t kLine = 300;
constexpr std::size_t kUse = 80;
constexpr std::size_t kDevice = 200;
constexpr std::size_t kSitePath = 500;

bool isFewWords(std::string_view words) { return reading::hasCharacters(words, 1, kWords); }

}  // namespace

ConnectionStatus::ConnectionStatus(std::string words, Tone tone)
    : words(std::move(words)), tone(tone) {
  // "this->" matters: the parameter of the same name has been moved from, so the check must look
  // at the member.
  VELTO_PRE(isFewWords(this->words), "a status is a few words");
}

std::optional<ConnectionStatus> ConnectionStatus::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto words = reading::displayText(json["words"], kWords);
  const auto toneText = JSONValue::readText(json["tone"]);
  if (!words || !toneText) return std::nullopt;
  // An unknown tone refuses the status instead of falling back to muted, the member's default.
  const auto tone = fromRawValue<Tone>(*toneText);
  if (!tone) return std::nullopt;
  return ConnectionStatus(std::move(*words), *tone);
}

ConnectionFix::ConnectionFix(std::string words, std::optional<std::string> path)
    : words(std::move(words)), path(std::move(path)) {
  VELTO_PRE(isFewWords(this->words), "a fix is a few words");
  VELTO_PRE(!this->path || this->path->starts_with('/'), "a path on Velto's site");
}

std::optional<ConnectionFix> ConnectionFix::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto words = reading::displayText(json["words"], kWords);
  if (!words) return std::nullopt;
  // A path that is refused costs only the path; the fix keeps its words.
  return ConnectionFix(std::move(*words),
                       agents_internal::trimmedSitePath(json["path"], kSitePath));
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
  // A missing group and an unknown group word both end as none, so the single test below covers
  // them.
  const auto group = groupText ? fromRawValue<Group>(*groupText) : std::nullopt;
  if (!group) return std::nullopt;
  auto name = reading::displayText(json["name"], kName);
  if (!name) return std::nullopt;
  auto status = ConnectionStatus::read(json["status"]);
  if (!status) return std::nullopt;
  // Length is treated differently by member: a line over 300 characters is shortened, while a use
  // over 80 or a device over 200 is dropped whole. None of these loses the row, unlike a name over
  // 200.
  return KeyConnection(
      *group, std::move(*name), reading::cutDisplayText(json["line"], kLine).value_or(""),
      std::move(*status), reading::displayText(json["use"], kUse), ConnectionFix::read(json["fix"]),
      reading::displayText(json["device"], kDevice));
}

}  // namespace velto
