// The operations of CapsAPI on the suggestions about the person's caps: listing and dismissing.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/caps/cap_suggestion.h"
#include "client/caps/caps_api.h"
#include "client/core/answer_reader.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr const char* kListTool = "velto_cap_suggestion_list";

// The most suggestions read from one answer; later ones are never read.
constexpr std::size_t kMostSuggestions = 1000;

// "capId" is left out entirely (not null) when no cap is given.
struct SuggestionListInput {
  std::optional<std::string> capId;
};
VELTO_STORED_FIELDS(SuggestionListInput, capId)

struct SuggestionIdInput {
  std::string suggestionId;
};
VELTO_STORED_FIELDS(SuggestionIdInput, suggestionId)

}  // namespace

// Only the ids are compared: two suggestions with the same words and different ids count as
// distinct.
bool idsAreDistinct(const std::vector<CapSuggestion>& list) {
  return space_reading::idsAreDistinct(list, [](const CapSuggestion& element) { return element.id; });
}

std::vector<CapSuggestion> CapsAPI::suggestions(const std::optional<std::string>& capId) const {
  // An absent cap passes the check, but a given one needs at least one character, so an empty
  // string is not a way to ask without a cap.
  VELTO_REQUIRE(!capId || text::hasCharacterCount(*capId, 1, maxCapID), "a cap is named by its id");
  const auto answer = tools.call<JSONValue>(kListTool, SuggestionListInput{capId}, kTimeout);
  // Declared outside the try block so that the list outlives the reader and its path, and so that
  // the checks below run outside the catch.
  std::optional<std::vector<CapSuggestion>> read;
  try {
    StoredPath path;
    const AnswerReader in(answer, path);
    read = in.optionalList<CapSuggestion>("suggestions", kMostSuggestions);
  } catch (const DecodingError&) {
    throw VeltoError::unreadable(kListTool);
  }
  // An absent list is not the same as an empty one: an empty "suggestions" array passes and gives
  // an empty vector, while a missing member is treated like an answer that failed to decode.
  if (!read) throw VeltoError::unreadable(kListTool);
  // A repeated id fails the whole call, unlike CapTryForm::list(), which keeps the first form and
  // drops the repeat.
  if (!VELTO_POST(idsAreDistinct(*read), "each suggestion once")) throw UnexpectedFailure();
  return std::move(*read);
}

JSONValue CapsAPI::dismiss(const std::string& suggestionId) const {
  VELTO_REQUIRE(text::hasCharacterCount(suggestionId, 1, maxSuggestionID),
                     "a suggestion is named by its id");
  return tools.call<JSONValue>("velto_cap_suggestion_dismiss", SuggestionIdInput{suggestionId},
                               kTimeout);
}

}  // namespace velto
