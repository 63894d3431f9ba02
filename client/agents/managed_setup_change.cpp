/*
 * Checks the parts of a managed agent's setup change and writes them as one JSON tool input. The
 * make functions report a broken rule and still return the value, whereas the whole change and
 * full computer access have rules that encoded() enforces by throwing, since fields can be altered
 * after making. ManagedSetupChange::encoded() checks first, then adds the settings present,
 * handing caps, cadence, advanced settings and computer access to their own encoders.
 */
#include "client/agents/managed_setup_change.h"

#include <algorithm>
#include <set>

#include "client/agents/agents_api.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

// An absent setting passes, since only a present one has to match a word exactly.
template <std::size_t N>
bool isOneOf(const std::optional<std::string>& text, const std::array<std::string_view, N>& words) {
  return !text || std::find(words.begin(), words.end(), *text) != words.end();
}

bool isKeyID(const std::optional<std::string>& id) { return !id || reading::hasCharacters(*id, 1, 64); }

}  // namespace

ManagedAdvanced ManagedAdvanced::make(ManagedAdvanced advanced) {
  const auto& model = advanced.model;
  const auto& effort = advanced.effort;
  const auto& harness = advanced.harness;
  const auto& machine = advanced.machine;
  const auto& runsPerDay = advanced.runsPerDay;
  // Trimming serves only to detect a blank name; the limit of 120 counts the untrimmed text,
  // surrounding spaces included.
  VELTO_PRE(!model || (!text::trimmed(*model).empty() && text::characterCount(*model) <= 120), "a model's name");
  VELTO_PRE(isOneOf(effort, efforts), "an effort Velto names");
  VELTO_PRE(isOneOf(harness, harnesses), "a harness agents run on");
  // A choice of anywhere needs no device id, because encoding writes null for it and ignores the
  // id.
  VELTO_PRE(!machine || machine->kind == ManagedMachine::Kind::anywhere ||
                reading::hasCharacters(machine->deviceID, 1, 200),
            "a machine by its device id");
  VELTO_PRE(!runsPerDay || *runsPerDay >= 0, "a limit that is not negative");
  return advanced;
}

JSONValue ManagedAdvanced::encoded() const {
  JSONValue::Object object;
  const auto textOrNull = [](const std::optional<std::string>& text) { return text ? JSONValue(*text) : JSONValue(); };
  // With namesEngine set, harness "codex" and no model, this writes model as null next to the
  // harness; without namesEngine only the harness is written.
  if (namesEngine || model) object.insertOrAssign("model", textOrNull(model));
  if (namesEngine || harness) object.insertOrAssign("harness", textOrNull(harness));
  if (effort) object.insertOrAssign("effort", *effort);
  // An absent machine writes no key, which differs from anywhere, written as an explicit null.
  if (machine) {
    if (machine->kind == ManagedMachine::Kind::anywhere) {
      object.insertOrAssign("machine", nullptr);
    } else {
      object.insertOrAssign("machine",
                            JSONValue::Object{{"deviceId", machine->deviceID}, {"required", machine->required}});
    }
  }
  if (runsPerDay) object.insertOrAssign("budget", JSONValue::Object{{"cycles_per_day", *runsPerDay}});
  return object;
}

ManagedCapChoice ManagedCapChoice::make(std::string capID, bool enabled) {
  VELTO_PRE(reading::hasCharacters(capID, 1, 80), "a cap by its id");
  return ManagedCapChoice{std::move(capID), enabled};
}

JSONValue ManagedCapChoice::encoded() const {
  if (enabled) return capID;
  return JSONValue::Object{{"capId", capID}, {"enabled", false}};
}

JSONValue ComputerAccessChange::encoded() const {
  // Restricted access returns before the checks, so whatever the other fields hold is neither
  // checked nor sent.
  if (!full) return JSONValue::Object{{"access", "restricted"}};
  VELTO_REQUIRE(!computer.empty() && (harness == "claude" || harness == "codex") &&
                    (lasts == "until_off" || lasts == "week"),
                "a computer, a harness and how long");
  VELTO_REQUIRE(reading::hasCharacters(words, 1, 4000), "the warning the person read");
  return JSONValue::Object{
      {"access", "full"}, {"computer", computer}, {"harness", harness}, {"lasts", lasts}, {"words", words}};
}

ManagedSetupChange ManagedSetupChange::make(std::string agent, std::int64_t expectedRevision) {
  VELTO_PRE(AgentsAPI::isRef(agent), "an agent is named by its id or @slug");
  VELTO_PRE(expectedRevision >= 1, "a setup revision is counted from 1");
  ManagedSetupChange change;
  change.agent = std::move(agent);
  change.expectedRevision = expectedRevision;
  return change;
}

bool ManagedSetupChange::isEmpty() const {
  // Presence is what counts, so a setting of false or an empty list is still a change. The cadence
  // is not an optional and is judged by its kind.
  return !adopt && !name && !org && !caps && cadence.kind == ManagedField<AgentSchedule>::Kind::keep && !events &&
         !advanced && !personalMail && !sendReplies && !computerAccess && !capCeiling && !finish;
}

JSONValue ManagedSetupChange::encoded() const {
  VELTO_REQUIRE(!isEmpty(), "a setup change changes something");
  // Ids are compared exactly, with case, and enabling and disabling the same cap in one change
  // counts as a repeat. The set holds views into caps, which stays unchanged while it runs.
  VELTO_REQUIRE(!caps ||
                    [this] {
                      std::set<std::string_view> ids;
                      for (const ManagedCapChoice& choice : *caps) {
                        if (!ids.insert(choice.capID).second) return false;
                      }
                      return true;
                    }(),
                "each assigned cap once");
  // An empty list passes and is written below as an empty array, unlike an absent one, which
  // writes no key.
  VELTO_REQUIRE(!events || std::all_of(events->begin(), events->end(),
                                       [](const std::string& event) { return event == "email"; }),
                "email is the event a trigger names");
  VELTO_REQUIRE(isKeyID(personalMail), "a Google account by its key's id");
  VELTO_REQUIRE(isKeyID(sendReplies), "a Google account to send from, by its key's id");
  JSONValue::Object input{{"agent", agent}, {"expectedRevision", expectedRevision}};
  if (adopt) input.insertOrAssign("adopt", *adopt);
  if (name) input.insertOrAssign("name", *name);
  if (org) input.insertOrAssign("org", *org);
  if (caps) {
    JSONValue::Array choices;
    for (const ManagedCapChoice& choice : *caps) choices.push_back(choice.encoded());
    input.insertOrAssign("caps", std::move(choices));
  }
  // Clear writes null and set writes the schedule, while keep matches neither test and leaves the
  // key out. The value is tested before use because kind and value are separate public fields.
  if (cadence.kind == ManagedField<AgentSchedule>::Kind::clear) input.insertOrAssign("cadence", nullptr);
  if (cadence.kind == ManagedField<AgentSchedule>::Kind::set && cadence.value) {
    input.insertOrAssign("cadence", cadence.value->encoded());
  }
  if (events) {
    JSONValue::Array list;
    for (const std::string& event : *events) list.push_back(event);
    input.insertOrAssign("events", std::move(list));
  }
  // Empty advanced settings are left out here, although their presence alone satisfies isEmpty()
  // above.
  if (advanced && !advanced->isEmpty()) input.insertOrAssign("advanced", advanced->encoded());
  if (personalMail) input.insertOrAssign("personalMail", *personalMail);
  if (sendReplies) input.insertOrAssign("sendReplies", *sendReplies);
  // The access rules are checked only at this point; if they throw, the input built so far is
  // discarded and the caller gets no partial result.
  if (computerAccess) input.insertOrAssign("computerAccess", computerAccess->encoded());
  if (capCeiling) input.insertOrAssign("capCeiling", *capCeiling);
  if (finish) input.insertOrAssign("finish", *finish);
  return input;
}

}  // namespace velto
