/*
 * Decodes one computer's record from JSON and answers questions about it from the decoded fields.
 * Decoding checks the plain fields, lists, browser and work settings at once, but keeps runs,
 * presence and the assistant report as raw JSON. Those three are parsed anew on each call of their
 * accessor, so callers that need a result repeatedly should hold on to it.
 */
#include "client/agents/machine.h"

#include <algorithm>

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reader.h"
#include "client/core/answer_reading.h"

namespace velto {

bool Machine::isOnline() const {
  // A present false also decides: online false with claimedWithin90s true gives offline. A missing
  // state compares unequal to the text, so a computer with none of the three is offline.
  if (online) return *online;
  if (claimedWithin90s) return *claimedWithin90s;
  return state == "online";
}

std::string Machine::title() const {
  return agents_internal::firstFilled({&name}).value_or(std::string(untitled));
}

std::optional<MachinePresence> Machine::presence() const {
  if (!presenceValue) return std::nullopt;
  return MachinePresence::read(*presenceValue);
}

std::optional<MachineAssistant> Machine::assistant() const {
  if (!assistantValue) return std::nullopt;
  return MachineAssistant::read(*assistantValue);
}

std::vector<AgentRun> Machine::liveRuns() const {
  if (!runs) return {};
  return AgentRun::readAll(reading::items(*runs));
}

bool Machine::reportsAbsent(std::string_view tool) const {
  if (!clis) return false;
  const auto entry = std::find_if(clis->begin(), clis->end(),
                                  [&](const CLI& cli) { return cli.name == tool; });
  // A missing present is not equal to false, so an unknown tool state is not reported as absent.
  // Only the first match counts: an entry without present hides a later one of the same name that
  // says false.
  return entry != clis->end() && entry->present == false;
}

namespace {

constexpr auto kListed = static_cast<std::size_t>(reading::kListBound);

}  // namespace

Machine::Browser StoredCoding<Machine::Browser>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  Machine::Browser browser;
  browser.route = in.optional<std::string>("route");
  browser.extensionHostReachable = in.optional<bool>("extensionHostReachable");
  browser.sites = in.optionalList<Machine::Browser::Site>("sites", kListed);
  return browser;
}

Machine StoredCoding<Machine>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  Machine machine;
  machine.deviceId = in.required<std::string>("deviceId");
  machine.name = in.optional<std::string>("name");
  machine.version = in.optional<std::string>("version");
  machine.online = in.optional<bool>("online");
  // Taken as raw JSON so that its shape is judged in liveRuns() and cannot fail the whole computer
  // here.
  machine.runs = in.optional<JSONValue>("runs");
  machine.state = in.optional<std::string>("state");
  machine.platform = in.optional<std::string>("platform");
  machine.appVersion = in.optional<std::string>("appVersion");
  machine.lastSeenAt = in.optional<std::string>("lastSeenAt");
  machine.lastClaimAt = in.optional<std::string>("lastClaimAt");
  machine.claimedWithin90s = in.optional<bool>("claimedWithin90s");
  machine.observedAt = in.optional<std::string>("observedAt");
  machine.accounts = in.optionalList<Machine::Account>("accounts", kListed);
  machine.clis = in.optionalList<Machine::CLI>("clis", kListed);
  machine.browser = in.optional<Machine::Browser>("browser");
  machine.work = in.optional<MachineWork>("work");
  machine.availability = in.optional<JSONValue>("availability");
  machine.presenceValue = in.optional<JSONValue>("presence");
  machine.assistantValue = in.optional<JSONValue>("assistant");
  return machine;
}

}  // namespace velto
