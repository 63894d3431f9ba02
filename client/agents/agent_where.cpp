/*
 * Builds an agent's placement from a JSON object, field by field. A part that does not read is
 * left empty or dropped and does not fail the whole; only a value that is not an object gives
 * none. Site results are stricter, each needing its site, words and result. The trust folder hangs
 * on its link, which is checked before anything else in the folder is read.
 */
#include "client/agents/agent_where.h"

#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

// The trust folder's link: a word of 1 to 2000 characters (trimmed, no white space or newline
// inside) that begins with one of the new-thread prefixes, holds no "#", and is a URL.
std::optional<std::string> newThreadLink(JSONValueRef value) {
  auto link = reading::word(value, 2000);
  if (!link) return std::nullopt;
  bool known = false;
  for (const std::string_view prefix : AgentWhere::newThreadLinkPrefixes) {
    known = known || link->starts_with(prefix);
  }
  if (!known || link->find('#') != std::string::npos || !agents_internal::parsesAsURL(*link)) {
    return std::nullopt;
  }
  return link;
}

}  // namespace

std::optional<AgentWhere::SiteResult> AgentWhere::SiteResult::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  auto site = reading::trimmedText(value["site"], 200);
  auto words = reading::trimmedText(value["words"], 400);
  const bool ok = conversations_internal::isString(value["result"], "ok");
  const bool failed = conversations_internal::isString(value["result"], "failed");
  // Exactly one of `ok` and `failed` holds past this line, so `ok` alone can be stored as
  // `worked`.
  if (!site || !words || (!ok && !failed)) return std::nullopt;
  return SiteResult{std::move(*site), ok, std::move(*words),
                    agents_internal::agentTimeOf(value["at"])};
}

std::optional<AgentWhere> AgentWhere::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  AgentWhere where;
  where.said = reading::trimmedText(value["said"], 600);
  where.needs = JSONValue::readStrings(value["needs"], 64, 300);
  where.sites = reading::records(value["sites"], 32, &SiteResult::read);
  VELTO_POST(where.sites.size() <= 32, "at most one result per site");

  const JSONValueRef folder = value["trustFolder"];
  where.trustURL = newThreadLink(folder["url"]);
  // Without an accepted link the machine and device id stay none, which keeps the header's rule
  // that the trust fields hang on `trustURL`.
  if (where.trustURL) {
    where.trustMachine = reading::trimmedText(folder["machine"], 80);
    where.trustDeviceID = reading::uuid(folder["deviceId"]);
  }
  where.computerUse = AgentRunComputerUse::read(value["computerUse"]);
  return where;
}

}  // namespace velto
