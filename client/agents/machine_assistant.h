// MachineAssistant: a computer's report of its coding tools ("harnesses"): which it found,
// the accounts each is signed in with and how much of their usage windows is spent, the
// models and efforts offered, what is in effect for agents, the person's choice and the
// machine's fallback and API-key policy; with the lenient reader of the report, the values
// the host shows, and the recovery offered for a spent usage window.
//
// Not a decision about which tool works: the client only reads, bounds and presents what the
// machine reported. Texts are kept exactly as sent, never trimmed. The reader never throws.
#ifndef VELTO_CLIENT_AGENTS_MACHINE_ASSISTANT_H_
#define VELTO_CLIENT_AGENTS_MACHINE_ASSISTANT_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// Where the usage pages of the two coding-tool vendors live. Only the origins are settings;
// the paths are fixed ("/settings/usage" on Claude's site, "/codex/settings/usage" on
// ChatGPT's). A value with in-class defaults.
struct VendorUsagePages {
  // The origin of Claude's web site, without a trailing "/".
  std::string claudeOrigin = "https://claude.ai";
  // The origin of ChatGPT's web site, without a trailing "/".
  std::string chatGPTOrigin = "https://chatgpt.com";
};

// A machine's coding-assistant report. A value; equality field by field; safe to share
// between threads; copies are deep.
struct MachineAssistant {
  // One model a harness or an account offers; identified by `id`.
  struct Model {
    // 1 to 120 characters.
    std::string id;
    // 1 to 120 characters; the id when the machine sent none.
    std::string label;
    // Each 1 to 20 characters, each once; at most 8.
    std::vector<std::string> efforts;
    // 1 to 20 characters; not checked against `efforts`.
    std::optional<std::string> defaultEffort;
    bool isDefault = false;

    friend bool operator==(const Model&, const Model&) = default;
  };

  // One usage window of an account; identified by `type`.
  struct Window {
    // 1 to 40 characters.
    std::string type;
    // 0 to 100.
    std::optional<double> usedPercent;
    std::optional<Date> resetsAt;

    friend bool operator==(const Window&, const Window&) = default;
  };

  // The recovery shown for a problem.
  struct Failed {
    std::string reason;
    std::string recovery;
    // The vendor's usage page, or none.
    std::optional<std::string> url;

    friend bool operator==(const Failed&, const Failed&) = default;
  };

  // What went wrong with an account.
  struct Problem {
    // One of `kinds`.
    std::string kind;
    Date at{};
    // 1 to 80 characters.
    std::optional<std::string> model;
    // 1 to 300 characters, not blank, no control or format character; kept untrimmed.
    std::string words;

    // The kinds of problem a report names.
    static constexpr std::array<std::string_view, 3> kinds{"model", "auth", "usage"};
    // The texts of the recovery for a spent usage window.
    static constexpr std::string_view outOfCredits = "Out of credits";
    static constexpr std::string_view topUp = "Top up";

    // The recovery for this problem of the harness `harness`: for kind "usage", "Out of
    // credits" and "Top up" with the usage page of the harness's vendor ("claude" or
    // "codex"; none for any other harness); none for any other kind. Precondition "a
    // harness" (not empty) is reported when broken and the step goes on.
    [[nodiscard]] std::optional<Failed> failed(std::string_view harness,
                                               const VendorUsagePages& pages = {}) const;

    friend bool operator==(const Problem&, const Problem&) = default;
  };

  // One account a harness is signed in with.
  struct Account {
    enum class Kind { subscription, apiKey, local, unknown };

    // 1 to 512 characters.
    std::optional<std::string> ref;
    std::optional<bool> signedIn;
    // 1 to 80 characters.
    std::optional<std::string> plan;
    Kind kind = Kind::unknown;
    // At most 6, each type once.
    std::vector<Window> windows;
    std::optional<Date> observedAt;
    // At most 64, each id once.
    std::vector<Model> models;
    std::optional<Problem> problem;

    friend bool operator==(const Account&, const Account&) = default;
  };

  // One coding tool found on the machine; identified by `id`.
  struct Harness {
    // A harness id (isHarnessID).
    std::string id;
    // 1 to 60 characters.
    std::string name;
    // 1 to 80 characters.
    std::optional<std::string> version;
    // 1 to 512 characters.
    std::optional<std::string> path;
    bool runnable = false;
    // 1 to 20 characters.
    std::optional<std::string> runtime;
    // 1 to 80 characters.
    std::optional<std::string> configModel;
    bool localModels = false;
    // At most 64, each id once.
    std::vector<Model> models;
    // Each 1 to 20 characters, each once; at most 8.
    std::vector<std::string> efforts;
    // At most 8; repeats kept.
    std::vector<Account> accounts;
    // Exactly "harness" or "shipped".
    std::optional<std::string> modelsSource;

    // The name, then one space and the version when there is one.
    [[nodiscard]] std::string label() const;
    // The models of the first account that has any, else the harness's own.
    [[nodiscard]] const std::vector<Model>& offeredModels() const&;
    const std::vector<Model>& offeredModels() const&& = delete;  // would dangle
    // Whether agents can use it: local models, or an account not known to be signed out.
    [[nodiscard]] bool usable() const;
    // None without accounts; true when any account is signed in; else none when any
    // account's state is unknown; else false.
    [[nodiscard]] std::optional<bool> signedIn() const;

    friend bool operator==(const Harness&, const Harness&) = default;
  };

  // What agents use on the machine now.
  struct InEffect {
    enum class Source { fleet, local, automatic };

    // A harness id.
    std::string harness;
    // 1 to 512 characters.
    std::optional<std::string> account;
    // 1 to 120 characters.
    std::optional<std::string> model;
    // 1 to 20 characters.
    std::optional<std::string> effort;
    Source source = Source::automatic;

    friend bool operator==(const InEffect&, const InEffect&) = default;
  };

  // The harness, account, model and effort chosen for the machine.
  struct Choice {
    std::string harness;
    std::optional<std::string> account;
    std::optional<std::string> model;
    std::optional<std::string> effort;

    // Stores the arguments unchanged; preconditions "a harness by its id", "an account of 1
    // to 512 characters", "a model of 1 to 120 characters" and "an effort of 1 to 20
    // characters" are reported when broken.
    Choice(std::string harness, std::optional<std::string> account,
           std::optional<std::string> model, std::optional<std::string> effort);

    friend bool operator==(const Choice&, const Choice&) = default;
  };

  // The machine's fallback and API-key policy.
  struct Policy {
    bool fallback = true;
    bool apiKeyAllowed = false;
    // Whole US dollars, within capRange.
    std::optional<std::int64_t> capUsd;

    // Stores the arguments unchanged; precondition "a cap of 1 to 10000 dollars" is reported
    // when broken.
    Policy(bool fallback, bool apiKeyAllowed, std::optional<std::int64_t> capUsd);

    // Fallback on, no API key, no cap.
    [[nodiscard]] static const Policy& standard();

    friend bool operator==(const Policy&, const Policy&) = default;
  };

  // A closed range of whole numbers.
  struct WholeRange {
    std::int64_t lowerBound;
    std::int64_t upperBound;

    [[nodiscard]] constexpr bool contains(std::int64_t value) const {
      return value >= lowerBound && value <= upperBound;
    }
  };

  // At most 16, each id once; empty unless the machine has reported.
  std::vector<Harness> harnesses;
  // None unless the machine has reported.
  std::optional<InEffect> inEffect;
  std::optional<Date> reportedAt;
  std::optional<Choice> choice;
  std::optional<Policy> policy;

  // The dollar caps a policy may name.
  static constexpr WholeRange capRange{1, 10000};

  // The report of a JSON object; none for any other value (an empty object gives an empty
  // report). Without a readable "reportedAt" the harnesses and "inEffect" are not read;
  // "choice" and "policy" always are. Lists are cut to their bound before their elements
  // are read; a refused element is dropped, a refused record absent.
  [[nodiscard]] static std::optional<MachineAssistant> read(JSONValueRef json);

  // Whether a harness id is a lower-case ASCII letter followed by at most 39 lower-case
  // letters, digits or hyphens, and nothing else.
  [[nodiscard]] static bool isHarnessID(std::string_view text);

  // Whether the machine has reported (`reportedAt` is present).
  [[nodiscard]] bool hasReported() const { return reportedAt.has_value(); }
  // The name of the first harness whose id is exactly `harness`; `harness` itself when none.
  [[nodiscard]] std::string name(std::string_view harness) const;

  friend bool operator==(const MachineAssistant&, const MachineAssistant&) = default;
};

template <>
struct RawValues<MachineAssistant::Account::Kind> {
  using T = MachineAssistant::Account::Kind;
  static constexpr std::array values{RawCase{T::subscription, "subscription"},
                                     RawCase{T::apiKey, "api_key"}, RawCase{T::local, "local"},
                                     RawCase{T::unknown, "unknown"}};
};

template <>
struct RawValues<MachineAssistant::InEffect::Source> {
  using T = MachineAssistant::InEffect::Source;
  static constexpr std::array values{RawCase{T::fleet, "fleet"}, RawCase{T::local, "local"},
                                     RawCase{T::automatic, "automatic"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_MACHINE_ASSISTANT_H_
