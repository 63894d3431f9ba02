/*
 * Turns the JSON list of mail a run filed into rows and builds the sentences and the card id shown
 * for each. list hands each element it reads, with its position, to read, which fills the optional
 * members one at a time, so a member that is missing or unusable leaves a gap and does not reject
 * the row. line, detail and cardID then work from the stored values alone.
 */
#include "client/agents/agent_run_filed.h"

#include <utility>

#include "client/agents/gmail_link.h"
#include "client/agents/internal/agent_reading.h"
#include "client/agents/result_words.h"
#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::string_view kDot = " \u00B7 ";
constexpr std::string_view kFiledPrefix = "filed:";

// A filed row's card id: a card id (as sent) that begins "filed:".
std::optional<std::string> filedCardID(JSONValueRef value) {
  const auto id = value.string();
  if (!id || !id->starts_with(kFiledPrefix) || !agents_internal::isCardID(*id)) {
    return std::nullopt;
  }
  return std::string(*id);
}

}  // namespace

std::optional<std::vector<AgentRunFiled>> AgentRunFiled::list(JSONValueRef value) {
  if (value.array() == nullptr) return std::nullopt;
  std::vector<AgentRunFiled> rows;
  std::int64_t index = 0;
  for (const JSONValue& item : JSONValue::readItems(value, listBound)) {
    if (auto row = read(item, index)) rows.push_back(std::move(*row));
    // Counts elements that gave no row too: if the second of three elements is a string, the rows
    // get ids 0 and 2.
    ++index;
  }
  return rows;
}

std::optional<AgentRunFiled> AgentRunFiled::read(JSONValueRef json, std::int64_t index) {
  if (json.object() == nullptr) return std::nullopt;
  AgentRunFiled row;
  row.id = index;
  row.row = reading::whole(json["row"]);
  row.filedID = filedCardID(json["id"]);
  row.from = ResultWords::clipped(json["from"]);
  row.subject = ResultWords::clipped(json["subject"]);
  row.did = ResultWords::did(json["did"].string());
  row.reason = reading::trimmedText(json["reason"], 200);
  const JSONValueRef feedback = json["feedback"];
  // A null "feedback" is present but no object, so the row is offered and not answered.
  row.offered = feedback.has_value();
  row.answered = feedback.object() != nullptr;
  if (row.answered) row.answeredAt = reading::time(feedback["at"]);
  row.gmailLink =
      GmailLink::url(json["gmail"].string(),
                     conversations_internal::firstPresent(json, "threadId", "thread_id").string());
  VELTO_POST(!row.did.empty(), "what was done, in words");
  return row;
}

std::string AgentRunFiled::line() const {
  if (from && subject) return *from + std::string(kDot) + *subject;
  if (from) return *from;
  if (subject) return *subject;
  return "An email";
}

std::string AgentRunFiled::detail() const {
  return reason ? did + std::string(kDot) + *reason : did;
}

std::string AgentRunFiled::answeredWords(std::optional<Date> at) {
  return ResultWords::youSaid("Should've shown me", std::nullopt, at);
}

std::optional<std::string> AgentRunFiled::cardID(std::string_view cycle) const {
  VELTO_PRE(isUUIDString(cycle), "a run by its id");
  std::optional<std::string> card = filedID;
  // The server's own id wins. Without it the id is built from the run and the row: row 3 gives
  // "filed:", the lower-cased cycle, then ":3". With neither there is no card.
  if (!card && row) {
    card = std::string(kFiledPrefix) + text::lowercased(cycle) + ":" + std::to_string(*row);
  }
  VELTO_POST(!card || card->starts_with(kFiledPrefix), "a filed row's card");
  return card;
}

}  // namespace velto
