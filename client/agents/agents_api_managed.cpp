// Managed agent setup: AgentsAPI::setup, owners, candidateCaps, memory and correctMemory,
// and the computer access review.
#include <cmath>
#include <string>
#include <utility>

#include "client/agents/agents_api.h"
#include "client/agents/agent_cap_card.h"
#include "client/agents/agent_memory.h"
#include "client/agents/agent_owner.h"
#include "client/agents/computer_access_review.h"
#include "client/agents/internal/agent_reading.h"
#include "client/agents/managed_setup_change.h"
#include "client/agents/managed_state.h"
#include "client/core/answer_reading.h"
#include "client/core/member_lookup.h"
#include "client/core/id_checks.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/cancellation_error.h"
#include "contract/check.h"

namespace velto {
namespace {

using reading::isString;

// Changes an agent's managed setup, lists who can own an agent and which caps it could get, reads
// and corrects its stored memory, and handles the review of its access to a computer. Setup,
// owners, caps and memory go through server tools, while the access review uses owner requests on
// a path built from the agent's id. Answers are checked before they are returned, and one that
// lacks its essential part or concerns another agent or file becomes an unreadable error. The
// timing beacon is the exception: it returns nothing and drops its expected failures.
constexpr double kTimeout = 30;
constexpr const char* kSetupTool = "velto_agent_setup";
constexpr const char* kStatusTool = "velto_status";
constexpr const char* kCapsTool = "velto_caps";
constexpr const char* kStateTool = "velto_agent_state";

// Names shown when the server gives none: the first two for entries of the orgs list, the third
// for the single org.
constexpr std::string_view kJustYou = "Just you";
constexpr std::string_view kACompany = "A company";
constexpr std::string_view kYourOrg = "Your org";

// The access review has no tool name to put in an unreadable error, so these two labels take its
// place.
constexpr const char* kPreviewAnswer = "computer access";
constexpr const char* kReceiptAnswer = "computer access receipt";
constexpr std::string_view kUnsupportedReason = "access_review_unsupported";
constexpr std::string_view kNoSuchEndpoint = "no such endpoint";
constexpr std::string_view kTimingPhases[] = {"intent", "feedback", "receipt", "ready", "terminal"};

// The longest elapsed time of a timing beacon, in milliseconds.
constexpr double kMaxTimingMs = 120'000;

// The agent goes into the path unescaped, so callers must have checked that it is a UUID.
std::string computerAccessPath(const std::string& agent) { return "/api/v1/agents/" + agent + "/computer-access"; }

// Whether `error` says the server offers no computer access review.
bool meansNoReview(const VeltoError& error) {
  // Status 404 alone is not enough, since it can also mean that this agent is unknown. Either the
  // specific reason must be present, or the notFound code together with this exact message.
  return error.status == 404 && (error.reason == kUnsupportedReason ||
                                 (error.code == VeltoError::Code::notFound && error.message == kNoSuchEndpoint));
}

// The largest correction, in bytes of UTF-8.
constexpr std::size_t kMaxCorrection = 1'000'000;

// An owner's id as the status answer gives it: a string of 1 to 64 characters.
std::optional<std::string> ownerID(JSONValueRef value) { return reading::stringOfLength(value, 1, 64); }

// Keeps owner ids unique while the list is built, so the first entry with an id wins.
bool hasOwner(const std::vector<AgentOwner>& owners, std::string_view id) {
  return std::any_of(owners.begin(), owners.end(), [&](const AgentOwner& owner) { return owner.id == id; });
}

// Reads one cap, or none when it has no usable id or carries a space that is not null. Returning
// none skips the entry rather than failing the whole list.
std::optional<CandidateCap> candidateCap(JSONValueRef value) {
  if (!value.object() || (value["space"] && !value["space"].isNull())) return std::nullopt;
  auto capID = reading::trimmedText(value["capId"]);
  if (!capID) return std::nullopt;
  // The handle is consulted only when the title is not a string. A string title that yields no
  // text falls back to the cap's id, not to the handle.
  const JSONValueRef titled = value["title"].string() ? value["title"] : value["handle"];
  // This must copy the id, because the next statement moves it away.
  std::string title = reading::trimmedText(titled).value_or(*capID);
  return CandidateCap{std::move(*capID), std::move(title), reading::trimmedText(value["from"]),
                      CapOperationWords::list(value["operations"])};
}

// The state tool's answer for the file `name`. Unreadable when it names another file.
AgentMemoryRead memoryRead(const JSONValue& answer, const std::string& name) {
  AgentMemoryRead read;
  // An answer without a name is accepted as the file that was asked for.
  const auto answered = answer["name"].string();
  if (answered && *answered != name) throw VeltoError::unreadable(kStateTool);
  read.name = name;
  // A text string wins over a value string. If neither is a string, a missing or null value reads
  // as empty text, while a value of another type leaves read.text as it was constructed.
  if (const auto text = answer["text"].string()) {
    read.text = std::string(*text);
  } else if (const auto value = answer["value"].string()) {
    read.text = std::string(*value);
  } else if (!answer["value"] || answer["value"].isNull()) {
    read.text = std::string();
  }
  const JSONValueRef revision = answer["revision"];
  // The version field is a fallback, used only when the answer has no revision.
  read.revision = revision ? revision.intValue() : answer["version"].intValue();
  return read;
}

}  // namespace

// A name is 1 to 81 characters, starts with a lowercase letter and continues with lowercase
// letters, digits, "_", "." or "-". For example "notes.v2" passes, while "Notes" and "2notes"
// fail. The empty test comes first because name[0] is read after it.
bool AgentsAPI::isStateName(std::string_view name) {
  if (name.empty() || name.size() > 81 || name[0] < 'a' || name[0] > 'z') return false;
  return std::all_of(name.begin() + 1, name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
  });
}

ManagedAnswer AgentsAPI::setup(const ManagedSetupChange& change) const {
  VELTO_REQUIRE(isRef(change.agent) && change.expectedRevision >= 1, "a named agent, at the revision seen");
  auto answer = tools.call<ManagedAnswer>(kSetupTool, change.encoded(), kTimeout);
  // The agent may be given as an id or as @slug, so both sides are lowercased and a leading "@" is
  // dropped: "@Nova" is compared as "nova".
  std::string wanted = text::lowercased(change.agent);
  if (wanted.starts_with('@')) wanted.erase(0, 1);
  const auto slug = answer.slug();
  const auto id = answer.id();
  // One match is enough, because the caller's reference may be either form. An answer with neither
  // a slug nor an id is rejected.
  const bool asked = (slug && text::lowercased(*slug) == wanted) || (id && text::lowercased(*id) == wanted);
  if (!asked) throw VeltoError::unreadable(kSetupTool);
  return answer;
}

// Builds the list from orgs first and then adds the single org if its id is not there yet. An
// entry without a valid id is skipped. The result has at least one owner, otherwise the answer
// counts as unreadable.
AgentOwners AgentsAPI::owners() const {
  const auto answer = tools.call<JSONValue>(kStatusTool);
  AgentOwners owners;
  for (const JSONValue& entry : reading::items(answer["orgs"])) {
    if (!entry.object()) continue;
    auto id = ownerID(entry["id"]);
    if (!id || hasOwner(owners.owners, *id)) continue;
    const bool personal = isString(entry["kind"], "personal");
    std::string name = reading::trimmedText(entry["name"]).value_or(std::string(personal ? kJustYou : kACompany));
    // A person is admin of their personal space whatever role the answer gives.
    const bool admin = personal || isString(entry["role"], "admin");
    owners.owners.push_back(AgentOwner::make(std::move(*id), std::move(name), personal, admin));
  }
  const JSONValueRef org = answer["org"];
  // When the org was already listed, the entry from orgs stays, with its name and admin flag.
  if (auto id = ownerID(org["id"]); id && !hasOwner(owners.owners, *id)) {
    const bool personal = isString(org["kind"], "personal");
    std::string name = reading::trimmedText(org["name"]).value_or(std::string(kYourOrg));
    owners.owners.push_back(
        AgentOwner::make(std::move(*id), std::move(name), personal, personal || reading::flag(org["admin"])));
  }
  owners.current = reading::string(org["id"]);
  if (owners.owners.empty()) throw VeltoError::unreadable(kStatusTool);
  return owners;
}

std::vector<CandidateCap> AgentsAPI::candidateCaps(const std::optional<std::string>& org) const {
  VELTO_REQUIRE(!org || reading::hasCharacters(*org, 1, 64), "an org by its id");
  // The org is chosen through the client that makes the call, not through the tool's input.
  const ToolClient client = org ? tools.inOrg(*org) : tools;
  const auto answer = client.call<JSONValue>(kCapsTool);
  // A missing list is an error, whereas an empty one is a valid answer with no caps.
  if (answer["caps"].array() == nullptr) throw VeltoError::unreadable(kCapsTool);
  return agents_internal::readEachOnce(answer["caps"], &candidateCap, [](const CandidateCap& cap) { return cap.capID; });
}

AgentMemoryRead AgentsAPI::memory(const std::string& of, const std::string& name) const {
  VELTO_REQUIRE(isRef(of), "an agent is named by its id or @slug");
  VELTO_REQUIRE(isStateName(name), "a state's name");
  const auto answer = tools.call<JSONValue>(kStateTool, JSONValue(JSONValue::Object{{"agent", of}, {"name", name}}), kTimeout);
  return memoryRead(answer, name);
}

// Uses the same tool as memory; the added text and expected revision turn the read into a write.
// Pass the revision that memory returned, so the server can tell which version was corrected.
AgentMemoryRead AgentsAPI::correctMemory(const std::string& of, const std::string& name, const std::string& text,
                                         std::int64_t baseVersion) const {
  VELTO_REQUIRE(isRef(of), "an agent is named by its id or @slug");
  VELTO_REQUIRE(isStateName(name), "a state's name");
  // The limit counts bytes, not characters. Empty text is refused, so a correction cannot clear a
  // file. Revision 0 is allowed here, unlike in setup, which starts at 1.
  VELTO_REQUIRE(!text.empty() && text.size() <= kMaxCorrection && baseVersion >= 0,
                "a correction over the version read");
  const JSONValue::Object input{{"agent", of}, {"name", name}, {"text", text}, {"expectedRevision", baseVersion}};
  const auto answer = tools.call<JSONValue>(kStateTool, JSONValue(input), kTimeout);
  return memoryRead(answer, name);
}

// Returns none only when the server offers no such review, so a caller can tell that from a
// failure. Other errors are thrown on, and a preview that cannot be read throws as well.
std::optional<AgentAccessPreview> AgentsAPI::computerAccess(const std::string& agent) const {
  VELTO_REQUIRE(isUUIDString(agent), "an agent by its id");
  JSONValue answer;
  try {
    answer = tools.ownerGet<JSONValue>(computerAccessPath(agent));
  } catch (const VeltoError& error) {
    if (meansNoReview(error)) return std::nullopt;
    throw;
  }
  auto preview = AgentAccessPreview::read(answer, agent);
  if (!preview) throw VeltoError::unreadable(kPreviewAnswer);
  return preview;
}

AgentAccessReceipt AgentsAPI::saveComputerAccess(const AgentsSaveComputerAccessRequest& request) const {
  const auto& agent = request.agent;
  const auto& review = request.review;
  const auto& mutationKey = request.mutationKey;
  const auto& change = request.change;
  const auto& journey = request.journey;
  VELTO_REQUIRE(isUUIDString(agent) && isUUIDString(mutationKey), "an agent and one action key");
  VELTO_REQUIRE(reading::hasCharacters(review, 1, 7000), "the server's reviewed selection");
  // Full access goes out only within the rules the change keeps for its own form.
  (void)change.encoded();
  JSONValue::Object body{{"mutationKey", mutationKey}, {"review", review}, {"access", change.full ? "full" : "restricted"}};
  // Restricted access sends no computer, harness or duration; those fields belong to full access
  // alone.
  if (change.full) {
    body.insertOrAssign("deviceId", change.computer);
    body.insertOrAssign("harness", change.harness);
    body.insertOrAssign("lasts", change.lasts);
  }
  // The view points into the request's own string, which outlives the call.
  const std::optional<std::string_view> journeyID = journey ? std::optional<std::string_view>(*journey) : std::nullopt;
  const auto answer = tools.ownerPost<JSONValue>(computerAccessPath(agent), body, journeyID);
  // The receipt is read against the agent, key and change that were sent, not from the answer
  // alone.
  auto receipt = AgentAccessReceipt::read(answer, agent, mutationKey, change);
  if (!receipt) throw VeltoError::unreadable(kReceiptAnswer);
  return std::move(*receipt);
}

void AgentsAPI::recordComputerAccessTiming(const AgentsRecordComputerAccessTimingRequest& request) const {
  const auto& journey = request.journey;
  const auto& step = request.step;
  const auto& phase = request.phase;
  const auto& ms = request.ms;
  const auto& outcome = request.outcome;
  VELTO_PRE(isUUIDString(journey) && (step == "review" || step == "save"), "a computer access timing step");
  // The time must be a finite number from 0 to 120000, both ends included.
  VELTO_PRE(std::find(std::begin(kTimingPhases), std::end(kTimingPhases), phase) != std::end(kTimingPhases) &&
                std::isfinite(ms) && ms >= 0 && ms <= kMaxTimingMs,
            "a known phase with bounded elapsed time");
  // A beacon only measures, so a failed or cancelled request must not disturb the access change it
  // accompanies. The two empty handlers come before std::exception so that these expected cases
  // are dropped, while other exceptions reach VELTO_FAILED.
  try {
    JSONValue::Object beacon{{"journey", "action"},         {"journeyId", journey}, {"operation", "agent-computer-access"},
                             {"step", step},                {"phase", phase},       {"mode", "local"},
                             {"ms", ms}};
    if (outcome) beacon.insertOrAssign("outcome", *outcome);
    (void)tools.ownerWrite("POST", "/api/v1/perf", JSONValue(std::move(beacon)).encoded(), "application/json");
  } catch (const VeltoError&) {
  } catch (const CancellationError&) {
  } catch (const std::exception& error) {
    VELTO_FAILED(error);
  }
}

}  // namespace velto
