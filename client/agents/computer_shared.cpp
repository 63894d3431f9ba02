/*
 * Reads what a computer shares and what it lends into plain values. The two top-level readers
 * accept an object and pass its lists through the element readers, which drop an element that
 * lacks a required field. Numeric limits go through two range helpers that refuse a value out of
 * range instead of moving it to the nearest bound. Optional texts take fixed fallbacks, so a
 * partly filled answer still gives a usable value.
 */
#include "client/agents/computer_shared.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::int64_t kCaps = 200;
constexpr std::int64_t kLendings = 200;

// The limits of a lending, bounded on both sides: reading::whole(value) when it lies from
// `low` to `high` (low is not negative).
std::optional<std::int64_t> wholeIn(JSONValueRef value, std::int64_t low, std::int64_t high) {
  // Both ends are accepted: for 1 to 1024, 1024 is kept, while 0 and 1025 give none.
  const auto whole = reading::whole(value);
  if (!whole || *whole < low || *whole > high) return std::nullopt;
  return whole;
}

// A JSON number, fractions included, above 0 and at most `high`; none for any other value.
std::optional<double> positiveUpTo(JSONValueRef value, double high) {
  const auto number = value.number();
  // Written as a negated "in range" test so that a NaN, for which both comparisons are false, is
  // refused too.
  if (!number || !(*number > 0 && *number <= high)) return std::nullopt;
  return number;
}

}  // namespace

std::optional<SharedCap> SharedCap::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto capID = reading::trimmedText(json["capId"], 64);
  auto label = reading::trimmedText(json["label"], 200);
  if (!capID || !label) return std::nullopt;
  // Only the id and the label can refuse a cap. A kind that is absent or over 20 characters
  // becomes "folder", which also makes folders() include the cap.
  return SharedCap{std::move(*capID), std::move(*label),
                   reading::trimmedText(json["kind"], 20).value_or(std::string(defaultKind)),
                   JSONValue::readStrings(json["folders"], 50, 1000)};
}

std::optional<ComputerShared> ComputerShared::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  ComputerShared shared;
  shared.caps = reading::records(json["caps"], kCaps, &SharedCap::read);
  const JSONValueRef shell = json["shell"];
  const auto state = shell["state"].string();
  // The match is exact, so "On" gives "unknown". An empty optional equals neither word, so `state`
  // is dereferenced only when it holds a text.
  shared.shellState = state == "on" || state == "off" ? std::string(*state)
                                                      : std::string(unknownShell);
  shared.shellWords = reading::trimmedText(shell["words"], 500).value_or(std::string(unreadShell));
  return shared;
}

std::vector<SharedCap> ComputerShared::folders() const {
  std::vector<SharedCap> folders;
  for (const SharedCap& cap : caps) {
    // Everything but a shell counts as a folder here, including kinds this code does not know.
    if (cap.kind != "shell") folders.push_back(cap);
  }
  return folders;
}

std::optional<SandboxLent> SandboxLent::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto capID = reading::trimmedText(json["capId"], 64);
  auto label = reading::trimmedText(json["label"], 200);
  const auto cpus = wholeIn(json["cpus"], 1, 1024);
  const auto memory = positiveUpTo(json["memoryGb"], 1'000'000);
  const auto minutes = wholeIn(json["minutes"], 1, 100'000);
  const auto disk = positiveUpTo(json["diskGb"], 10'000'000);
  const auto runs = wholeIn(json["runsPerHour"], 1, 100'000);
  // All seven required fields are tested together before any is dereferenced. One bad limit drops
  // the whole lending: cpus of 2000 is not lowered to 1024.
  if (!capID || !label || !cpus || !memory || !minutes || !disk || !runs) return std::nullopt;
  // The people count is the one number that cannot refuse the lending: 200,000 is out of range and
  // becomes 0.
  SandboxLent lent{std::move(*capID),
                   std::move(*label),
                   *cpus,
                   *memory,
                   *minutes,
                   *disk,
                   *runs,
                   reading::flag(json["asksFirst"]),
                   wholeIn(json["people"], 0, 100'000).value_or(0)};
  VELTO_POST(!lent.capID.empty() && !lent.label.empty() && lent.cpus >= 1 && lent.memoryGB > 0 &&
                 lent.minutes >= 1 && lent.diskGB > 0 && lent.runsPerHour >= 1,
             "a named lending, with its limits");
  return lent;
}

std::optional<ComputerSandbox> ComputerSandbox::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  ComputerSandbox sandbox;
  sandbox.available = reading::flag(json["available"]);
  // A reason sent along with an available sandbox is ignored, which keeps `why` none whenever
  // `available` is true. The lendings are read in both cases.
  if (!sandbox.available) sandbox.why = reading::trimmedText(json["why"], 400);
  sandbox.lent = reading::records(json["lent"], kLendings, &SandboxLent::read);
  VELTO_POST(sandbox.lent.size() <= static_cast<std::size_t>(kLendings), "at most 200 lendings");
  return sandbox;
}

}  // namespace velto
