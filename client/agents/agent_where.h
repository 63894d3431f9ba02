// AgentWhere: where an agent's runs go: the placement in the server's words, what it needs,
// the result at each site, the trusted folder (a link that starts a new thread of the Codex
// app in it) and what the agent may do on a computer; read leniently from an agent's
// placement.
//
// Not the agent's runs (AgentRun) and not how to open one run (AgentRunOpen).
#ifndef VELTO_CLIENT_AGENTS_AGENT_WHERE_H_
#define VELTO_CLIENT_AGENTS_AGENT_WHERE_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/agent_run_computer_use.h"
#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// Where an agent's runs go. A value; equality member by member; safe to share between
// threads. The three trust fields come together with `trustURL` or not at all (`trustMachine`
// and `trustDeviceID` may still be none beside a link).
struct AgentWhere {
  // One site's result, identified by `id`. A value; equality member by member.
  struct SiteResult {
    // The site: trimmed, 1 to 200 characters.
    std::string id;
    // Whether the site's result was "ok".
    bool worked = false;
    // What happened there: trimmed, 1 to 400 characters.
    std::string words;
    // When, or none.
    std::optional<Date> at;

    // The result of an object whose "site" (1 to 200 characters) and "words" (1 to 400) are
    // strings that are not blank once trimmed (and kept trimmed) and whose "result" is
    // exactly "ok" or "failed"; none for anything else. "at" is read by AgentTime::date
    // when it is a string.
    [[nodiscard]] static std::optional<SiteResult> read(JSONValueRef value);

    friend bool operator==(const SiteResult&, const SiteResult&) = default;
  };

  // The placement in the server's words: trimmed, 1 to 600 characters.
  std::optional<std::string> said;
  // What the placement needs: at most 64, each trimmed, 1 to 300 characters.
  std::vector<std::string> needs;
  // The result at each site, in answer order (a site may come more than once); at most 32.
  std::vector<SiteResult> sites;
  // The link that starts a new Codex thread in the trusted folder.
  std::optional<std::string> trustURL;
  // The computer the folder is on: trimmed, 1 to 80 characters.
  std::optional<std::string> trustMachine;
  // That computer's device id, a lower-cased UUID.
  std::optional<std::string> trustDeviceID;
  // What the agent may do and did on a computer.
  std::optional<AgentRunComputerUse> computerUse;

  // The sentence for runs placed as usual.
  static constexpr std::string_view placedAsUsual =
      "Each run goes to a computer of yours that is online and takes its work.";
  // The two spellings of the Codex app's link that starts a new thread in a folder, the
  // folder's leading "/" plain or percent-encoded; compared case-sensitively.
  static constexpr std::array<std::string_view, 2> newThreadLinkPrefixes{
      "codex://new?path=/", "codex://new?path=%2F"};

  // Where the runs go, read from a JSON object; none for any other value (an empty object
  // gives empty lists and no fields). "needs" keeps the texts among its first 64 elements,
  // "sites" the results among its first 32. The trust folder is "trustFolder": its "url" is
  // kept when, trimmed, it has 1 to 2000 characters, starts with one of
  // newThreadLinkPrefixes and holds no white space and no "#"; only then are its "machine"
  // and "deviceId" read.
  [[nodiscard]] static std::optional<AgentWhere> read(JSONValueRef value);

  friend bool operator==(const AgentWhere&, const AgentWhere&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_WHERE_H_
