// The sidebar's writes, operations of ChatAPI: marking rows read, muting a row, moving a
// row, sorting a section, showing agents or orgs apart, and editing the person's groups.
// Each is one tool call; a broken rule fails with UnexpectedFailure before anything is sent,
// and an answer that does not confirm the edit fails as unreadable.
#include <algorithm>
#include <set>
#include <type_traits>
#include <unordered_set>

#include "client/conversations/chat_api.h"
#include "client/conversations/chat_move_request.h"
#include "client/core/answer_reading.h"
#include "client/core/distinct_ids.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/directory/directory_arrange.h"
#include "client/directory/directory_group_change.h"
#include "client/directory/directory_layout.h"
#include "client/directory/directory_layout_answer.h"
#include "client/directory/directory_row_key.h"
#include "contract/check.h"

namespace velto {

namespace {

// Passed with each request through call(), so every write in these operations has the same time
// limit.
constexpr double kTimeout = 30.0;
// Compared with the list as the caller passed it, before repeats are dropped: 101 keys are refused
// even when two of them are equal.
constexpr std::size_t kMaxReadRows = 100;
constexpr std::size_t kMaxGroupRows = 500;
constexpr std::size_t kMaxGroupID = 40;
constexpr std::size_t kMaxName = 40;
constexpr std::string_view kReadTool = "velto_directory_read";
constexpr std::string_view kMuteTool = "velto_directory_mute";
constexpr std::string_view kMoveTool = "velto_directory_move";
constexpr std::string_view kSortTool = "velto_directory_sort";
constexpr std::string_view kSectionsTool = "velto_directory_sections";
constexpr std::string_view kGroupTool = "velto_directory_group";
constexpr std::string_view kApart = "apart";
constexpr std::string_view kTogether = "together";

// Stops an operation whose rule was already reported where it was broken.
void require(bool holds) {
  // Carries no message, unlike VELTO_REQUIRE, so it suits only rules that already have a report of
  // their own.
  if (!holds) throw UnexpectedFailure();
}

// The one way the writes below reach the server. The answer comes back as plain JSON because each
// operation has its own field to check before it trusts the rest.
JSONValue call(const ToolClient& tools, std::string_view tool, JSONValue::Object input) {
  return tools.call<JSONValue>(Tool(std::string(tool)), JSONValue(std::move(input)), kTimeout);
}

// Keeps the order of `keys`, which matters for `shown`: there the order is the order of the rows
// in the section.
JSONValue stringList(const std::vector<std::string>& keys) {
  JSONValue::Array items;
  items.reserve(keys.size());
  for (const std::string& key : keys) items.push_back(JSONValue(key));
  return JSONValue(std::move(items));
}

bool eachOnce(const std::vector<std::string>& keys) {
  return idsAreDistinct(keys, [](const std::string& key) { return key; });
}

// An absent list passes. The size is tested first, so an overlong list is refused without a search
// for repeats.
bool shownFits(const std::optional<std::vector<std::string>>& shown) {
  return !shown || (shown->size() <= DirectoryArrange::maxOrder && eachOnce(*shown));
}

bool isGroupID(std::string_view id) { return text::hasCharacterCount(id, 1, kMaxGroupID); }

// Absent passes, but a present empty text fails, since an id needs at least one character.
bool isOptionalGroupID(const std::optional<std::string>& id) { return !id || isGroupID(*id); }

// Whether a trimmed name holds 1 to 40 characters.
bool isName(std::string_view name) { return text::hasCharacterCount(name, 1, kMaxName); }

// Writes `expected` under "expectedVersion": the digits, null, or nothing for any.
void putExpected(JSONValue::Object& object, const DirectoryExpected& expected) {
  // Null and a missing key are different requests: `unplaced` writes an explicit null, while `any`
  // must leave the key out. The digits go out as text and are not checked here.
  switch (expected.kind()) {
    case DirectoryExpected::Case::version:
      object.insertOrAssign("expectedVersion", JSONValue(expected.digits()));
      break;
    case DirectoryExpected::Case::unplaced:
      object.insertOrAssign("expectedVersion", JSONValue(nullptr));
      break;
    case DirectoryExpected::Case::any: break;
  }
}

std::string_view word(bool apart) { return apart ? kApart : kTogether; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Reads and mutes

std::int64_t ChatAPI::markRead(const std::vector<std::string>& rows) const {
  // An empty list is refused instead of being sent as a request that names nothing; marking
  // everything is markAllRead's separate request.
  const bool fits = !rows.empty() && rows.size() <= kMaxReadRows &&
                    std::all_of(rows.begin(), rows.end(), [](const std::string& key) {
                      return DirectoryRowKey::isReadable(key);
                    });
  VELTO_REQUIRE(fits, "1 to 100 rows, by their keys");
  // A set of texts orders by bytes, which for UTF-8 is the order of the scalar values.
  const std::set<std::string> keys(rows.begin(), rows.end());
  // The set has dropped repeats and fixed the order, so the same rows make the same request
  // however they were passed: b, a, b is sent as a, b.
  const JSONValue answer =
      call(tools, kReadTool, {{"rowKeys", stringList({keys.begin(), keys.end()})}});
  // The result is the server's own count, not the number of keys sent.
  return reading::countOrDigits(answer["marked"]);
}

std::int64_t ChatAPI::markAllRead() const {
  // Sends "all" in place of "rowKeys", so no row limit applies here.
  const JSONValue answer = call(tools, kReadTool, {{"all", JSONValue(true)}});
  return reading::countOrDigits(answer["marked"]);
}

void ChatAPI::mute(std::string_view row, bool muted) const {
  // The first test admits Velto's row whatever isPlaceable says of it; move() has no such
  // exception.
  VELTO_REQUIRE(row == DirectoryRowKey::velto || DirectoryRowKey::isPlaceable(row),
                    "Velto's row, or a row the person can place, by its key");
  const JSONValue answer =
      call(tools, kMuteTool, {{"muted", JSONValue(muted)}, {"rowKey", JSONValue(row)}});
  // The answer must repeat the state asked for, in both directions: an unmute answered with
  // "muted": true fails just as a mute answered with false does.
  if (answer["muted"].boolValue() != muted) throw VeltoError::unreadable(kMuteTool);
}

// ---------------------------------------------------------------------------------------
// Layout writes

DirectoryLayoutAnswer ChatAPI::move(const ChatMoveRequest& request) const {
  // These names borrow from the request instead of copying it; the caller's request outlives them
  // because the answer is awaited here.
  const std::string_view row = request.row;
  const DirectorySectionKey& to = request.to;
  const DirectoryBefore& before = request.before;
  const std::optional<std::vector<std::string>>& shown = request.shown;
  const std::optional<std::string>& expectedVersion = request.expectedVersion;
  const std::string_view operationID = request.operationID;
  VELTO_REQUIRE(DirectoryRowKey::isPlaceable(row), "a row the person can place, by its key");
  // The key is read only when the kind is `before`, since the test stops at the first half for the
  // other kinds. Moving row A before row A is refused.
  VELTO_REQUIRE(before.kind() != DirectoryBefore::Case::before || *before.key() != row,
                    "before another row");
  // A fixed spot in a list or group needs the rows the person was looking at. A move to the end of
  // a group without `shown` fails; the same move into Pinned passes, and so does one into a group
  // whose sort picks the spot.
  VELTO_REQUIRE(shown || to == DirectorySectionKey::pinned() ||
                        before.kind() == DirectoryBefore::Case::sorted,
                    "shown with a spot outside Pinned");
  VELTO_REQUIRE(shownFits(shown), "the section's rows, each once");
  // A move carries a layout token, tested by isToken, whereas the group writes use version digits,
  // tested by isVersion. The two are not interchangeable.
  VELTO_REQUIRE(!expectedVersion || DirectoryLayout::isToken(*expectedVersion),
                    "a move's token");
  VELTO_REQUIRE(DirectoryWriteFields::isOperationID(operationID), "a lowercase operation id");

  // Kept in a variable because the answer is compared with this same text below.
  const std::string section = to.wire();
  JSONValue::Object input{{"operationId", JSONValue(operationID)},
                          {"rowKey", JSONValue(row)},
                          {"section", JSONValue(section)}};
  // The three spots take three forms: `end` sends null, `before` sends the other row's key, and
  // `sorted` sends no "before" at all. Writing null for `sorted` would ask for the end of the
  // section.
  if (before.kind() == DirectoryBefore::Case::end) {
    input.insertOrAssign("before", JSONValue(nullptr));
  } else if (before.kind() == DirectoryBefore::Case::before) {
    input.insertOrAssign("before", JSONValue(*before.key()));
  }
  if (shown) input.insertOrAssign("shown", stringList(*shown));
  if (expectedVersion) input.insertOrAssign("expectedVersion", JSONValue(*expectedVersion));

  const JSONValue answer = call(tools, kMoveTool, std::move(input));
  // The section's text must match for every move. Pinned also needs "pinned" to be true, and a
  // group needs its own id back, so an answer that names another group does not pass. Other
  // sections rest on the text alone.
  bool confirmed = answer["section"].string() == section;
  if (to == DirectorySectionKey::pinned()) {
    confirmed = confirmed && answer["pinned"].boolValue() == true;
  } else if (const std::optional<std::string> group = to.groupID()) {
    confirmed = confirmed && JSONValue::readText(answer["groupId"]) == group;
  }
  // Checked before the layout is read, so a caller never receives an arrangement from a move that
  // was not confirmed.
  if (!confirmed) throw VeltoError::unreadable(kMoveTool);
  return DirectoryLayoutAnswer::read(answer, kMoveTool);
}

DirectoryLayoutAnswer ChatAPI::sort(const DirectorySectionKey& section, DirectorySort sort,
                                    const std::optional<std::vector<std::string>>& shown,
                                    std::string_view operationID) const {
  VELTO_REQUIRE(section != DirectorySectionKey::pinned(),
                    "a list or a group: Pinned keeps the person's own order");
  // Unlike move(), a sort may leave `shown` out for any section it accepts; when given, the list
  // keeps the same size and no-repeat rules.
  VELTO_REQUIRE(shownFits(shown), "the section's rows, each once");
  VELTO_REQUIRE(DirectoryWriteFields::isOperationID(operationID), "a lowercase operation id");
  const std::string_view sortWord = rawValue(sort);
  JSONValue::Object input{{"operationId", JSONValue(operationID)},
                          {"section", JSONValue(section.wire())},
                          {"sort", JSONValue(sortWord)}};
  if (shown) input.insertOrAssign("shown", stringList(*shown));
  const JSONValue answer = call(tools, kSortTool, std::move(input));
  // The server must name the same sort word that was sent; another sort in the answer means this
  // one was not applied as asked.
  if (answer["sort"].string() != sortWord) throw VeltoError::unreadable(kSortTool);
  return DirectoryLayoutAnswer::read(answer, kSortTool);
}

DirectoryLayoutAnswer ChatAPI::sectionsAgentsApart(bool agentsApart,
                                                   std::string_view operationID) const {
  VELTO_REQUIRE(DirectoryWriteFields::isOperationID(operationID), "a lowercase operation id");
  // True becomes "apart" and false "together". Only "agents" is sent, so the request says nothing
  // about the orgs setting.
  const std::string_view sent = word(agentsApart);
  const JSONValue answer = call(
      tools, kSectionsTool, {{"agents", JSONValue(sent)}, {"operationId", JSONValue(operationID)}});
  if (answer["agents"].string() != sent) throw VeltoError::unreadable(kSectionsTool);
  return DirectoryLayoutAnswer::read(answer, kSectionsTool);
}

DirectoryLayoutAnswer ChatAPI::sectionsOrgsApart(bool orgsApart,
                                                 std::string_view operationID) const {
  VELTO_REQUIRE(DirectoryWriteFields::isOperationID(operationID), "a lowercase operation id");
  const std::string_view sent = word(orgsApart);
  const JSONValue answer = call(
      tools, kSectionsTool, {{"operationId", JSONValue(operationID)}, {"orgs", JSONValue(sent)}});
  // Read before the check, because the check may need the arrangement. Either proof is enough:
  // when "apart" was asked for and "orgs" is missing, an arrangement with orgsApart true still
  // confirms it. The write fails only when both disagree.
  DirectoryLayoutAnswer read = DirectoryLayoutAnswer::read(answer, kSectionsTool);
  // An older server confirms the orgs setting only through the arrangement it answers.
  if (answer["orgs"].string() != sent && read.arrangement.orgsApart != orgsApart) {
    throw VeltoError::unreadable(kSectionsTool);
  }
  return read;
}

// ---------------------------------------------------------------------------------------
// Group writes

DirectoryLayoutAnswer ChatAPI::group(const DirectoryGroupChange& change,
                                     std::string_view operationID,
                                     const DirectoryExpected& expected) const {
  // Every rule below stops the write: a group write sent against broken rules could change
  // or delete a group the person did not mean.
  VELTO_REQUIRE(DirectoryWriteFields::isOperationID(operationID), "a lowercase operation id");
  // Used twice: to drop the caller's expectation, and after the answer to demand the new group's
  // id.
  const bool creates = std::holds_alternative<DirectoryGroupChange::Create>(change.edit);
  // A create always expects nothing of the server, whatever the caller passed.
  const DirectoryExpected sentExpected = creates ? DirectoryExpected::any() : expected;

  // Starts with the field common to all edits; the visitor adds the fields of the edit held. A
  // rule broken inside the visitor throws before call() is reached, so a half-filled object is
  // never sent.
  JSONValue::Object input{{"operationId", JSONValue(operationID)}};
  std::visit(
      [&](const auto& edit) {
        using Edit = std::decay_t<decltype(edit)>;
        // The branches are chosen at compile time because the edit types have different members;
        // an ordinary `if` would not compile for all of them.
        if constexpr (std::is_same_v<Edit, DirectoryGroupChange::Create>) {
          // Trimmed before it is measured, so the text checked is the text sent: "  Work " counts
          // as 4 characters, and a blank name becomes empty and is refused.
          const std::string name(text::trimmed(edit.name));
          VELTO_REQUIRE(isOptionalGroupID(edit.before) && isOptionalGroupID(edit.after),
                            "a group, by its id");
          VELTO_REQUIRE(isName(name), "a name of 1 to 40 characters");
          // Holds views into the edit's own rows, which stay unchanged while the set is in use.
          std::unordered_set<std::string_view> keys;
          // Starts false for more than 500 rows, and then no key is inserted. Otherwise the first
          // failed insert settles it: for keys a, b, a the third insert returns false.
          bool once = edit.rows.size() <= kMaxGroupRows;
          for (const DirectoryGroupRow& row : edit.rows) {
            once = once && keys.insert(row.rowKey).second;
          }
          VELTO_REQUIRE(once, "at most 500 rows, each once");
          // Each row's own rules were reported when it was made.
          for (const DirectoryGroupRow& row : edit.rows) {
            // Tested again because the constructor of DirectoryGroupRow reports a broken rule but
            // still makes the row. Digits are read only for a `version` expectation, the one kind
            // tested for them.
            require(DirectoryRowKey::isPlaceable(row.rowKey) &&
                    (row.expected.kind() != DirectoryExpected::Case::version ||
                     DirectoryLayout::isVersion(row.expected.digits())));
          }
          input.insertOrAssign("action", JSONValue("create"));
          input.insertOrAssign("name", JSONValue(name));
          // Absent options are left out of a create. Compare the move edit below, where an absent
          // `before` is sent as null.
          if (edit.before) input.insertOrAssign("before", JSONValue(*edit.before));
          if (edit.after) input.insertOrAssign("after", JSONValue(*edit.after));
          if (edit.sort) input.insertOrAssign("sort", JSONValue(rawValue(*edit.sort)));
          if (!edit.rows.empty()) {
            JSONValue::Array rows;
            rows.reserve(edit.rows.size());
            for (const DirectoryGroupRow& row : edit.rows) {
              JSONValue::Object entry{{"rowKey", JSONValue(row.rowKey)}};
              // Each row's expectation goes into its own entry and is kept on a create, even
              // though the expectation for the group itself is dropped.
              putExpected(entry, row.expected);
              rows.push_back(JSONValue(std::move(entry)));
            }
            input.insertOrAssign("rows", JSONValue(std::move(rows)));
          }
        } else if constexpr (std::is_same_v<Edit, DirectoryGroupChange::Rename>) {
          const std::string name(text::trimmed(edit.name));
          VELTO_REQUIRE(isGroupID(edit.groupID), "a group, by its id");
          VELTO_REQUIRE(isName(name), "a name of 1 to 40 characters");
          input.insertOrAssign("action", JSONValue("rename"));
          input.insertOrAssign("groupId", JSONValue(edit.groupID));
          input.insertOrAssign("name", JSONValue(name));
        } else if constexpr (std::is_same_v<Edit, DirectoryGroupChange::Move>) {
          // Both neighbours may be absent, but the group being moved may not.
          VELTO_REQUIRE(isGroupID(edit.groupID) && isOptionalGroupID(edit.before) &&
                                isOptionalGroupID(edit.after),
                            "a group, by its id");
          input.insertOrAssign("action", JSONValue("move"));
          input.insertOrAssign("groupId", JSONValue(edit.groupID));
          // "before" is present in every group move: the neighbour's id, or an explicit null when
          // there is none. "after" is sent only when given.
          input.insertOrAssign("before",
                               edit.before ? JSONValue(*edit.before) : JSONValue(nullptr));
          if (edit.after) input.insertOrAssign("after", JSONValue(*edit.after));
        } else {
          // Takes whatever edit is not named above, so a new edit type with a `groupID` would
          // compile and be sent as a delete unless it gets its own branch first.
          VELTO_REQUIRE(isGroupID(edit.groupID), "a group, by its id");
          input.insertOrAssign("action", JSONValue("delete"));
          input.insertOrAssign("groupId", JSONValue(edit.groupID));
        }
      },
      change.edit);
  // Written after the edit's fields. For a create this is `any`, so the request has no top-level
  // "expectedVersion".
  putExpected(input, sentExpected);

  const JSONValue answer = call(tools, kGroupTool, std::move(input));
  DirectoryLayoutAnswer read = DirectoryLayoutAnswer::read(answer, kGroupTool);
  // A new group is of use to the caller only with its id, so a create without one fails. The other
  // edits already know their group and may be answered without it.
  if (creates && !read.groupID) throw VeltoError::unreadable(kGroupTool);
  return read;
}

// ---------------------------------------------------------------------------------------
// The records of the group writes

DirectoryGroupRow::DirectoryGroupRow(std::string rowKey_, DirectoryExpected expected_)
    : rowKey(std::move(rowKey_)), expected(std::move(expected_)) {
  // Tests the member, not the parameter, which has been moved from by now. A failure is reported
  // but the row is still made, so group() repeats the test before sending.
  VELTO_PRE(DirectoryRowKey::isPlaceable(rowKey), "a row, by its key");
  if (expected.kind() == DirectoryExpected::Case::version) {
    VELTO_PRE(DirectoryLayout::isVersion(expected.digits()), "a version, in its digits");
  }
}

DirectoryWriteFields::DirectoryWriteFields(std::string operationID_, DirectoryExpected expected_)
    : operationID(std::move(operationID_)), expected(std::move(expected_)) {
  // Also only a report: every layout and group write tests the operation id it is given again and
  // throws there.
  VELTO_PRE(isOperationID(operationID), "a lowercase operation id");
}

bool DirectoryWriteFields::isOperationID(std::string_view id) {
  // An upper-case id is refused, not converted: a UUID with F in place of f differs from its
  // lower-cased form.
  return isUUIDString(id) && lowercasedUUID(id) == id;
}

}  // namespace velto
