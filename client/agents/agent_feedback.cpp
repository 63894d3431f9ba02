/*
 * Builds feedback writes, tests whether they may be sent, and decodes the feedback that comes
 * back. AgentFeedbackWrite::make reports broken rules but still returns a value, and encoded
 * checks nothing, so passesSendRule has to be asked between the two. On the way in, a page decodes
 * its records, and each record reads the same JSON object twice: once as its current revision and
 * once for its list of revisions.
 */
#include "client/agents/agent_feedback.h"

#include <algorithm>
#include <utility>

#include "client/agents/agent_time.h"
#include "client/core/answer_reader.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

using Operation = AgentFeedbackWrite::Operation;

// An absent id passes, so a caller that needs one must test for it separately, as passesSendRule
// does.
bool isOptionalUUID(const std::optional<std::string>& id) { return !id || isUUIDString(*id); }

// Blankness is judged on the trimmed text but length on the text as given, so surrounding spaces
// count towards maxWords.
bool isWords(const std::optional<std::string>& body) {
  return body && !text::trimmed(*body).empty() && text::characterCount(*body) <= AgentFeedbackWrite::maxWords;
}

}  // namespace

AgentFeedbackAbout AgentFeedbackAbout::make(std::optional<std::string> runID, std::optional<std::string> itemID) {
  VELTO_PRE(isOptionalUUID(runID), "a run named by Core's id");
  VELTO_PRE(isOptionalUUID(itemID), "an item named by Core's id");
  return AgentFeedbackAbout{std::move(runID), std::move(itemID)};
}

AgentFeedbackWrite AgentFeedbackWrite::make(std::string agent, Operation operation,
                                            std::optional<std::string> feedbackID, std::optional<std::string> body,
                                            std::optional<std::string> correctedExample,
                                            std::optional<AgentFeedbackAbout> about,
                                            std::optional<std::int64_t> expectedRevision, std::string key) {
  VELTO_PRE(reading::hasCharacters(agent, 1, 200), "an agent is named by its id or @slug");
  // Compares two truths: a give without an id is true == true and passes, while a revise without
  // one is false == true and is reported.
  VELTO_PRE((operation == Operation::give) == !feedbackID, "only new feedback names none");
  VELTO_PRE(isOptionalUUID(feedbackID), "feedback is named by its id");
  VELTO_PRE(operation == Operation::give || (expectedRevision && *expectedRevision >= 1),
            "a change names the revision it was made from");
  VELTO_PRE(operation == Operation::withdraw || isWords(body), "feedback holds the person's words");
  VELTO_PRE(!correctedExample || reading::hasCharacters(*correctedExample, 1, maxWords),
            "an example of at most 20000 characters");
  VELTO_PRE(reading::hasCharacters(key, 8, 200), "a write's key");
  // The two std::nullopt members are about and expectedRevision, which the switch fills only for
  // operations that take them. An expectedRevision passed with a give is therefore dropped, but a
  // feedbackID passed with a give is kept, and passesSendRule then refuses the write.
  AgentFeedbackWrite write{std::move(agent), operation, std::move(feedbackID), std::move(body),
                           std::move(correctedExample), std::nullopt, std::nullopt, std::move(key)};
  switch (operation) {
    case Operation::give:
      // An about that names neither a run nor an item is left out, so encoded writes no "about"
      // key for it.
      if (about && !about->isEmpty()) write.about = std::move(about);
      break;
    case Operation::revise:
      write.expectedRevision = expectedRevision;
      break;
    case Operation::withdraw:
      // Both texts were moved in above and are cleared here. The example has already been checked
      // by then, so one that is too long is reported even for a withdraw.
      write.body.reset();
      write.correctedExample.reset();
      write.expectedRevision = expectedRevision;
      break;
  }
  return write;
}

// The members are public and make returns a value even after a broken rule, so this looks at what
// the write holds now instead of relying on make.
bool AgentFeedbackWrite::passesSendRule() const {
  if (!reading::hasCharacters(idempotencyKey, 8, 200)) return false;
  if (correctedExample && !reading::hasCharacters(*correctedExample, 1, maxWords)) return false;
  // A give must hold no id. The other operations need a UUID and a revision of at least 1, and
  // each optional is tested before it is dereferenced.
  if (operation == Operation::give) {
    if (feedbackID) return false;
  } else if (!feedbackID || !isUUIDString(*feedbackID) || !expectedRevision || *expectedRevision < 1) {
    return false;
  }
  return operation == Operation::withdraw || isWords(body);
}

JSONValue AgentFeedbackWrite::encoded() const {
  JSONValue::Object input{{"agent", agent},
                          {"operation", std::string(rawValue(operation))},
                          {"idempotencyKey", idempotencyKey}};
  if (feedbackID) input.insertOrAssign("feedbackId", *feedbackID);
  if (body) input.insertOrAssign("body", *body);
  if (correctedExample) input.insertOrAssign("correctedExample", *correctedExample);
  if (about) input.insertOrAssign("about", encodeStored(*about));
  if (expectedRevision) input.insertOrAssign("expectedRevision", *expectedRevision);
  return input;
}

std::optional<Date> AgentFeedbackRevision::updated() const {
  return updatedAt ? AgentTime::date(*updatedAt) : std::nullopt;
}

AgentFeedbackRevision StoredCoding<AgentFeedbackRevision>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  AgentFeedbackRevision revision;
  revision.id = in.required<std::string>("id");
  revision.revision = in.required<std::int64_t>("revision");
  revision.state = in.required<std::string>("state");
  revision.body = in.required<std::string>("body");
  revision.correctedExample = in.optional<std::string>("correctedExample");
  revision.context = in.optional<AgentFeedbackRevision::Context>("context");
  revision.updatedAt = in.optional<std::string>("updatedAt");
  revision.delivery = in.optional<AgentFeedbackRevision::Delivery>("delivery");
  revision.response = in.optional<AgentFeedbackRevision::Response>("response");
  revision.rule = in.optional<AgentFeedbackRevision::Rule>("rule");
  // An absent list stays none, which keeps it distinct from a list that was sent empty.
  revision.briefInclusions =
      in.optionalList<AgentFeedbackRevision::Inclusion>("briefInclusions", AgentFeedbackRevision::maxListed);
  return revision;
}

AgentFeedback StoredCoding<AgentFeedback>::decode(const JSONValue& value, StoredPath& path) {
  AgentFeedback feedback{decodeStored<AgentFeedbackRevision>(value, path), {}};
  const AnswerReader in(value, path);
  // Elements are decoded as plain revisions, so a "revisions" key inside one of them is not
  // followed.
  auto revisions = in.optionalList<AgentFeedbackRevision>("revisions", AgentFeedbackRevision::maxListed);
  if (revisions && !revisions->empty()) {
    // Revisions sent as 3, 1, 2 become 1, 2, 3. Two with the same number are both kept, in the
    // order sent.
    std::stable_sort(revisions->begin(), revisions->end(),
                     [](const auto& a, const auto& b) { return a.revision < b.revision; });
    feedback.revisions = std::move(*revisions);
  } else {
    // Copying current here means a decoded record has at least one revision. A list that was sent
    // is used as it is, without adding current to it.
    feedback.revisions = {feedback.current};
  }
  return feedback;
}

AgentFeedbackPage StoredCoding<AgentFeedbackPage>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  AgentFeedbackPage page;
  page.feedback = in.list<AgentFeedback>("feedback", AgentFeedbackRevision::maxListed);
  page.hasMore = in.optional<bool>("hasMore");
  auto cursor = in.optional<std::string>("nextCursor");
  // A cursor of unusable length is dropped without failing the page: at 2001 characters the
  // records still arrive, nextCursor is none, and hasMore keeps whatever was sent.
  if (cursor && reading::hasCharacters(*cursor, 1, AgentFeedbackPage::maxCursor)) page.nextCursor = std::move(cursor);
  return page;
}

}  // namespace velto
