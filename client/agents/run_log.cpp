/*
 * Builds a run log from JSON or from a turn's plain steps, then cuts it and words it for display.
 * Both builders end in make(), which fills missing milestone and step counts from the lines. The
 * small readers give none for a part that does not read; read() then drops that line or leaves
 * that member empty, and refuses the whole log just for its outer shape, its schema or its "lines"
 * array. cut() leaves the log as it is, and its result belongs with earlierWords() of the same
 * log, which also looks at that log's owner flag and step count.
 */
#include "client/agents/run_log.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::string_view kDot = " \u00B7 ";

// A member read under two spellings: the snake_case one when present and not null, else the
// camelCase one, whatever it holds.
JSONValueRef eitherSpelling(JSONValueRef value, std::string_view snake, std::string_view camel) {
  const JSONValueRef first = value[snake];
  // The choice looks at presence, not at type: a snake_case member of the wrong type still hides a
  // good camelCase one.
  return first && !first.isNull() ? first : value[camel];
}

// A count of the log: JSONValue::readInt (a whole number, or a string of digits with an
// optional sign) that is not negative; none otherwise. A line without a "t" count is dropped
// and a missing count is counted from the lines, so none stays apart from 0 here.
std::optional<std::int64_t> logCount(JSONValueRef value) {
  const auto number = JSONValue::readInt(value);
  if (!number || *number < 0) return std::nullopt;
  return number;
}

// A time of the log: reading::time of a string that reading::sentText(value, 40) keeps, so a
// blank string or one of more than 40 characters as sent gives no time.
std::optional<Date> logTime(JSONValueRef value) {
  if (!reading::sentText(value, 40)) return std::nullopt;
  return reading::time(value);
}

// Kind, mark, words and "t" are all required, and one that does not read drops the line. The time
// may be missing, and the chapter number has a fallback.
std::optional<RunLog::Line> readLine(const JSONValue& value) {
  if (value.object() == nullptr) return std::nullopt;
  const auto kindText = value["kind"].string();
  const auto markText = value["mark"].string();
  const auto kind = kindText ? fromRawValue<RunLog::Kind>(*kindText) : std::nullopt;
  const auto mark = markText ? fromRawValue<RunLog::Mark>(*markText) : std::nullopt;
  auto words = reading::sentText(value["text"], 2000);
  const auto t = logCount(value["t"]);
  if (!kind || !mark || !words || !t) return std::nullopt;
  // A result of 0 becomes chapter 1 below, because Line::make reports a number under 1.
  const std::int64_t n = reading::countOrDigits(value["n"]);
  return RunLog::Line::make(*kind, logTime(value["at"]), *t, std::move(*words), *mark,
                            n == 0 ? 1 : n);
}

// Without an id, a number and a space there is no item. The other members fall back: number 12
// with no "ref" gives "#12", and a missing title is empty.
std::optional<RunLog::Item> readItem(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  const auto id = value["id"].string();
  const auto number = value["number"].intValue();
  const auto space = value["space"].string();
  if (!id || !number || !space) return std::nullopt;
  RunLog::Item item;
  item.id = std::string(*id);
  item.number = *number;
  item.ref = reading::sentText(value["ref"], 20).value_or(std::string("#").append(std::to_string(*number)));
  item.space = std::string(*space);
  item.title = reading::sentText(value["title"], 300).value_or("");
  item.personal = reading::flag(value["personal"]);
  return item;
}

// The name decides: a time without a name gives no take-over, while a name with an unreadable time
// is kept without one.
std::optional<RunLog::TakenOver> readTakenOver(JSONValueRef value) {
  auto by = reading::sentText(value["by"], 200);
  if (!by) return std::nullopt;
  return RunLog::TakenOver{std::move(*by), logTime(value["at"])};
}

std::optional<RunLog::Outcome> readOutcome(JSONValueRef value) {
  auto words = reading::sentText(value["text"], 20000);
  if (!words) return std::nullopt;
  RunLog::Outcome outcome{std::move(*words), {}, logTime(value["at"])};
  // Only the first ten readable items are kept, so reading stops there.
  for (const JSONValue& item : reading::items(value["evidence"])) {
    // The bound counts items kept, not items seen, so an unreadable one does not use up a place.
    if (outcome.evidence.size() == 10) break;
    if (auto evidence = reading::sentText(item, 2000)) outcome.evidence.push_back(std::move(*evidence));
  }
  return outcome;
}

std::int64_t linesOfKind(const std::vector<RunLog::Line>& lines, RunLog::Kind kind) {
  return std::count_if(lines.begin(), lines.end(),
                       [kind](const RunLog::Line& line) { return line.kind == kind; });
}

bool isBlank(std::string_view words) { return text::trimmed(words).empty(); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` is digits followed by one or two groups of ":" and two digits.
bool isClock(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && isDigit(text[at])) ++at;
  if (at == 0) return false;
  int groups = 0;
  while (at < text.size()) {
    // The length test comes first, so the reads at `at + 1` and `at + 2` stay inside the text. For
    // "1:02:05" the digits end after "1", and ":02" and ":05" make two groups.
    if (text.size() - at < 3 || text[at] != ':' || !isDigit(text[at + 1]) ||
        !isDigit(text[at + 2])) {
      return false;
    }
    at += 3;
    ++groups;
  }
  return groups == 1 || groups == 2;
}

}  // namespace

RunLog::Line RunLog::Line::make(Kind kind, std::optional<Date> at, std::int64_t t,
                                std::string text, Mark mark, std::int64_t n) {
  // Must run before the return, which moves `text` away.
  VELTO_PRE(t >= 0 && !isBlank(text), "a line with words, at a time since the start");
  VELTO_PRE(n >= 1, "a chapter number from 1");
  return Line{kind, at, t, std::move(text), mark, n};
}

std::optional<RunLog> RunLog::read(JSONValueRef value) {
  if (value.object() == nullptr ||
      !conversations_internal::isString(value["schema"], schema)) {
    return std::nullopt;
  }
  // One element past the bound is enough to tell a log that is too long.
  const auto items = reading::items(value["lines"], static_cast<std::int64_t>(maxLines) + 1);
  // An empty array passes and gives a log without lines; a missing one refuses the log.
  if (value["lines"].array() == nullptr || items.size() > maxLines) return std::nullopt;

  std::vector<Line> lines;
  lines.reserve(items.size());
  for (const JSONValue& item : items) {
    if (auto line = readLine(item)) lines.push_back(std::move(*line));
  }
  const auto work = value["work"].string();
  const JSONValueRef counts = value["counts"];
  // Counts that do not read go on as none, so make() counts the lines that were kept: five step
  // lines with one dropped give 4 steps.
  RunLog log = make(
      readItem(value["item"]),
      (work ? fromRawValue<Work>(*work) : std::nullopt).value_or(Work::item),
      reading::flag(eitherSpelling(value, "for_owner", "forOwner")), reading::flag(value["live"]),
      reading::sentText(eitherSpelling(value, "owner_name", "ownerName"), 200),
      reading::flag(eitherSpelling(value, "steps_kept_private", "stepsKeptPrivate")),
      logTime(eitherSpelling(value, "started_at", "startedAt")), std::move(lines),
      reading::countOrDigits(value["earlier"]), logCount(counts["milestones"]),
      logCount(counts["steps"]), readTakenOver(eitherSpelling(value, "taken_over", "takenOver")),
      readOutcome(value["outcome"]), reading::sentText(value["watchers"], 1000));
  VELTO_POST(log.lines.size() <= maxLines, "a bounded log");
  return log;
}

RunLog RunLog::make(std::optional<Item> item, Work work, bool forOwner, bool live,
                    std::optional<std::string> ownerName, bool stepsKeptPrivate,
                    std::optional<Date> startedAt, std::vector<Line> lines, std::int64_t earlier,
                    std::optional<std::int64_t> milestones, std::optional<std::int64_t> steps,
                    std::optional<TakenOver> takenOver, std::optional<Outcome> outcome,
                    std::optional<std::string> watchers) {
  VELTO_PRE(lines.size() <= maxLines, "a bounded log");
  VELTO_PRE(earlier >= 0 && milestones.value_or(0) >= 0 && steps.value_or(0) >= 0,
            "counts that are not negative");
  RunLog log;
  log.item = std::move(item);
  log.work = work;
  log.forOwner = forOwner;
  log.live = live;
  log.ownerName = std::move(ownerName);
  log.stepsKeptPrivate = stepsKeptPrivate;
  log.startedAt = startedAt;
  // Both counts come before `lines` is moved below; afterwards they would look at a moved-from
  // vector. A count that was given stands even when it differs from the lines, since it covers the
  // whole work.
  log.milestones = milestones ? *milestones : linesOfKind(lines, Kind::milestone);
  log.steps = steps ? *steps : linesOfKind(lines, Kind::step);
  log.lines = std::move(lines);
  log.earlier = earlier;
  log.takenOver = std::move(takenOver);
  log.outcome = std::move(outcome);
  log.watchers = std::move(watchers);
  return log;
}

RunLog RunLog::fromSteps(const std::vector<std::string>& steps,
                         const std::optional<std::string>& milestone, bool live) {
  // Fewer than 200 leaves room for the milestone line: 199 steps and a milestone make 200, the
  // most make() takes without a report.
  VELTO_PRE(steps.size() < maxLines, "a bounded list of steps");
  // Pointers into `steps`, which outlives this call. The blank steps are dropped first because the
  // milestone's mark depends on whether a step is left, and the last step's mark on which one is
  // last.
  std::vector<const std::string*> kept;
  for (const std::string& step : steps) {
    if (!isBlank(step)) kept.push_back(&step);
  }
  std::vector<Line> lines;
  lines.reserve(kept.size() + 1);
  if (milestone && !isBlank(*milestone)) {
    // At most one line of a live turn is marked `work`: the milestone here when no step follows,
    // else the last kept step below. Live steps "a", "" and "b" under "Plan" give Plan and a
    // `done`, b `work`.
    lines.push_back(Line::make(Kind::milestone, std::nullopt, 0, *milestone,
                               live && kept.empty() ? Mark::work : Mark::done, 1));
  }
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const bool current = live && i + 1 == kept.size();
    lines.push_back(
        Line::make(Kind::step, std::nullopt, 0, *kept[i], current ? Mark::work : Mark::done, 1));
  }
  RunLog log = make(std::nullopt, Work::run, true, live, std::nullopt, false, std::nullopt,
                    std::move(lines), 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                    std::nullopt);
  // The step count ties the lines back to `kept`: the milestone line is the one line that is not a
  // step.
  VELTO_POST(std::all_of(log.lines.begin(), log.lines.end(),
                         [](const Line& line) { return !line.at && line.n == 1; }) &&
                 linesOfKind(log.lines, Kind::step) == static_cast<std::int64_t>(kept.size()),
             "a log of the turn's steps, with no times");
  return log;
}

std::string RunLog::clock(std::int64_t seconds) {
  // The check's result is used as well as reported, so a negative number goes on as 0 and the text
  // still has the form of a clock.
  if (!VELTO_PRE(seconds >= 0, "whole seconds")) seconds = 0;
  std::string text =
      seconds < 3600
          ? fmt::format("{}:{:02}", (seconds % 3600) / 60, seconds % 60)
          : fmt::format("{}:{:02}:{:02}", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
  VELTO_POST(isClock(text), "a clock");
  return text;
}

std::string_view RunLog::glyph(Mark mark) {
  // In the order Mark declares its values, since the mark's number is the index. A mark put in the
  // middle needs its sign at the same place, or the later ones shift; one added at the end without
  // a sign gives an empty text. The views point at literals, so they stay valid after the call.
  static constexpr std::array<std::string_view, 8> kGlyphs{
      "\u2713", "\u2022", "\u2715", "\u21B3", "\u275D", "\u26A0", "\u25C6", "\u00B7"};
  const auto index = static_cast<std::size_t>(mark);
  return index < kGlyphs.size() ? kGlyphs[index] : std::string_view();
}

// Each form comes down to one number, `skipped`, the count of leading lines left out. The shown
// lines, the fold's count and the fold's milestone all follow from it.
RunLog::Cut RunLog::cut(Form form) const {
  // Signed, so that taking the form's bound from a shorter log gives a negative number, raised to
  // 0 later, instead of wrapping round.
  const auto count = static_cast<std::int64_t>(lines.size());
  std::int64_t skipped = 0;
  switch (form) {
    case Form::page:
      break;
    case Form::phone:
      skipped = std::max<std::int64_t>(0, count - static_cast<std::int64_t>(phoneLines));
      break;
    case Form::card: {
      std::vector<std::int64_t> positions;
      for (std::int64_t i = 0; i < count; ++i) {
        if (lines[static_cast<std::size_t>(i)].kind == Kind::milestone) positions.push_back(i);
      }
      // The second-to-last milestone's position, the only one's, or 0 when there is none.
      const std::int64_t start = positions.size() >= 2 ? positions[positions.size() - 2]
                                 : positions.size() == 1 ? positions[0]
                                                         : 0;
      // The later start wins. With 20 lines the last 8 begin at position 12: milestones at 3, 10
      // and 15 give a start of 10, so 12 are skipped and 8 shown; milestones at 3, 14 and 17 give
      // 14, so 6 are shown.
      skipped = std::max(count - static_cast<std::int64_t>(cardLines), start);
      break;
    }
  }
  skipped = std::max<std::int64_t>(0, skipped);

  Cut result;
  result.shown.assign(lines.begin() + skipped, lines.end());
  // Lines that came before the log count too: 5 earlier and 12 skipped make a fold of 17.
  result.folded = earlier + skipped;
  // Searches the skipped lines alone. The `earlier` ones are known just as a number, so a
  // milestone among them cannot be named.
  for (std::int64_t i = 0; i < skipped; ++i) {
    const Line& line = lines[static_cast<std::size_t>(i)];
    if (line.kind == Kind::milestone) {
      result.first = line.text;
      break;
    }
  }
  VELTO_POST(static_cast<std::int64_t>(result.shown.size()) + result.folded >= count,
             "every line shown or folded");
  return result;
}

std::string RunLog::earlierWords(const Cut& cut) const {
  VELTO_PRE(cut.folded > 0, "a cut that folds lines");
  // The word follows the step count of the whole work, not the kinds of the folded lines, so a
  // fold that holds a milestone may still say "steps".
  std::string words = std::to_string(cut.folded) + " earlier " +
                      (forOwner && steps > 0 ? "steps" : "lines");
  if (cut.first) words += std::string(kDot) + *cut.first;
  return words;
}

std::string RunLog::takenOverWords(std::string_view at) const {
  VELTO_PRE(takenOver.has_value() && !at.empty(), "a log of work that was taken over, and when");
  // The check above reports but does not stop the call, so the empty take-over is handled here
  // before it is read. A board item's log says "run", like a run's.
  return (takenOver ? takenOver->by : std::string("Someone")) + " took this over at " +
         std::string(at) + "; this " + (work == Work::session ? "session" : "run") +
         "'s later steps were not kept.";
}

std::optional<std::string> RunLog::privateStepsWords() const {
  if (!stepsKeptPrivate) return std::nullopt;
  return "Steps on " + (ownerName ? *ownerName + "'s" : std::string("its owner\u2019s")) +
         " computer stay with " + ownerName.value_or("them") + ".";
}

std::string RunLog::whatItDidWords() const {
  std::vector<std::string> parts;
  // A count of 0 is left out instead of being said: no milestones and 1 step give "1 step" alone.
  // The numbers are the log's totals, so they do not change with the form it is cut for.
  if (milestones >= 1) {
    parts.push_back(std::to_string(milestones) + " milestone" + (milestones == 1 ? "" : "s"));
  }
  if (steps >= 1) parts.push_back(std::to_string(steps) + " step" + (steps == 1 ? "" : "s"));
  std::string words = "What it did";
  if (!parts.empty()) words += std::string(kDot) + fmt::format("{}", fmt::join(parts, ", "));
  VELTO_POST(words.starts_with("What it did"), "the fold's words");
  return words;
}

}  // namespace velto
