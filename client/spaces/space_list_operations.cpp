// The operations of SpacesAPI on the list of spaces, the management list, counts, read marks
// and tags.
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/no_input.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_count_row.h"
#include "client/spaces/space_counts.h"
#include "client/spaces/space_management.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/space_summary.h"
#include "client/spaces/space_tag_chip.h"
#include "client/spaces/spaces_api.h"

namespace velto {

using reading::hasCharacters;
using spaces_internal::kTimeout;

// Lists the person's spaces and keeps their counts, read marks and tags, one server tool call at a
// time. Each operation checks its input where it takes any, calls through `tools` with the shared
// timeout and turns the JSON answer into values. list and tagChips drop repeated ids before they
// check that the ids are distinct. list and management use the same tool, and the "management"
// member selects the second form.
std::string SpacesAPI::serverOrigin() const { return tools.server().origin(); }

// Makes at most two calls. The second happens only when `working` was asked for and refused as
// invalid input; it carries the tag alone, so a second refusal is rethrown and the recursion ends.
// A caller that asked for working spaces may therefore get the plain list.
std::vector<SpaceSummary> SpacesAPI::list(const SpacesListRequest& request) const {
  const auto& tag = request.tag;
  const auto& working = request.working;
  VELTO_REQUIRE(!tag || hasCharacters(*tag, 1, 40), "a tag of 1 to 40 characters");
  JSONValue::Object input;
  if (tag) input.insertOrAssign("tag", *tag);
  // The member is sent only when true, so a plain request also works with a server that does not
  // know it.
  if (working) input.insertOrAssign("working", true);
  JSONValue answer;
  try {
    answer = tools.call<JSONValue>("velto_spaces", JSONValue(std::move(input)), kTimeout);
  } catch (const VeltoError& error) {
    // A server that does not know "working" refuses it; the plain list is what it can give.
    if (working && error.code == VeltoError::Code::invalidInput) return list({.tag = tag});
    throw;
  }
  // A missing or non-array "spaces" is an error, so a caller can tell an unreadable answer from a
  // person with no spaces.
  if (!answer["spaces"].array()) throw VeltoError::unreadable("velto_spaces");
  auto spaces = reading::records(answer["spaces"], space_reading::listBound, &SpaceSummary::read);
  const auto spaceID = [](const SpaceSummary& space) -> const std::string& { return space.id; };
  // The first record of an id wins and the server's order stays. With ids a, b, a the result is a,
  // b, and the check below then holds.
  space_reading::keepFirstOfEachID(spaces, spaceID);
  VELTO_ENSURE(space_reading::idsAreDistinct(spaces, spaceID), "each space is listed once");
  return spaces;
}

// The filter travels as a nested object, and an empty one is still sent, because the "management"
// member itself asks for this form. The result is none when the page reader does not accept the
// answer, so none is not the same as a page without rows.
std::optional<SpaceManagementPage> SpacesAPI::management(
    const SpaceManagementFilter& filter) const {
  const auto answer = tools.call<JSONValue>(
      "velto_spaces", JSONValue(JSONValue::Object{{"management", filter.json()}}), kTimeout);
  return SpaceManagementPage::read(answer);
}

SpaceCounts SpacesAPI::counts() const {
  const auto answer = tools.call<JSONValue>("velto_space_counts", NoInput{}, kTimeout);
  SpaceCounts counts = SpaceCounts::read(answer);
  // Rows are matched to spaces by id, so two rows with one id would leave it open which count
  // applies.
  VELTO_ENSURE(
      space_reading::idsAreDistinct(
          counts.spaces, [](const SpaceCountRow& row) -> const std::string& { return row.id; }),
      "each space is counted once");
  return counts;
}

std::int64_t SpacesAPI::markRead(const std::string& conversationID, const std::string& upTo) const {
  VELTO_REQUIRE(isID(conversationID) && isID(upTo),
                       "a conversation and one of its messages, by their ids");
  const auto answer = tools.call<JSONValue>(
      "velto_conversation_read",
      JSONValue(JSONValue::Object{{"conversationId", conversationID}, {"upTo", upTo}}), kTimeout);
  // The result is the unread count the server reports after the mark, not a number worked out
  // here.
  const std::int64_t unread = reading::countOrDigits(answer["unread"]);
  VELTO_ENSURE(unread >= 0, "unread is a count");
  return unread;
}

std::vector<SpaceTagChip> SpacesAPI::tagChips() const {
  const auto answer = tools.call<JSONValue>("velto_space_tag_list", NoInput{}, kTimeout);
  auto chips = reading::records(answer["tags"], space_reading::listBound, &SpaceTagChip::read);
  // The lambda returns the id by value because `id()` is a call, not a stored member as in list.
  const auto chipID = [](const SpaceTagChip& chip) { return chip.id(); };
  space_reading::keepFirstOfEachID(chips, chipID);
  VELTO_ENSURE(space_reading::idsAreDistinct(chips, chipID), "each chip once");
  return chips;
}

// One tool both adds and removes: "remove" is sent only when true, and without it the tag is set.
// The result is true only when the server says "changed", so false can mean the tag already stood
// as asked.
bool SpacesAPI::setTag(const SpacesSetTagRequest& request) const {
  const auto& spaceID = request.spaceID;
  const auto& tag = request.tag;
  const auto& scope = request.scope;
  const auto& remove = request.remove;
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  VELTO_REQUIRE(hasCharacters(tag, 1, 40), "a tag of 1 to 40 characters");
  JSONValue::Object input{
      {"spaceId", spaceID}, {"tag", tag}, {"scope", std::string(rawValue(scope))}};
  if (remove) input.insertOrAssign("remove", true);
  const auto answer =
      tools.call<JSONValue>("velto_space_tag_set", JSONValue(std::move(input)), kTimeout);
  return reading::flag(answer["changed"]);
}

}  // namespace velto
