/*
 * Sorts the cap writer's answer into one case of ImproveStep by its "status" text. Anything that
 * matches no branch falls through to the refusal at the end.
 */
#include "client/caps/improve_step.h"

#include <utility>

#include "client/caps/cap_link.h"
#include "client/core/answer_reading.h"

namespace velto {

namespace {

constexpr std::int64_t kMostAssumptions = 200;

}  // namespace

ImproveStep ImproveStep::read(JSONValueRef answer) {
  if (answer.object() != nullptr) {
    if (const auto status = answer["status"].string()) {
      if (*status == "written") {
        if (auto review = CapChangeReview::read(answer["change"])) {
          return {Written{std::move(*review)}};
        }
        // Returns here, so a "message" sent with an unreadable "change" is not used: the text
        // below would speak of a change not made, while this one was written.
        return {Refused{"Velto wrote a change it couldn't show."}};
      }
      if (*status == "question") {
        return {Question{JSONValue::readText(answer["sessionId"]).value_or(""),
                         JSONValue::readText(answer["question"]).value_or("Velto has a question."),
                         reading::displayTexts(answer["assumptions"], kMostAssumptions)}};
      }
      if (*status == "needs_key") {
        return {NeedsKey{
            JSONValue::readText(answer["message"]).value_or("Add a connection it needs first."),
            CapLink::openable(JSONValue::readText(answer["url"]))}};
      }
    }
  }
  // Also reached with an unknown status: {"status": "busy", "next": "Wait a little"} gives Refused
  // "Wait a little", as "message" is missing.
  auto reason = JSONValue::readText(answer["message"]);
  if (!reason) reason = JSONValue::readText(answer["next"]);
  return {Refused{reason.value_or("Velto didn't change it.")}};
}

}  // namespace velto
