// SpaceLogLine: one run of a cap in a space (which cap ran, who ran it, which operation and
// how it went), its reader, and the CSV text of a list of runs for export.
//
// Not the call that reads the log (SpacesAPI::log).
//
// The CSV text keeps every cell as the people and agents wrote it, so the tools that read
// the exported file see the log's own words. A cell that begins with "=", "+", "-" or "@" is
// not neutralised: a spreadsheet may take it as a formula, so a host that opens the file in
// one must guard against that itself.
#ifndef VELTO_CLIENT_SPACES_SPACE_LOG_LINE_H_
#define VELTO_CLIENT_SPACES_SPACE_LOG_LINE_H_

#include <optional>
#include <string>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// One run of a cap in a space. A value; equality member by member; identified by `id`
// (two runs may share one); safe to share between threads.
struct SpaceLogLine {
  // The line's identity among its list: the answer's "when" text, the cap's id (else its
  // title), who ran it and the operation, joined with "|"; never empty.
  std::string id;
  // When the run happened; none without a readable time.
  std::optional<Date> when;
  // The title of the cap that ran; never empty.
  std::string capTitle;
  // The cap's label.
  std::optional<std::string> capLabel;
  // The org the cap belongs to.
  std::optional<std::string> capOrg;
  // Who ran it, as the server names them; never empty.
  std::string who;
  // The org of who ran it.
  std::optional<std::string> org;
  // The agent that ran it.
  std::optional<std::string> agent;
  // The cap that called this cap.
  std::optional<std::string> callerCap;
  // The operation of the cap that was run.
  std::optional<std::string> operation;
  // Whether the run went well.
  bool ok = false;
  // How it went, in words; never empty.
  std::string outcome;

  // A line from its values unchanged. Precondition "a run names its cap, who ran it and how
  // it went" (`id`, `capTitle`, `who` and `outcome` not empty) is reported when broken; the
  // line is made all the same.
  [[nodiscard]] static SpaceLogLine make(std::string id, std::optional<Date> when,
                                         std::string capTitle, std::optional<std::string> capLabel,
                                         std::optional<std::string> capOrg, std::string who,
                                         std::optional<std::string> org,
                                         std::optional<std::string> agent,
                                         std::optional<std::string> callerCap,
                                         std::optional<std::string> operation, bool ok,
                                         std::string outcome);

  // One run of a log answer: an object whose "cap" object has a "title" text and whose
  // "who" gives a text; none otherwise. "ok" false unless the boolean true; "outcome" else
  // "ok" or "failed" as `ok` says; "when" read as a time only from a string. Only the
  // camelCase members are read.
  [[nodiscard]] static std::optional<SpaceLogLine> read(JSONValueRef json);

  // The CSV text of `lines`: the header "when","cap","cap label","cap org","who","their
  // org","agent","calling cap","operation","outcome", then one line per run in the given
  // order; every cell in double quotes (empty ones too), a CR or LF in a cell written as one
  // space each, a double quote as two; cells joined with ",", lines ended with LF, no
  // byte-order mark. `when` is written to the whole second in UTC ("2025-03-04T05:06:07Z",
  // a fraction cut off). `id` and `ok` are not written. Never fails.
  [[nodiscard]] static std::string csv(const std::vector<SpaceLogLine>& lines);

  friend bool operator==(const SpaceLogLine&, const SpaceLogLine&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_LOG_LINE_H_
