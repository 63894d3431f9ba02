// The operations of SharedAPI: listing the caps granted to the person and running them,
// memory caps read through coverage, recall and show.
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "client/caps/internal/run_failure.h"
#include "client/caps/shared_api.h"
#include "client/core/answer_reading.h"
#include "client/core/no_input.h"
#include "client/core/server_refusal.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr const char* kListTool = "velto_held_cap_list";
constexpr const char* kRunTool = "velto_cap_run";
constexpr std::size_t kLongestName = 40;
constexpr std::size_t kLongestHandle = 200;
constexpr std::size_t kLongestSkipped = 200;
constexpr std::size_t kLongestCursor = 500;

// No cursor passes, as the first request has none to give; an empty one does not, since the
// shortest is 1 character.
bool isCursor(const std::optional<std::string>& cursor) {
  return !cursor || text::hasCharacterCount(*cursor, 1, kLongestCursor);
}

// A rule about what the server sent: a broken one is refused, the answer unreadable.
void ensureRead(bool holds, const char* phrase) {
  if (!holds) throw reading::refuse(kRunTool, "result", phrase);
}

// The member `key` of a run's result.
JSONValueRef member(const JSONValue::Object& result, std::string_view key) {
  // A missing key and a value of the wrong kind look alike to the callers, which only ask the
  // reference for the kind they need.
  return result.find(key);
}

// The texts of an array, each element required to be text; none when any is not.
std::optional<std::vector<std::string>> allTexts(JSONValueRef array) {
  // Keeps "no list" apart from "an empty list": a recall that finds nothing sends [] and still
  // reads, one without the member does not.
  if (array.array() == nullptr) return std::nullopt;
  std::vector<std::string> out;
  for (const JSONValue& item : reading::items(array, SharedAPI::maxPassagesRead)) {
    const auto text = item.string();
    // One element that is not text voids the list. Leaving it out would move the later passages up
    // against the wrong handles: ["h1", 5, "h3"] would pair "h3" with the second passage.
    if (!text) return std::nullopt;
    out.emplace_back(*text);
  }
  return out;
}

}  // namespace

std::vector<GrantedCap> SharedAPI::granted() const {
  const auto answer = tools.call<JSONValue>(kListTool, NoInput{}, kTimeout);
  // Tested before the loop so that a malformed answer is not mistaken for a person with no granted
  // caps.
  if (answer["granted"].array() == nullptr) throw VeltoError::unreadable(kListTool);
  std::vector<GrantedCap> caps;
  std::set<std::string, std::less<>> seen;
  for (const JSONValue& element :
       reading::items(answer["granted"], GrantedCap::maxGrantedRead)) {
    auto cap = GrantedCap::read(element);
    // An element that does not read is passed over before its id is noted, so it cannot shut out a
    // later one. Ids a, b, a give a, b, with the data of the first a. The set holds its own copy
    // of the id, so the move below leaves it intact.
    if (!cap || !seen.insert(cap->capId).second) continue;
    caps.push_back(std::move(*cap));
  }
  if (!VELTO_POST(caps.size() == seen.size(), "each granted cap once")) {
    throw VeltoError::unreadable(kListTool);
  }
  return caps;
}

// sources, recall and show all go through here and leave the check of capId to it; recall and show
// check their own arguments first.
JSONValue::Object SharedAPI::run(const std::string& capId, const std::string& operation,
                                 const JSONValue::Object& input) const {
  VELTO_REQUIRE(text::hasCharacterCount(capId, 1, GrantedCap::maxCapID), "a cap is named by its id");
  VELTO_REQUIRE(text::hasCharacterCount(operation, 1, kLongestName), "an operation, by its name");
  const JSONValue body =
      JSONValue::Object{{"capId", capId}, {"operation", operation}, {"input", input}};
  const auto answer = tools.call<JSONValue>(kRunTool, body, kTimeout);
  const auto ok = answer["ok"].boolValue();
  // Asks whether "ok" is a Boolean at all; the next line asks for its value. This is stricter than
  // throwIfNotOK, which lets an answer without "ok" pass.
  if (!ok) throw VeltoError::unreadable(kRunTool);
  // An "error" of {"code": "unauthorized", "message": "Ask the owner\nfor access"} is thrown as
  // upstream with "Ask the owner".
  if (!*ok) throw caps_internal::runFailure(answer["error"], caps_internal::kRunNotRead);
  const JSONValue::Object* result = answer["result"].object();
  if (result == nullptr) throw VeltoError::unreadable(kRunTool);
  // Copied out, because `result` points into `answer`, which ends with this call.
  return *result;
}

std::vector<std::string> SharedAPI::sources(const std::string& capId) const {
  const JSONValue::Object result = run(capId, "coverage", {});
  const JSONValueRef listed = member(result, "sources");
  if (listed.array() == nullptr) throw VeltoError::unreadable(kRunTool);
  std::vector<std::string> out;
  for (const JSONValue& item : reading::items(listed, maxSourcesRead)) {
    if (const auto text = item.string()) out.emplace_back(*text);
  }
  return out;
}

SharedRecall SharedAPI::recall(const std::string& capId, const std::string& query,
                               const std::optional<std::string>& cursor) const {
  // Trimming serves only the blank test. " tax " is sent with its spaces, and they count towards
  // the limit.
  VELTO_REQUIRE(!text::trimmed(query).empty() && text::hasCharacterCount(query, 1, longestQuery),
                     "something to search for, of at most 2,000 characters");
  VELTO_REQUIRE(isCursor(cursor), "a cursor an earlier answer gave");
  JSONValue::Object input{{"query", query}};
  if (cursor) input.insertOrAssign("cursor", *cursor);
  const JSONValue::Object result = run(capId, "recall", input);

  auto handles = allTexts(member(result, "handles"));
  auto passages = allTexts(member(result, "passages"));
  // Compared after both lists were cut to the same maxPassagesRead, so 1,200 handles with 1,200
  // passages still pair as 1,000 each. It must come before the SharedRecall is made, whose
  // constructor only reports a mismatch.
  if (!handles || !passages || handles->size() != passages->size()) {
    throw VeltoError::unreadable(kRunTool);
  }
  for (const std::string& handle : *handles) {
    // The same bounds that show demands, so every handle of a recall can be passed on to it.
    if (!text::hasCharacterCount(handle, 1, kLongestHandle)) throw VeltoError::unreadable(kRunTool);
  }
  std::vector<std::string> sources;
  for (const JSONValue& item : reading::items(member(result, "sources"), maxSourcesRead)) {
    // Keeps the place of an entry that is not text: ["a", 7, "b"] gives "a", "", "b" here, while
    // sources() gives "a", "b".
    sources.emplace_back(item.string().value_or(""));
  }
  std::vector<std::string> skipped;
  for (const JSONValue& item : reading::items(member(result, "skipped"), maxPassagesRead)) {
    // Skipped entries pair with nothing, so one that is not text of 1 to 200 characters is dropped
    // without refusing the recall.
    if (auto text = reading::stringOfLength(item, 1, kLongestSkipped)) {
      skipped.push_back(std::move(*text));
    }
  }
  SharedRecall recall(std::move(*handles), std::move(*passages), std::move(sources),
                      std::move(skipped),
                      reading::stringOfLength(member(result, "cursor"), 1, reading::kAnyLength));
  // Checks the members of `recall`, as the local lists have been moved from.
  ensureRead(recall.handles.size() == recall.passages.size(), "a handle for each passage");
  return recall;
}

SharedPage SharedAPI::show(const std::string& capId, const std::string& handle,
                           const std::optional<std::string>& cursor) const {
  VELTO_REQUIRE(text::hasCharacterCount(handle, 1, kLongestHandle), "an original, by its handle");
  VELTO_REQUIRE(isCursor(cursor), "a cursor the page before gave");
  JSONValue::Object input{{"handle", handle}};
  if (cursor) input.insertOrAssign("cursor", *cursor);
  const JSONValue::Object result = run(capId, "show", input);

  const auto found = member(result, "found").boolValue();
  if (!found) throw VeltoError::unreadable(kRunTool);
  // A cursor sent with "found" false is dropped, which keeps SharedPage's rule. An empty cursor
  // becomes none, so a `next` that is present is something to ask with.
  SharedPage page(*found, std::string(member(result, "text").string().value_or("")),
                  *found ? reading::stringOfLength(member(result, "cursor"), 1, reading::kAnyLength)
                         : std::nullopt);
  ensureRead(!page.next || page.found, "only a page found goes on");
  return page;
}

}  // namespace velto
