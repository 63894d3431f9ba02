// One run of a cap in a space, its reader, and the CSV text of a list of runs.
#include "client/spaces/space_log_line.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/velto_time.h"
#include "contract/check.h"

namespace velto {
namespace {

// Turns one JSON record of a cap run into a line and writes lists of lines as CSV. read checks the
// required texts, builds the identity and fills in defaults, then passes everything to make, which
// checks the non-empty parts. csv writes this header and then one row per line through appendRow,
// which quotes each cell with appendCell. The column order here must match the cell order in csv,
// since nothing but position links them.
constexpr std::array<std::string_view, 10> kHeader{
    "when", "cap", "cap label", "cap org", "who", "their org", "agent", "calling cap",
    "operation", "outcome"};

// Appends `value` as one quoted cell: CR and LF each become one
// space, a double quote becomes two.
void appendCell(std::string& out, std::string_view value) {
  // Quotes go round every cell, so commas inside need no care. The text a"b comes out as "a""b",
  // and a CR LF pair becomes two spaces. Since no line feed survives inside a cell, each one in
  // the output ends a row.
  out += '"';
  for (const char c : value) {
    if (c == '\r' || c == '\n') {
      out += ' ';
    } else if (c == '"') {
      out += "\"\"";
    } else {
      out += c;
    }
  }
  out += '"';
}

// The view points into the optional's own string, so `value` must outlive its use. An absent value
// and an empty text give the same empty cell.
std::string_view orEmpty(const std::optional<std::string>& value) {
  return value ? std::string_view(*value) : std::string_view();
}

// Appends the ten cells of one row, joined with ",", and the row's line feed.
void appendRow(std::string& out, const std::array<std::string_view, 10>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    appendCell(out, cells[i]);
  }
  out += '\n';
}

}  // namespace

SpaceLogLine SpaceLogLine::make(std::string id, std::optional<Date> when, std::string capTitle,
                                std::optional<std::string> capLabel,
                                std::optional<std::string> capOrg, std::string who,
                                std::optional<std::string> org, std::optional<std::string> agent,
                                std::optional<std::string> callerCap,
                                std::optional<std::string> operation, bool ok,
                                std::string outcome) {
  // Lines from read meet the `id` part by construction, since their id contains at least three "|"
  // signs.
  VELTO_PRE(!id.empty() && !capTitle.empty() && !who.empty() && !outcome.empty(),
            "a run names its cap, who ran it and how it went");
  return SpaceLogLine{std::move(id),        when,           std::move(capTitle),
                      std::move(capLabel),  std::move(capOrg), std::move(who),
                      std::move(org),       std::move(agent), std::move(callerCap),
                      std::move(operation), ok,             std::move(outcome)};
}

std::optional<SpaceLogLine> SpaceLogLine::read(JSONValueRef json) {
  const JSONValueRef cap = json["cap"];
  auto capTitle = JSONValue::readText(cap["title"]);
  // A run without a cap title or a person is dropped whole, because a line cannot name what ran or
  // who ran it.
  if (!capTitle) return std::nullopt;
  auto who = JSONValue::readText(json["who"]);
  if (!who) return std::nullopt;
  const std::string whenText = JSONValue::readText(json["when"]).value_or("");
  const bool ok = reading::flag(json["ok"]);
  // The title stands in for a missing cap id, so two caps with one title and no ids share this
  // part of the identity.
  const std::string capKey = JSONValue::readText(cap["id"]).value_or(*capTitle);
  auto operation = JSONValue::readText(json["operation"]);
  // Built before `who` and `operation` are moved from below. Missing parts stay as empty text
  // between the bars: a run with time T, cap c1, person P and no operation gives "T|c1|P|".
  std::string id = whenText + "|" + capKey + "|" + *who + "|" + operation.value_or("");
  std::optional<Date> when;
  // The id uses the raw text of "when", while the time needs a string that parses. A line with an
  // unreadable time thus keeps its distinct id but has no `when`.
  if (const auto text = json["when"].string()) when = VeltoTime::date(*text);
  // The server's words win even when they disagree with `ok`; the fallback applies only when there
  // are none.
  std::string outcome =
      JSONValue::readText(json["outcome"]).value_or(ok ? std::string("ok") : std::string("failed"));
  return make(std::move(id), when, std::move(*capTitle), JSONValue::readText(cap["label"]),
              JSONValue::readText(cap["org"]), std::move(*who), JSONValue::readText(json["org"]),
              JSONValue::readText(json["agent"]), JSONValue::readText(json["callerCap"]),
              std::move(operation), ok, std::move(outcome));
}

std::string SpaceLogLine::csv(const std::vector<SpaceLogLine>& lines) {
  std::string out;
  appendRow(out, kHeader);
  for (const auto& line : lines) {
    // The text needs a name of its own: the row holds only views, which would dangle if they
    // pointed into a temporary that ended before appendRow ran.
    const std::string when = line.when ? VeltoTime::wholeStyle.format(*line.when) : std::string();
    appendRow(out, std::array<std::string_view, 10>{
                       when, line.capTitle, orEmpty(line.capLabel), orEmpty(line.capOrg), line.who,
                       orEmpty(line.org), orEmpty(line.agent), orEmpty(line.callerCap),
                       orEmpty(line.operation), line.outcome});
  }
  // Both sides count one more than the rows: two runs give three line feeds, and 3 + 1 equals 2 +
  // 2. It holds only because appendCell removes line feeds from the cells.
  VELTO_POST(static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')) + 1 == lines.size() + 2,
             "a header, then a line per run");
  return out;
}

}  // namespace velto
