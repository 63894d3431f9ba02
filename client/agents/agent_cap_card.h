// The caps of a managed agent as the setup shows them: the words of one operation a cap may
// perform (CapOperationWords), one cap assigned to the agent (AgentCapCard), cards grouped
// for display (AgentCapGroup), and a cap that may be assigned (CandidateCap).
//
// Not the operations that read them (AgentsAPI::candidateCaps, AgentDetail::capCards).
// Every reading here is lenient and never fails.
#ifndef VELTO_CLIENT_AGENTS_AGENT_CAP_CARD_H_
#define VELTO_CLIENT_AGENTS_AGENT_CAP_CARD_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// One operation a cap may perform, in words. A value; equality member by member.
struct CapOperationWords {
  std::string name;  // never empty; the id
  std::optional<std::string> does;
  bool writes = false;

  [[nodiscard]] const std::string& id() const& { return name; }
  const std::string& id() const&& = delete;  // would dangle

  // An object ("op", else "name"; "does", else "description"; writes when "category" is
  // "write", else the boolean "effect") or a string (the name; it only reads); trimmed.
  // None without a name.
  [[nodiscard]] static std::optional<CapOperationWords> read(JSONValueRef value);
  // The words of an array, in order, each name once (the first kept); empty for anything
  // else. No bound of its own: the first reading::kListBound elements are read.
  [[nodiscard]] static std::vector<CapOperationWords> list(JSONValueRef value);

  // Each operation's "name:does:w" (or ":r" when it only reads), joined by ";".
  [[nodiscard]] static std::string key(const std::vector<CapOperationWords>& operations);

  friend bool operator==(const CapOperationWords&, const CapOperationWords&) = default;
};

// One cap assigned to a managed agent. A value; equality member by member.
struct AgentCapCard {
  std::string capID;            // never empty; the id
  std::string label;            // the capID when the server gives none
  std::string state = "waiting";
  std::vector<CapOperationWords> operations;
  std::optional<std::string> reason;
  std::optional<std::string> kind;  // "mailbox", for example
  std::vector<std::string> triggers;
  bool own = false;
  std::optional<std::string> mailProgram;
  std::optional<std::string> mailKeyID;

  [[nodiscard]] const std::string& id() const& { return capID; }
  const std::string& id() const&& = delete;  // would dangle
  [[nodiscard]] bool isDisabled() const { return state == "disabled"; }
  [[nodiscard]] bool offersEmail() const {
    for (const std::string& trigger : triggers) {
      if (trigger == "email") return true;
    }
    return false;
  }
  [[nodiscard]] bool isInbox() const { return kind == "mailbox" || offersEmail(); }
  [[nodiscard]] bool isOwnMemory() const { return own; }
  // Whether the card lets the agent read the person's memory: its kind is exactly "reading".
  [[nodiscard]] bool isReading() const { return kind == "reading"; }
  // Whether the card runs `program` over the key `keyID` (false when either is not held).
  [[nodiscard]] bool runs(std::string_view program, std::string_view keyID) const {
    return mailProgram == program && mailKeyID == keyID;
  }

  // An object whose first present id member ("capId", "cap_id", "id") is a string not
  // blank; "label" (else "title", else the id), "state", "operations", "reason", "kind",
  // "triggers" (strings as sent), "own" and "mail" ("program", "keyId"). None otherwise.
  [[nodiscard]] static std::optional<AgentCapCard> read(JSONValueRef value);
  // The cards of an array, in order, each capID once (the first kept); empty for anything
  // else. No bound of its own: the first reading::kListBound elements are read.
  [[nodiscard]] static std::vector<AgentCapCard> list(JSONValueRef value);

  friend bool operator==(const AgentCapCard&, const AgentCapCard&) = default;
};

// Cards shown together. A value; equality member by member.
struct AgentCapGroup {
  std::string title;  // from the first card's label
  std::vector<CapOperationWords> operations;
  bool isInbox = false;
  std::vector<AgentCapCard> cards;  // never empty, in the order given

  // The title, "|" and the operations key.
  [[nodiscard]] std::string id() const { return title + "|" + CapOperationWords::key(operations); }

  // The title a label groups under: the text before its last " (" when it ends with ")",
  // trimmed of white space; the whole label when that leaves nothing or the form differs.
  [[nodiscard]] static std::string groupTitle(std::string_view label);

  // The cards grouped by title (any letter case), operations, kind and being an inbox; the
  // groups in the order their first cards come, each with that card's title and operations.
  [[nodiscard]] static std::vector<AgentCapGroup> grouping(const std::vector<AgentCapCard>& cards);

  friend bool operator==(const AgentCapGroup&, const AgentCapGroup&) = default;
};

// A cap that may be assigned to an agent. A value; equality member by member.
struct CandidateCap {
  std::string capID;  // not empty; the id
  std::string title;
  std::optional<std::string> from;
  std::vector<CapOperationWords> operations;

  [[nodiscard]] const std::string& id() const& { return capID; }
  const std::string& id() const&& = delete;  // would dangle

  friend bool operator==(const CandidateCap&, const CandidateCap&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_CAP_CARD_H_
