// The texts shown about outside agent systems.
#include <string>
#include <unordered_map>

#include "client/agents/agent_system_words.h"
#include "client/agents/agent_systems.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

// A string_view, which cannot be added to a std::string with +, so the lines below wrap it in a
// std::string first.
constexpr std::string_view kDot = " \u00B7 ";

// The shown names of messaging channels, by their exact names.
const std::unordered_map<std::string_view, std::string_view>& channelNames() {
  // Built once, on first use. Keys and values are views of string literals, so they stay valid for
  // the whole run. Several keys may share one shown name, as "teams" and "msteams" do.
  static const std::unordered_map<std::string_view, std::string_view> names{
      {"telegram", "Telegram"},
      {"discord", "Discord"},
      {"slack", "Slack"},
      {"whatsapp", "WhatsApp"},
      {"whatsapp_cloud", "WhatsApp"},
      {"signal", "Signal"},
      {"matrix", "Matrix"},
      {"mattermost", "Mattermost"},
      {"email", "email"},
      {"sms", "text messages"},
      {"imessage", "iMessage"},
      {"teams", "Teams"},
      {"google_chat", "Google Chat"},
      {"googlechat", "Google Chat"},
      {"msteams", "Teams"},
      {"bluebubbles", "iMessage"},
      {"line", "LINE"},
      {"feishu", "Feishu"},
      {"dingtalk", "DingTalk"},
      {"wecom", "WeCom"},
      {"weixin", "WeChat"},
      {"qq", "QQ"},
      {"irc", "IRC"},
      {"ntfy", "ntfy"},
      {"simplex", "SimpleX"},
      {"webhook", "webhooks"},
      {"a2a", "other agents (A2A)"},
  };
  return names;
}

// Puts the separator between texts, not after the last; an empty list gives an empty text.
std::string joined(const std::vector<std::string>& texts, std::string_view between) {
  std::string out;
  for (const std::string& text : texts) {
    if (!out.empty()) out += between;
    out += text;
  }
  return out;
}

}  // namespace

std::string AgentSystemWords::floor(std::string_view system) {
  // Only the exact text "openclaw" selects the first floor; every other system gets the second.
  return std::string(system == "openclaw" ? openClawFloor : hermesFloor);
}

std::string AgentSystemWords::agentWord(std::string_view system) {
  // Both words form their plural with a plain "s", which foundLine relies on.
  return system == "openclaw" ? "agent" : "profile";
}

std::string AgentSystemWords::channel(std::string_view name) {
  VELTO_PRE(!name.empty(), "a channel");
  const auto& names = channelNames();
  const auto found = names.find(name);
  // The lookup is exact, case included. A channel outside the table is shown under the name it
  // came with, so a new one still gets a text.
  return std::string(found != names.end() ? found->second : name);
}

std::string AgentSystemWords::channels(const std::vector<std::string>& names) {
  std::vector<std::string> shown;
  for (const std::string& name : names) shown.push_back(channel(name));
  return joined(shown, ", ");
}

std::string AgentSystemWords::outsideWarning(std::string_view name, const std::vector<std::string>& channels,
                                             const SystemLevelInfo& space) {
  VELTO_PRE(!name.empty() && !channels.empty() && space.level == AgentSystemLevel::space,
            "an agent, its channels and the space level");
  std::vector<std::string> shown;
  for (const std::string& each : channels) shown.push_back(channel(each));
  std::string list;
  // The precondition only reports, so an empty list can still arrive here and needs words of its
  // own.
  if (shown.empty()) {
    list = unnamedChannels;
  } else if (shown.size() == 1) {
    list = shown.front();
  } else {
    // Copied before pop_back, which would leave a reference dangling. Three channels read "Slack,
    // Signal and LINE", two read "Slack and Signal".
    const std::string last = shown.back();
    shown.pop_back();
    list = joined(shown, ", ") + " and " + last;
  }
  // Left without closing punctuation, because the help decides whether a full stop or a colon
  // follows the level's words.
  std::string text = std::string(name) + " reads " + list +
                     ", so anyone who can message it can use what it reaches. It starts at " + space.words;
  if (!space.help) return text + ".";
  std::string_view help = *space.help;
  const std::string lead = space.words + ": ";
  // Help that already opens with the level's words and a colon loses that opening, so the words
  // are not said twice. With words "Notes" and help "Notes: reads only", the end is "It starts at
  // Notes: reads only".
  if (help.starts_with(lead)) help.remove_prefix(lead.size());
  return text + ": " + std::string(help);
}

// Sorts the computers by outcome, keeping their order within each group, then writes one sentence
// for each group that has members.
std::string AgentSystemWords::checked(const std::vector<SystemLook>& looks) {
  if (looks.empty()) return "None of your computers with Velto is online. Turn one on, then check again.";
  std::vector<std::string> looked;
  std::vector<std::string> update;
  std::vector<std::string> silent;
  for (const SystemLook& look : looks) {
    switch (look.outcome) {
      case SystemLook::Outcome::looked: looked.push_back(look.name); break;
      case SystemLook::Outcome::updateRequired: update.push_back(look.name); break;
      // Any remaining outcome counts as no answer, so each look lands in exactly one group and at
      // least one sentence is written.
      default: silent.push_back(look.name); break;
    }
  }
  std::vector<std::string> sentences;
  if (!looked.empty()) sentences.push_back("Velto just checked " + joined(looked, ", ") + ".");
  if (!update.empty()) {
    sentences.push_back("Update Velto on " + joined(update, ", ") +
                        " to check right away. Until then, it checks every 15 minutes.");
  }
  if (!silent.empty()) {
    sentences.push_back(joined(silent, ", ") + " didn't answer. Velto checks there every 15 minutes.");
  }
  std::string text = joined(sentences, " ");
  VELTO_POST(!text.empty(), "words");
  return text;
}

// None means there is no trouble to word, whether the state is good or not one of these three;
// computerLine then lists agents instead.
std::optional<std::string> AgentSystemWords::health(const SystemKey& key) {
  if (key.health == "unreachable") return "Velto couldn't reach it";
  if (key.health == "refused") return "It refused Velto's key";
  if (key.health == "too_old") return "Update " + key.systemName + " to " + floor(key.system) + " or later";
  return std::nullopt;
}

std::string AgentSystemWords::computerLine(const SystemKey& key) {
  std::string line;
  // A health problem takes the place of the agents' names, so no agents are listed beside it.
  if (auto words = health(key)) {
    line = std::move(*words);
  } else {
    std::vector<std::string> names;
    for (const SystemAgent& agent : key.agents) {
      if (agent.joined) names.push_back(agent.shownName);
    }
    line = names.empty() ? "No agents added yet" : joined(names, ", ");
  }
  // With version "1.2" and no joined agent this gives "v1.2 · No agents added yet".
  std::string text = key.version ? "v" + *key.version + std::string(kDot) + line : line;
  VELTO_POST(!text.empty(), "words");
  return text;
}

std::string AgentSystemWords::foundLine(const SystemKey& key) {
  std::string text = key.systemName;
  if (key.version) text += " " + *key.version;
  // Counts every agent found, joined or not. For "openclaw", one agent reads "1 agent", and none
  // reads "0 agents".
  text += std::string(kDot) + std::to_string(key.agents.size()) + " " + agentWord(key.system);
  if (key.agents.size() != 1) text += "s";
  if (key.state == "on") text += std::string(kDot) + "on";
  return text;
}

std::string AgentSystemWords::profile(const SystemKey& key, const SystemAgent& agent) {
  // Uses the agent's own name in its system, not its shown name, which may differ.
  return key.systemName + " " + agentWord(key.system) + " " + agent.name;
}

std::string AgentSystemWords::profileBeside(const SystemKey& key, const SystemAgent& agent) {
  // Nothing is added when the shown name is already the system's own name. Otherwise the text ends
  // with the dot, ready to stand directly before more text.
  if (agent.shownName == agent.name) return {};
  return profile(key, agent) + std::string(kDot);
}

std::string AgentSystemWords::listLine(const SystemAgent& agent, const SystemKey& key) {
  // Kept apart from the growing text so that the check at the end can compare against it.
  const std::string start = key.systemName + " on " + key.place;
  std::string text = start;
  // The level and reach are told only for a joined agent, and "Ask first" closes the line
  // whichever level it has.
  if (agent.joined) {
    text += std::string(kDot) + agent.levelWords;
    if (agent.reachesVelto) text += std::string(kDot) + std::string(reachWords);
    text += std::string(kDot) + "Ask first";
  } else {
    text += std::string(kDot) + "Not joined";
  }
  VELTO_POST(text.starts_with(start), "the system and its place first");
  return text;
}

std::string AgentSystemWords::connectTitle(const SystemAgent& agent) {
  return "Connect " + agent.shownName + " to your Velto";
}

std::string AgentSystemWords::connectCaption(const SystemKey& key, const SystemAgent& agent) {
  std::string text = agent.shownName + " is at Full computer";
  // Keeps the first ten characters, which in an ISO 8601 timestamp are the date without the time.
  if (agent.fullUntil) text += " until " + std::string(text::prefixCharacters(*agent.fullUntil, 10));
  return text + " on " + key.place + ". " + std::string(reachHelp) +
         " When Full computer ends, or you pause or remove it, its sign-in ends too.";
}

std::string AgentSystemWords::connectAfter(const SystemAgent& agent, const SystemConnectCode& code) {
  // " UTC" is appended as fixed text, so until() has to give a UTC time without a zone of its own.
  return "This code works once, until " + code.until() + " UTC, and Velto shows it only now. " + agent.shownName +
         " signs in as itself, one of your agents, never as you.";
}

}  // namespace velto
