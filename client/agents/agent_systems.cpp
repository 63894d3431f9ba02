// Reading outside agent systems from Core's answers, and the helpers their paths need.
#include "client/agents/agent_systems.h"

#include <algorithm>
#include <ostream>
#include <unordered_set>
#include <utility>

#include "client/agents/agent_system_words.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

// Turns JSON answers into plain records, treating every field as possibly absent or unusable.
// AgentSystemsRead::read drives it: it reads keys with their agents, then setups and looks, drops
// repeated ids, and derives the three level names last because they can come from the agents. Each
// reader returns nothing when a required field is unusable and otherwise fills in a fallback, so
// one bad element costs only itself. Connect codes, approvals and choices are handled apart from
// that read. No mutable state is shared; the only statics are two constant values built on first
// use.
constexpr std::int64_t kMaxKeys = 100;
constexpr std::int64_t kMaxSetups = 100;
constexpr std::int64_t kMaxLooks = 20;
constexpr std::int64_t kMaxAgents = 32;
constexpr std::int64_t kMaxChannels = 32;
constexpr std::int64_t kMaxSteps = 10;
constexpr std::size_t kToken = 200;

std::optional<std::string> textOf(JSONValueRef value, std::size_t max) { return reading::trimmedText(value, max); }
// Ids, handles, paths and codes go through this, while words meant for display go through textOf.
std::optional<std::string> token(JSONValueRef value, std::size_t max = kToken) { return reading::word(value, max); }

// Compares ranges directly instead of calling std::isalnum, so the locale has no say and a
// negative char, such as a byte of a UTF-8 letter, is simply refused.
bool isASCIIAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Whether `text` is 1 to 64 ASCII letters, digits, "-" and the characters of `more`.
bool isShortASCIIWord(std::string_view text, std::string_view more) {
  // The empty check has to be explicit, because std::all_of is true for an empty range. The size
  // is in bytes, which equals characters here since only ASCII passes: 64 letters pass, 65 do not.
  return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [&](char c) {
           return isASCIIAlnum(c) || c == '-' || more.find(c) != std::string_view::npos;
         });
}

// The marks that change the direction text is shown in (U+061C, U+200E, U+200F, U+202A to
// U+202E, U+2066 to U+2069): they can make a command read other than it runs.
bool isBidiFormat(char32_t scalar) {
  return scalar == 0x061C || scalar == 0x200E || scalar == 0x200F || (scalar >= 0x202A && scalar <= 0x202E) ||
         (scalar >= 0x2066 && scalar <= 0x2069);
}

// Whether `text` can be shown to paste or run: no control character but line feed and tab,
// and no direction mark.
bool isPastable(std::string_view text) {
  // Walks whole scalars rather than bytes, since the direction marks take several bytes in UTF-8.
  for (char32_t scalar : text::Scalars(text)) {
    // Line feed and tab are let through first because they are control characters themselves and
    // the next test would refuse them.
    if (scalar == U'\n' || scalar == U'\t') continue;
    if (text::isControl(scalar) || isBidiFormat(scalar)) return false;
  }
  return true;
}

// Removes later records whose key was already seen and keeps the order of the rest: keys a, b, a
// leave the first a and b. The set is captured by reference, so copies of the predicate made by
// the algorithm share it.
template <typename Record, typename Key>
void keepFirstOf(std::vector<Record>& records, Key&& key) {
  std::unordered_set<std::string> seen;
  std::erase_if(records, [&](const Record& record) { return !seen.insert(key(record)).second; });
}

std::vector<std::string> channelsOf(JSONValueRef value) {
  std::vector<std::string> channels;
  std::unordered_set<std::string> seen;
  for (const JSONValue& element : JSONValue::readItems(value, kMaxChannels)) {
    auto channel = token(element, 40);
    // The channel is copied into the set before it is moved into the list; only the first of equal
    // names is added.
    if (channel && seen.insert(*channel).second) channels.push_back(std::move(*channel));
  }
  return channels;
}

// Maps a field to a fixed vocabulary, so callers can compare the result without meeting an unknown
// word. The match is exact: with "found", "on" and "off" allowed, "On" gives `otherwise`, as does
// a value that is not a string.
std::string oneOf(JSONValueRef value, std::initializer_list<std::string_view> words, std::string_view otherwise) {
  if (const auto raw = value.string()) {
    for (std::string_view word : words) {
      if (*raw == word) return std::string(word);
    }
  }
  return std::string(otherwise);
}

}  // namespace

std::string_view rawValue(AgentSystemLevel level) {
  switch (level) {
    case AgentSystemLevel::space: return "space";
    case AgentSystemLevel::local: return "local";
    case AgentSystemLevel::full: return "full";
  }
  // Reached only by a value outside the enum; it then reads as the level of least reach. With no
  // default label, compilers can warn when a new level lacks a case.
  return "space";
}

std::optional<AgentSystemLevel> agentSystemLevel(std::string_view raw) {
  // Searches through rawValue, so the two directions cannot drift apart when a level's word
  // changes.
  for (AgentSystemLevel level : kAgentSystemLevels) {
    if (rawValue(level) == raw) return level;
  }
  return std::nullopt;
}

std::string_view fallback(AgentSystemLevel level) {
  switch (level) {
    case AgentSystemLevel::space: return "Here";
    case AgentSystemLevel::local: return "Folders";
    case AgentSystemLevel::full: return "Full computer";
  }
  return "Here";
}

// Order matters here: label is read before shownName, level before levelWords and fullUntil, and
// reachesVelto before reachNote and connectPath, as each later field depends on the earlier one.
std::optional<SystemAgent> SystemAgent::read(JSONValueRef json, std::string_view keyID) {
  auto name = textOf(json["name"], 64);
  if (!name) return std::nullopt;
  SystemAgent agent;
  agent.name = std::move(*name);
  agent.agentID = token(json["agentId"]);
  agent.label = textOf(json["label"], 80);
  // With no "shownName", a label "Ops" on an agent named "main" shows "Ops"; with neither, it
  // shows "main".
  agent.shownName = textOf(json["shownName"], 80).value_or(agent.label.value_or(agent.name));
  agent.joined = reading::flag(json["joined"]);
  agent.paused = reading::flag(json["paused"]);
  // An unknown level becomes space, so a word this client does not know never widens the reach
  // shown. A missing one leaves the default, also space.
  if (const auto raw = json["level"].string()) agent.level = agentSystemLevel(*raw).value_or(AgentSystemLevel::space);
  agent.levelWords = textOf(json["levelWords"], 60).value_or(std::string(fallback(agent.level)));
  agent.channels = channelsOf(json["channels"]);
  agent.warnings = JSONValue::readStrings(json["warnings"], 10, 500);
  if (agent.level == AgentSystemLevel::full) agent.fullUntil = textOf(json["fullUntil"], 40);
  agent.levelNote = textOf(json["levelNote"], 500);
  agent.fullWarning = textOf(json["fullWarning"], 1000);
  agent.reachesVelto = reading::flag(json["reachesVelto"]);
  if (!agent.reachesVelto) agent.reachNote = textOf(json["reachNote"], 500);
  const auto path = token(json["connectPath"]);
  // The answer's path is accepted only when it equals the one built here. Both isSegment checks
  // must come first, since connectPath reports a broken precondition otherwise. For key "k1" and
  // agent "main" the match is "/agents/systems/k1/agents/main/velto". A name with a space is still
  // a usable agent but gets no path. The longest possible path, 16 + 64 + 8 + 64 + 6 = 158
  // characters, fits the 200 that token allows.
  if (path && agent.reachesVelto && AgentSystemWords::isSegment(keyID) && AgentSystemWords::isSegment(agent.name) &&
      *path == AgentSystemWords::connectPath(keyID, agent.name)) {
    agent.connectPath = *path;
  }
  return agent;
}

std::optional<SystemKey> SystemKey::read(JSONValueRef json) {
  auto keyID = token(json["keyId"], 40);
  if (!keyID) return std::nullopt;
  auto name = textOf(json["name"], 200);
  if (!name) return std::nullopt;
  SystemKey key;
  key.keyID = std::move(*keyID);
  key.handle = token(json["handle"]);
  key.name = std::move(*name);
  // Set before systemName, whose fallback is chosen from it.
  key.system = token(json["system"]).value_or("hermes");
  // The name that goes with the system, so a key of one system is never shown as another.
  key.systemName = textOf(json["systemName"], 60).value_or(AgentSystemWords::name(key.system));
  // A missing mode compares unequal, so anything but exactly "local" is treated as a system on a
  // server.
  key.local = json["mode"].string() == std::optional<std::string_view>("local");
  key.machine = textOf(json["machine"], 200);
  key.deviceID = reading::uuid(json["deviceId"]);
  key.host = textOf(json["host"], 300);
  // Needs local, machine and host already read. A local key without "where" shows its machine or
  // "a computer"; any other shows its host or "a server".
  key.place = textOf(json["where"], 300).value_or(key.local ? key.machine.value_or("a computer")
                                                          : key.host.value_or("a server"));
  key.state = oneOf(json["state"], {"found", "on", "off"}, "off");
  key.version = textOf(json["version"], 40);
  // Counts as fine unless the answer says otherwise, so a missing field does not mark the system
  // as too old.
  key.versionOK = reading::flag(json["versionOk"], true);
  key.health = oneOf(json["health"], {"ok", "unreachable", "refused", "too_old", "unchecked"}, "unchecked");
  key.warnings = JSONValue::readStrings(json["warnings"], 20, 500);
  for (const JSONValue& element : JSONValue::readItems(json["agents"], kMaxAgents)) {
    // An unusable agent is skipped without losing the key. The key's id is passed down because the
    // agent's connect path is checked against it.
    if (auto agent = SystemAgent::read(element, key.keyID)) key.agents.push_back(std::move(*agent));
  }
  // Names must be unique within a key because SystemAgent::id returns the name.
  keepFirstOf(key.agents, [](const SystemAgent& agent) { return agent.name; });
  key.setAside = reading::flag(json["setAside"]);
  return key;
}

std::string_view rawValue(SystemSetupKind kind) {
  switch (kind) {
    case SystemSetupKind::gateway: return "gateway";
    case SystemSetupKind::remote: return "remote";
    case SystemSetupKind::settings: return "settings";
  }
  return "gateway";
}

std::string_view fallback(SystemSetupKind kind) {
  switch (kind) {
    case SystemSetupKind::gateway: return "Its gateway isn't set up yet";
    case SystemSetupKind::remote: return "It uses a gateway somewhere else";
    case SystemSetupKind::settings: return "Velto can't read its settings";
  }
  return "Its gateway isn't set up yet";
}

std::optional<SystemSetup> SystemSetup::read(JSONValueRef json) {
  auto keyID = token(json["keyId"], 40);
  if (!keyID) return std::nullopt;
  const auto system = json["system"].string();
  // Stricter than SystemKey::read, which assumes "hermes": here a missing or unknown system drops
  // the setup.
  if (!system || (*system != "hermes" && *system != "openclaw")) return std::nullopt;
  const auto raw = json["setup"].string();
  std::optional<SystemSetupKind> kind;
  for (SystemSetupKind each : {SystemSetupKind::gateway, SystemSetupKind::remote, SystemSetupKind::settings}) {
    // No break is needed, as the raw words differ and at most one can match. Without a match the
    // setup is dropped rather than given a default kind.
    if (raw && *raw == rawValue(each)) kind = each;
  }
  if (!kind) return std::nullopt;
  SystemSetup setup;
  setup.keyID = std::move(*keyID);
  setup.system = std::string(*system);
  setup.systemName = textOf(json["systemName"], 60).value_or(AgentSystemWords::name(setup.system));
  setup.deviceID = reading::uuid(json["deviceId"]);
  setup.place = textOf(json["where"], 300).value_or(textOf(json["machine"], 200).value_or("a computer"));
  setup.version = textOf(json["version"], 40);
  setup.kind = *kind;
  setup.words = textOf(json["setupWords"], 200).value_or(std::string(fallback(*kind)));
  return setup;
}

// An unknown word gives none instead of failed, which leaves the choice of default to the caller;
// AgentSystemsRead::read picks failed.
std::optional<SystemLook::Outcome> SystemLook::outcomeNamed(std::string_view raw) {
  if (raw == "looked") return Outcome::looked;
  if (raw == "offline") return Outcome::offline;
  if (raw == "busy") return Outcome::busy;
  if (raw == "failed") return Outcome::failed;
  if (raw == "update_required") return Outcome::updateRequired;
  return std::nullopt;
}

std::string SystemApproval::command() const {
  // The id is joined to the command unquoted. This relies on read letting through only letters,
  // digits and "-", so a wider id rule there would need quoting here.
  return request ? "openclaw devices approve " + *request : std::string("openclaw devices list");
}

std::optional<SystemApproval> SystemApproval::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  SystemApproval approval;
  // The word check comes first, since front() needs non-empty text. "ab-12" is kept and "-a" is
  // not. A refused id does not reject the approval: request stays empty and command() falls back
  // to listing the requests.
  if (const auto request = json["request"].string();
      request && isShortASCIIWord(*request, "") && isASCIIAlnum(request->front())) {
    approval.request = std::string(*request);
  }
  approval.words = textOf(json["words"], 600).value_or(std::string(fallbackWords));
  return approval;
}

SystemAgentChoice::SystemAgentChoice(std::string name, bool joined, AgentSystemLevel level,
                                     std::optional<bool> paused, std::optional<std::string> until)
    : name(std::move(name)),
      joined(joined),
      level(rawValue(level)),
      paused(paused),
      until(std::move(until)) {
  // Uses this->name because the parameter of the same name has been moved from. The length is
  // counted in characters, not bytes, matching the limit SystemAgent::read puts on names.
  VELTO_PRE(!this->name.empty() && text::characterCount(this->name) <= 64, "an agent by its name");
  // Runs once every member is set, because untilFits reads both level and until. "week" at full
  // fits; "week" at local is reported.
  VELTO_PRE(untilFits(), "how long, only for Full computer");
}

bool SystemAgentChoice::untilFits() const {
  if (!until) return true;
  return level == rawValue(AgentSystemLevel::full) && AgentSystemWords::fullUntil().contains(*until);
}

JSONValue SystemAgentChoice::encoded() const {
  JSONValue::Object choice{{"name", name}, {"joined", joined}, {"level", level}};
  // An unset paused or until is left out altogether, so no choice stays distinct from an explicit
  // false.
  if (paused) choice.insertOrAssign("paused", *paused);
  if (until) choice.insertOrAssign("until", *until);
  return choice;
}

std::string SystemConnectCode::until() const {
  // The time starts at index 11, after the "T", so text ending in "T14:05:00Z" gives "14:05". The
  // guard keeps substr from throwing on short text in a record that was not made by read. The time
  // is shown as written, with no time zone conversion.
  if (expiresAt.size() <= 11) return {};
  return expiresAt.substr(11, 5);
}

std::string SystemConnectCode::description() const {
  // Gives only the number of steps because a step's text holds the code; the stream operator goes
  // through here too, so logging a record does not print it.
  return "SystemConnectCode(" + std::to_string(steps.size()) + " steps)";
}

std::ostream& operator<<(std::ostream& out, const SystemConnectCode& code) { return out << code.description(); }

std::optional<SystemConnectCode> SystemConnectCode::read(JSONValueRef json, const std::string& shownName) {
  // The code is held only in this local, to find the step that carries it; the result has no field
  // for it.
  const auto code = token(json["code"]);
  if (!code) return std::nullopt;
  auto expiresAt = textOf(json["expiresAt"], 40);
  const auto isTimeStart = [](std::string_view time) {
    // Each "d" stands for a digit and every other character must match itself. These 16 characters
    // are exactly what until() needs; whatever follows, such as seconds or a zone, is not checked.
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd";
    if (time.size() < shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
      const bool digit = time[i] >= '0' && time[i] <= '9';
      if (shape[i] == 'd' ? !digit : time[i] != shape[i]) return false;
    }
    return true;
  };
  if (!expiresAt || !isTimeStart(*expiresAt)) return std::nullopt;
  if (!json["steps"].array()) return std::nullopt;
  SystemConnectCode result;
  for (const JSONValue& element : JSONValue::readItems(json["steps"], kMaxSteps)) {
    auto title = textOf(element["title"], 400);
    auto body = textOf(element["text"], 4000);
    if (!title || !body || !isPastable(*title) || !isPastable(*body)) continue;
    // Numbered by the steps kept so far, so indexes have no gaps: if the second of three is
    // dropped, the third gets index 1.
    const auto index = static_cast<std::int64_t>(result.steps.size());
    result.steps.push_back(SystemConnectStep{index, std::move(*title), std::move(*body)});
  }
  // Counted after unusable steps are dropped. If the step with the code was among those, the count
  // is 0 and the whole answer is refused, so no one is given instructions that lack the code.
  const auto holding = std::count_if(result.steps.begin(), result.steps.end(), [&](const SystemConnectStep& step) {
    return step.text.find(*code) != std::string::npos;
  });
  if (holding != 1) return std::nullopt;
  result.shownName = textOf(json["agent"]["shownName"], 80).value_or(shownName);
  result.expiresAt = std::move(*expiresAt);
  return result;
}

SystemLevelInfo::SystemLevelInfo(AgentSystemLevel level, std::string words, std::optional<std::string> help)
    : level(level), words(std::move(words)), help(std::move(help)) {
  // Checks the member, since the parameter has been moved from and may be empty by now.
  VELTO_PRE(!this->words.empty(), "a level has a name");
}

AgentSystemsRead::AgentSystemsRead(std::vector<SystemKey> keys, std::vector<SystemSetup> setups,
                                   std::vector<SystemLevelInfo> levels, std::vector<SystemLook> looked)
    : keys(std::move(keys)), setups(std::move(setups)), levels(std::move(levels)), looked(std::move(looked)) {
  // A set keeps one of each id, so it is smaller than the list as soon as an id repeats.
  // AgentSystemsRead::read meets this by calling keepFirstOf beforehand.
  const auto distinct = [](const auto& records) {
    std::unordered_set<std::string> ids;
    for (const auto& record : records) ids.insert(record.keyID);
    return ids.size() == records.size();
  };
  VELTO_PRE(distinct(this->keys), "each key once");
  VELTO_PRE(distinct(this->setups), "each setup once");
  // The size is compared first because std::equal takes its length from the first range alone and
  // would read past a shorter levels list.
  const bool inOrder = this->levels.size() == kAgentSystemLevels.size() &&
                       std::equal(kAgentSystemLevels.begin(), kAgentSystemLevels.end(), this->levels.begin(),
                                  [](AgentSystemLevel level, const SystemLevelInfo& info) { return info.level == level; });
  VELTO_PRE(inOrder, "each level once, in order");
}

const AgentSystemsRead& AgentSystemsRead::empty() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid. With no JSON and no keys, levelsOf gives each level its own words.
  static const AgentSystemsRead read({}, {}, levelsOf(std::nullopt, {}), {});
  return read;
}

std::vector<SystemLevelInfo> AgentSystemsRead::levelsOf(JSONValueRef json, const std::vector<SystemKey>& keys) {
  std::vector<SystemLevelInfo> levels;
  for (AgentSystemLevel level : kAgentSystemLevels) {
    std::optional<std::string> help = json.object() ? textOf(json[rawValue(level)], 600) : std::nullopt;
    std::optional<std::string> words;
    if (help) {
      // A help text such as "Folders: the ones you pick" yields the name "Folders", while help
      // keeps the whole sentence. Only the first colon followed by a space splits, so "12:30" does
      // not.
      if (const std::size_t colon = help->find(": "); colon != std::string::npos) {
        const std::string_view before =
            text::trimmedWhere(std::string_view(*help).substr(0, colon), [](char32_t s) {
              return text::isWhiteSpace(s) && !text::isNewline(s);
            });
        // `before` is a view into help, so it is copied into words here, ahead of the move of help
        // at the end of the loop.
        if (reading::hasCharacters(before, 1, 60)) words = std::string(before);
      }
    }
    for (const SystemKey& key : keys) {
      // The inner break leaves only the agents' loop; this test ends the search over keys, and
      // skips it when the help text already gave a name.
      if (words) break;
      for (const SystemAgent& agent : key.agents) {
        if (agent.level == level) {
          words = agent.levelWords;
          break;
        }
      }
    }
    std::string name = words.value_or(std::string(fallback(level)));
    VELTO_PRE(!name.empty(), "a level has a name");
    levels.emplace_back(level, std::move(name), std::move(help));
  }
  VELTO_POST(levels.size() == kAgentSystemLevels.size(), "each level once, in order");
  return levels;
}

std::optional<AgentSystemsRead> AgentSystemsRead::read(JSONValueRef json) {
  // Only a missing or unusable "keys" fails the read, which keeps a broken answer apart from a
  // person who has no systems.
  if (!json["keys"].array()) return std::nullopt;
  std::vector<SystemKey> keys = reading::records(json["keys"], kMaxKeys, [](const JSONValue& element) {
    return SystemKey::read(element);
  });
  keepFirstOf(keys, [](const SystemKey& key) { return key.keyID; });
  std::vector<SystemSetup> setups = reading::records(json["needsSetup"], kMaxSetups, [](const JSONValue& element) {
    return SystemSetup::read(element);
  });
  keepFirstOf(setups, [](const SystemSetup& setup) { return setup.keyID; });
  std::vector<SystemLook> looked;
  for (const JSONValue& element : JSONValue::readItems(json["looked"], kMaxLooks)) {
    // Starts as failed, so a look with a missing or unknown outcome is still listed. Looks carry
    // no id and are not checked for repeats.
    SystemLook look{textOf(element["name"], 200).value_or("A computer"), SystemLook::Outcome::failed};
    if (const auto raw = element["outcome"].string()) {
      look.outcome = SystemLook::outcomeNamed(*raw).value_or(SystemLook::Outcome::failed);
    }
    looked.push_back(std::move(look));
  }
  // Must be its own statement before the return: there keys is moved from, and the order in which
  // arguments are evaluated is not fixed.
  std::vector<SystemLevelInfo> levels = levelsOf(json["levelWords"], keys);
  return AgentSystemsRead(std::move(keys), std::move(setups), std::move(levels), std::move(looked));
}

SystemLevelInfo AgentSystemsRead::of(AgentSystemLevel level) const {
  const auto found = std::find_if(levels.begin(), levels.end(), [&](const SystemLevelInfo& info) { return info.level == level; });
  // The constructor reports a broken levels list but keeps it, so a level can be absent; the
  // fallback still gives the caller usable words.
  SystemLevelInfo info = found != levels.end() ? *found : SystemLevelInfo(level, std::string(fallback(level)), std::nullopt);
  VELTO_POST(info.level == level, "the level asked for");
  return info;
}

std::string AgentSystemWords::name(std::string_view system) {
  // Any text but exactly "openclaw" gets the other name, in step with SystemKey::read, which
  // assumes "hermes" when no system is given.
  return system == "openclaw" ? "OpenClaw" : "Hermes";
}

// Allows "_" on top of the basic set. "/", "." and "%" are all refused, so a segment can go into a
// path without escaping and cannot add a level to it.
bool AgentSystemWords::isSegment(std::string_view text) { return isShortASCIIWord(text, "_"); }

std::string AgentSystemWords::connectPath(std::string_view keyID, std::string_view agent) {
  VELTO_PRE(isSegment(keyID) && isSegment(agent), "a key and an agent a path holds");
  return "/agents/systems/" + std::string(keyID) + "/agents/" + std::string(agent) + "/velto";
}

const std::set<std::string, std::less<>>& AgentSystemWords::fullUntil() {
  // These are the values untilFits accepts and encoded() sends unchanged, so a new duration has to
  // be added here before a choice can carry it.
  static const std::set<std::string, std::less<>> durations{"week", "off"};
  return durations;
}

}  // namespace velto
