// AgentsOverview: the agents page ("velto-agents-page/v1"), the person's overview of what
// works for them: what needs them (AgentsAttention), their own assistant with the computers
// it answers from (YourVelto, VeltoComputer), their computers, jobs, apps and connections,
// the agents not seen yet and the gaps the server reports; with the lenient readers.
//
// Not the fleet list that carries the page, nor any operation of the page. Readers never
// throw: an unreadable part is absent or skipped and never stops the page.
#ifndef VELTO_CLIENT_AGENTS_AGENTS_OVERVIEW_H_
#define VELTO_CLIENT_AGENTS_AGENTS_OVERVIEW_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/agents_row.h"
#include "client/agents/computer_view.h"
#include "client/agents/status_words.h"
#include "client/core/json_value.h"

namespace velto {

// One thing that needs the person; identified by `words` (entries are never merged). A
// value; equality field by field.
struct AgentsAttention {
  // Trimmed, 1 to 300 characters.
  std::string words;
  // Trimmed, 1 to 1000 characters.
  std::optional<std::string> detail;
  // Trimmed, 1 to 80 characters.
  std::string action;
  // A site path of at most 300 characters; "/agents" when the server sent none that is one.
  std::string path;

  // The entry of a JSON object with "words" and an "action"; none otherwise.
  [[nodiscard]] static std::optional<AgentsAttention> read(JSONValueRef json);

  // The identity: `words`.
  [[nodiscard]] const std::string& id() const& { return words; }
  const std::string& id() const&& = delete;  // would dangle

  friend bool operator==(const AgentsAttention&, const AgentsAttention&) = default;
};

// A computer the person's own assistant can answer from; identified by id(). A value.
struct VeltoComputer {
  // A UUID as sent (trimmed, case kept).
  std::string deviceID;
  // Trimmed, 1 to 200 characters.
  std::string name;
  StatusWords status{std::string(StatusWords::unknownWords), StatusWords::Tone::quiet};
  // A site path of at most 300 characters; "/agents/computer/" and the lower-cased device id
  // when the server sent none that is one.
  std::string path;
  // Trimmed, 1 to 300 characters.
  std::optional<std::string> engines;
  // Whether it is the one computer of the list that claims to be primary.
  bool primary = false;

  // The identity: the device id lower-cased.
  [[nodiscard]] std::string id() const;

  friend bool operator==(const VeltoComputer&, const VeltoComputer&) = default;
};

// The person's own assistant on the page. A value; equality field by field.
struct YourVelto {
  // The assistant's cloud fallback.
  struct CloudFallback {
    StatusWords status;
    // Trimmed, 1 to 500 characters.
    std::string line;

    friend bool operator==(const CloudFallback&, const CloudFallback&) = default;
  };

  std::optional<std::string> agentID;
  StatusWords status{std::string(StatusWords::unknownWords), StatusWords::Tone::quiet};
  // Which computers it answers from, in words: trimmed, 1 to 500 characters.
  std::string answers;
  std::optional<std::string> line;
  // Trimmed, 1 to 200 characters: the "words" of a "fix" object, or "fix" itself.
  std::optional<std::string> fix;
  // At most 500 characters; empty when the server sent none.
  std::string whenOff;
  std::optional<RowComputer> computer;
  // At most 200.
  std::vector<RowComputer> computers;
  bool cloudOffered = false;
  // At most 20, each device once, at most one primary.
  std::vector<VeltoComputer> from;
  // Site paths of at most 300 characters; "/agents/velto" when the server sent none.
  std::string path;
  std::string changePath;
  std::optional<CloudFallback> cloudFallback;

  // The path of the assistant's page.
  static constexpr std::string_view defaultPath = "/agents/velto";

  // The assistant of a JSON object with "answers"; none otherwise. A computer of "from" is
  // primary only when it is the one element of the first 20 that claims it.
  [[nodiscard]] static std::optional<YourVelto> read(JSONValueRef json);

  friend bool operator==(const YourVelto&, const YourVelto&) = default;
};

// The agents page. A value; equality field by field; safe to share between threads.
struct AgentsOverview {
  // At most 20, in answer order.
  std::vector<AgentsAttention> attention;
  std::optional<YourVelto> yourVelto;
  // At most 200, each device once (compared lower-cased).
  std::vector<ComputerView> computers;
  // Trimmed, 1 to 80 characters; "Computers" when the server sent none.
  std::string computersLabel;
  // As `computers`.
  std::vector<ComputerView> quietComputers;
  // Each at most 1000, each ref once (compared exactly).
  std::vector<AgentsRow> jobs;
  std::vector<AgentsRow> apps;
  std::vector<AgentsRow> notSeen;
  bool pausedAll = false;
  // At most 20, each 1 to 1000 characters.
  std::vector<std::string> gaps;

  // The schema a page names.
  static constexpr std::string_view schema = "velto-agents-page/v1";
  // The label of the computers the server did not label.
  static constexpr std::string_view defaultComputersLabel = "Computers";

  // The page of a JSON object whose "schema" is exactly `schema`; none otherwise.
  [[nodiscard]] static std::optional<AgentsOverview> read(JSONValueRef json);

  // Every row of the page in page order: jobs, apps, not seen, then each computer's
  // alsoConnected(), computers before quiet ones. Rows are not merged across lists.
  [[nodiscard]] std::vector<AgentsRow> rows() const;
  // `computers` followed by `quietComputers`.
  [[nodiscard]] std::vector<ComputerView> allComputers() const;

  friend bool operator==(const AgentsOverview&, const AgentsOverview&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENTS_OVERVIEW_H_
