/*
 * Turns a computer's JSON report into bounded records and derives the values shown from them.
 * MachineAssistant::read drives the readers from the outside in: harnesses, then their accounts
 * and models, then windows and problems. Each reader returns none when a field it depends on is
 * unusable, which drops that record alone, while an unusable optional field is just left unset.
 * Lists are cut, read and then stripped of repeats, in that order. The constructors and
 * postconditions check the same bounds again, so a limit changed in a reader must be changed there
 * too.
 */
#include "client/agents/machine_assistant.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/conversations/chat_stored_file.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

using agents_internal::agentTimeOf;
using agents_internal::keepEachOnce;

// These bounds count elements as sent, before refusals and repeats are removed. Of 20 harnesses
// sent, the first 16 are looked at; if two of those are refused, 14 remain and the last four are
// still not read.
constexpr std::int64_t kHarnesses = 16;
constexpr std::int64_t kModels = 64;
constexpr std::int64_t kEfforts = 8;
constexpr std::int64_t kAccounts = 8;
constexpr std::int64_t kWindows = 6;

// A usage page of a vendor: the harness it belongs to, the setting that holds the vendor's
// origin, and the fixed path on it.
struct UsagePage {
  std::string_view harness;
  // A pointer to member, so the origin is taken from the VendorUsagePages passed to failed() and
  // not fixed in the table.
  std::string VendorUsagePages::*origin;
  std::string_view path;
};

constexpr std::array kUsagePages{
    UsagePage{"claude", &VendorUsagePages::claudeOrigin, "/settings/usage"},
    UsagePage{"codex", &VendorUsagePages::chatGPTOrigin, "/codex/settings/usage"},
};

// The length is checked first, then the alphabet: "codex" passes, while "Codex" is refused for its
// capital letter.
std::optional<std::string> harnessIDOf(JSONValueRef value) {
  auto id = reading::stringOfLength(value, 1, 40);
  if (!id || !MachineAssistant::isHarnessID(*id)) return std::nullopt;
  return id;
}

// The set keeps views into the records, so a key function must return std::string_view explicitly.
// A lambda that returned a std::string field with a deduced type would hand back a copy, and the
// set would be left with a view of a destroyed temporary.
template <typename Record, typename Key>
bool eachOnce(const std::vector<Record>& records, Key key) {
  std::set<std::string_view> seen;
  return std::all_of(records.begin(), records.end(),
                     [&](const Record& record) { return seen.insert(key(record)).second; });
}

// Repeats are removed after the cut, so they use up places: "low", "low", "high" gives two
// efforts, and a ninth element is not read even then.
std::vector<std::string> effortsOf(JSONValueRef value) {
  auto efforts = reading::records(value, kEfforts, [](const JSONValue& element) {
    return reading::stringOfLength(element, 1, 20);
  });
  keepEachOnce(efforts, [](const std::string& effort) { return effort; });
  return efforts;
}

std::optional<MachineAssistant::Model> readModel(const JSONValue& value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  auto id = reading::stringOfLength(value["id"], 1, 120);
  if (!id) return std::nullopt;
  MachineAssistant::Model model;
  // The label may fall back to a copy of the id, so this has to come before the id is moved out on
  // the next step.
  model.label = reading::stringOfLength(value["label"], 1, 120).value_or(*id);
  model.id = std::move(*id);
  model.efforts = effortsOf(value["efforts"]);
  model.defaultEffort = reading::stringOfLength(value["defaultEffort"], 1, 20);
  // Either key marks the model as default. Nothing here limits the mark to one model of a list.
  model.isDefault = reading::flag(value["isDefault"]) || reading::flag(value["default"]);
  return model;
}

std::vector<MachineAssistant::Model> modelsOf(JSONValueRef value) {
  auto models = reading::records(value, kModels, readModel);
  keepEachOnce(models, [](const MachineAssistant::Model& model) { return model.id; });
  return models;
}

std::optional<MachineAssistant::Window> readWindow(const JSONValue& value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  auto type = reading::stringOfLength(value["type"], 1, 40);
  if (!type) return std::nullopt;
  std::optional<double> used = value["usedPercent"].number();
  // A percentage out of range loses only the number, and the window stays: 120 gives a window with
  // no usedPercent, while 0 and 100 are kept. Written as a negated range test, it would turn away
  // NaN as well.
  if (used && !(*used >= 0 && *used <= 100)) used.reset();
  return MachineAssistant::Window{std::move(*type), used, agentTimeOf(value["resetsAt"])};
}

// The kind, time and words are all required, because a problem without one of them is dropped
// whole; an unusable model is merely left out.
std::optional<MachineAssistant::Problem> readProblem(JSONValueRef value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  auto kind = reading::stringOfLength(value["kind"], 1, 10);
  if (!kind || std::find(MachineAssistant::Problem::kinds.begin(),
                         MachineAssistant::Problem::kinds.end(),
                         *kind) == MachineAssistant::Problem::kinds.end()) {
    return std::nullopt;
  }
  const auto at = agentTimeOf(value["at"]);
  if (!at) return std::nullopt;
  auto words = reading::sentText(value["words"], 300);
  if (!words || hasControlCharacter(*words)) return std::nullopt;
  // Aggregate initialisation follows the declaration order of the fields: kind, at, model, words.
  // Reordering them in the struct would swap the two texts or break the build.
  MachineAssistant::Problem problem{
      std::move(*kind), *at, reading::stringOfLength(value["model"], 1, 80), std::move(*words)};
  VELTO_POST(reading::hasCharacters(problem.words, 1, 300), "bounded words");
  return problem;
}

std::optional<MachineAssistant::Account> readAccount(const JSONValue& value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  const auto kindText = reading::stringOfLength(value["kind"], 1, 20);
  const auto kind = kindText ? fromRawValue<MachineAssistant::Account::Kind>(*kindText)
                             : std::nullopt;
  // A missing or unrecognised kind drops the account; it does not become Kind::unknown, which
  // results only from the text "unknown" itself. Note that the key is "api_key" as sent, not the
  // enumerator's spelling.
  if (!kind) return std::nullopt;
  MachineAssistant::Account account;
  account.kind = *kind;
  account.windows = reading::records(value["windows"], kWindows, readWindow);
  keepEachOnce(account.windows, [](const MachineAssistant::Window& window) { return window.type; });
  account.ref = reading::stringOfLength(value["ref"], 1, 512);
  // Stays unset when there is no boolean, since usable() and signedIn() treat unset and false
  // differently.
  account.signedIn = value["signedIn"].boolValue();
  account.plan = reading::stringOfLength(value["plan"], 1, 80);
  account.observedAt = agentTimeOf(value["observedAt"]);
  account.models = modelsOf(value["models"]);
  // A refused problem leaves the rest of the account in place.
  account.problem = readProblem(value["problem"]);
  return account;
}

std::optional<MachineAssistant::Harness> readHarness(const JSONValue& value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  auto id = harnessIDOf(value["id"]);
  auto name = reading::stringOfLength(value["name"], 1, 60);
  // The id and the name are the two fields a harness cannot do without; everything after this
  // point may be missing.
  if (!id || !name) return std::nullopt;
  MachineAssistant::Harness harness;
  harness.id = std::move(*id);
  harness.name = std::move(*name);
  harness.version = reading::stringOfLength(value["version"], 1, 80);
  harness.path = reading::stringOfLength(value["path"], 1, 512);
  harness.runnable = reading::flag(value["runnable"]);
  harness.runtime = reading::stringOfLength(value["runtime"], 1, 20);
  harness.configModel = reading::stringOfLength(value["configModel"], 1, 80);
  harness.localModels = reading::flag(value["localModels"]);
  harness.models = modelsOf(value["models"]);
  harness.efforts = effortsOf(value["efforts"]);
  // Accounts are not stripped of repeats, unlike models and efforts, so code that walks them must
  // not take ref as unique.
  harness.accounts = reading::records(value["accounts"], kAccounts, readAccount);
  auto source = reading::stringOfLength(value["modelsSource"], 1, 20);
  // Any other text leaves the source unset and keeps the harness. A missing text equals neither
  // literal.
  if (source == "harness" || source == "shipped") harness.modelsSource = std::move(source);
  VELTO_POST(eachOnce(harness.models,
                      [](const MachineAssistant::Model& model) -> std::string_view {
                        return model.id;
                      }),
             "each model once");
  return harness;
}

std::optional<MachineAssistant::InEffect> readInEffect(JSONValueRef value) {
  auto harness = harnessIDOf(value["harness"]);
  const auto sourceText = reading::stringOfLength(value["source"], 1, 20);
  const auto source = sourceText ? fromRawValue<MachineAssistant::InEffect::Source>(*sourceText)
                                 : std::nullopt;
  // An unrecognised source makes the whole record absent; the field's default of automatic is not
  // used as a substitute.
  if (!harness || !source) return std::nullopt;
  return MachineAssistant::InEffect{std::move(*harness),
                                    reading::stringOfLength(value["account"], 1, 512),
                                    reading::stringOfLength(value["model"], 1, 120),
                                    reading::stringOfLength(value["effort"], 1, 20), *source};
}

// The limits repeat the preconditions of Choice's constructor, so what is built here meets them. A
// text that is empty or too long becomes none, and the choice survives.
std::optional<MachineAssistant::Choice> readChoice(JSONValueRef value) {
  auto harness = harnessIDOf(value["harness"]);
  if (!harness) return std::nullopt;
  return MachineAssistant::Choice(std::move(*harness),
                                  reading::stringOfLength(value["account"], 1, 512),
                                  reading::stringOfLength(value["model"], 1, 120),
                                  reading::stringOfLength(value["effort"], 1, 20));
}

std::optional<MachineAssistant::Policy> readPolicy(JSONValueRef value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  const auto fallback = value["fallback"].boolValue();
  const JSONValueRef apiKey = value["apiKey"];
  const auto allowed = apiKey["allowed"].boolValue();
  // Both flags must be real booleans, otherwise there is no policy at all. Policy::standard() is
  // not put in its place, so a caller can tell an absent policy from a sent one.
  if (!fallback || !allowed) return std::nullopt;
  auto cap = apiKey["capUsd"].intValue();
  // Cleared before construction because the constructor requires a cap within capRange: 1 and
  // 10000 are kept, 0 and 10001 become none.
  if (cap && !MachineAssistant::capRange.contains(*cap)) cap.reset();
  return MachineAssistant::Policy(*fallback, *allowed, cap);
}

// Absence passes, but a present empty text does not.
bool fitsOptional(const std::optional<std::string>& text, std::size_t max) {
  return !text || reading::hasCharacters(*text, 1, max);
}

}  // namespace

std::optional<MachineAssistant::Failed> MachineAssistant::Problem::failed(
    std::string_view harness, const VendorUsagePages& pages) const {
  VELTO_PRE(!harness.empty(), "a harness");
  // The kinds "model" and "auth" have no recovery here, so the harness matters only for "usage".
  if (kind != "usage") return std::nullopt;
  Failed failed{std::string(outOfCredits), std::string(topUp), std::nullopt};
  for (const UsagePage& page : kUsagePages) {
    if (page.harness != harness) continue;
    // The fixed paths begin with a slash, so trailing slashes of the origin are cut to leave
    // exactly one at the join. Only this local view shrinks; the settings are untouched. A harness
    // that is not in the table never gets here and keeps its reason and recovery without a url.
    std::string_view origin = pages.*page.origin;
    while (origin.ends_with('/')) origin.remove_suffix(1);
    failed.url = std::string(origin) + std::string(page.path);
  }
  VELTO_POST(!failed.reason.empty() && !failed.recovery.empty(),
             "a Failed status has a reason and a recovery");
  return failed;
}

std::string MachineAssistant::Harness::label() const {
  return version ? name + " " + *version : name;
}

// Lists are not merged, and an account's signed-in state is not considered: with a first account
// without models and a second with two, the result is those two. The reference points into this
// harness, so it lasts only while the harness and that list are unchanged.
const std::vector<MachineAssistant::Model>& MachineAssistant::Harness::offeredModels() const& {
  for (const Account& account : accounts) {
    if (!account.models.empty()) return account.models;
  }
  return models;
}

bool MachineAssistant::Harness::usable() const {
  if (localModels) return true;
  // An unset signedIn is unequal to false, so an unknown account counts as usable. Without
  // accounts or local models the answer is false.
  return std::any_of(accounts.begin(), accounts.end(),
                     [](const Account& account) { return account.signedIn != false; });
}

std::optional<bool> MachineAssistant::Harness::signedIn() const {
  if (accounts.empty()) return std::nullopt;
  bool unknown = false;
  for (const Account& account : accounts) {
    if (account.signedIn == true) return true;
    // Only noted, not returned, because a later account may still be signed in. False, unset, true
    // gives true; false, unset gives none; false, false gives false.
    if (!account.signedIn) unknown = true;
  }
  if (unknown) return std::nullopt;
  return false;
}

MachineAssistant::Choice::Choice(std::string harness, std::optional<std::string> account,
                                 std::optional<std::string> model,
                                 std::optional<std::string> effort)
    : harness(std::move(harness)),
      account(std::move(account)),
      model(std::move(model)),
      effort(std::move(effort)) {
  // Read through this, since the parameters of the same names have been moved from.
  VELTO_PRE(isHarnessID(this->harness), "a harness by its id");
  VELTO_PRE(fitsOptional(this->account, 512), "an account of 1 to 512 characters");
  VELTO_PRE(fitsOptional(this->model, 120), "a model of 1 to 120 characters");
  VELTO_PRE(fitsOptional(this->effort, 20), "an effort of 1 to 20 characters");
}

MachineAssistant::Policy::Policy(bool fallback, bool apiKeyAllowed,
                                 std::optional<std::int64_t> capUsd)
    : fallback(fallback), apiKeyAllowed(apiKeyAllowed), capUsd(capUsd) {
  VELTO_PRE(!capUsd || capRange.contains(*capUsd), "a cap of 1 to 10000 dollars");
}

const MachineAssistant::Policy& MachineAssistant::Policy::standard() {
  // Built once on first use and kept for the rest of the program, so the returned reference stays
  // valid.
  static const Policy standard(true, false, std::nullopt);
  return standard;
}

bool MachineAssistant::isHarnessID(std::string_view text) {
  // The empty test must come first, as front() and begin() + 1 need at least one character. Sizes
  // are bytes, which equal characters for the ASCII accepted here: "a" and "a-1" pass, "1a" and
  // "-a" do not.
  if (text.empty() || text.size() > 40 || text.front() < 'a' || text.front() > 'z') return false;
  return std::all_of(text.begin() + 1, text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

std::string MachineAssistant::name(std::string_view harness) const {
  for (const Harness& candidate : harnesses) {
    if (candidate.id == harness) return candidate.name;
  }
  // An unknown id is shown as it stands, so the result is empty only if the id or the matched name
  // is.
  return std::string(harness);
}

std::optional<MachineAssistant> MachineAssistant::read(JSONValueRef json) {
  const auto* object = json.object();
  if (object == nullptr) return std::nullopt;
  MachineAssistant report;
  report.reportedAt = agentTimeOf(json["reportedAt"]);
  // The time is read first because it decides whether harnesses and inEffect are read at all. A
  // report holding harnesses and a choice but no usable time yields the choice alone, with an
  // empty harness list.
  if (report.reportedAt) {
    report.harnesses = reading::records(json["harnesses"], kHarnesses, readHarness);
    // Makes ids unique, which name() relies on when it stops at the first match and which the
    // postcondition below confirms.
    keepEachOnce(report.harnesses, [](const Harness& harness) { return harness.id; });
    if (object->contains("inEffect")) report.inEffect = readInEffect(json["inEffect"]);
  }
  if (object->contains("choice")) report.choice = readChoice(json["choice"]);
  if (object->contains("policy")) report.policy = readPolicy(json["policy"]);
  VELTO_POST(report.harnesses.size() <= static_cast<std::size_t>(kHarnesses) &&
                 eachOnce(report.harnesses,
                          [](const Harness& harness) -> std::string_view { return harness.id; }),
             "each harness once, at most 16");
  return report;
}

}  // namespace velto
