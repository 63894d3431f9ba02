// The operations of KeysAPI on the person's keys.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/answer_reader.h"
#include "client/core/answer_reading.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/keys/internal/list_bound.h"
#include "client/keys/internal/operation_rules.h"
#include "client/keys/keys_api.h"

namespace velto {

namespace {

using keys_internal::kTimeout;
using keys_internal::requireAnswer;

// ---- The input of each operation.

struct ListInput {
  bool detail = true;
};
VELTO_STORED_FIELDS(ListInput, detail)

struct KeyInput {
  std::string keyId;
};
VELTO_STORED_FIELDS(KeyInput, keyId)

struct AddInput {
  std::string service;
  std::optional<std::string> keyId;
  std::optional<std::vector<std::string>> extras;
};
VELTO_STORED_FIELDS(AddInput, service, keyId, extras)

struct GoogleInput {
  std::string service;
  bool disclosed = false;
  bool warned = false;
  std::string disclosure;
};
VELTO_STORED_FIELDS(GoogleInput, service, disclosed, warned, disclosure)

struct RemoveInput {
  std::string keyId;
  // Sent as true, this is what tells a removal apart from uses(), which calls the same tool with
  // the id alone.
  bool confirm = true;
  bool deleteData = false;
};
VELTO_STORED_FIELDS(RemoveInput, keyId, confirm, deleteData)

struct RefreshInput {
  std::string keyId;
  std::string what;
};
VELTO_STORED_FIELDS(RefreshInput, keyId, what)

struct AskInput {
  std::string key;
  std::optional<std::string> question;
};
VELTO_STORED_FIELDS(AskInput, key, question)

// The answer of the remove tool asked without confirmation.
struct UsesAnswer {
  std::vector<KeyUse> wouldStop;
};

// Checks the length only, not the form of the id.
bool isKeyID(std::string_view id) { return text::hasCharacterCount(id, 1, 40); }

// The most keys a listing reads.
constexpr std::int64_t kListedKeys = 1000;

constexpr std::size_t kNotes = 50;
constexpr std::size_t kMakers = 500;
// Counted in UTF-16 code units, so a character outside the basic plane takes two: 1,000 such emoji
// already fill the limit.
constexpr std::size_t kQuestionUnits = 2000;

}  // namespace

// Stands outside the unnamed namespace because a specialisation must be declared in a namespace
// that encloses its primary template.
template <>
struct StoredCoding<UsesAnswer> {
  static UsesAnswer decode(const JSONValue& value, StoredPath& path) {
    const AnswerReader in(value, path);
    return UsesAnswer{in.list<KeyUse>("wouldStop", keys_internal::kListBound)};
  }
};

// Reads in two layers: the answer is taken as raw JSON and must hold a "keys" list, then each
// element is decoded by itself. That way a malformed element costs one key and not the whole
// listing.
KeysListing KeysAPI::list() const {
  constexpr std::string_view tool = "velto_keys";
  const auto answer = tools.call<JSONValue>(Tool(std::string(tool)), ListInput{}, kTimeout);
  const JSONValueRef listed = answer["keys"];
  requireAnswer(listed.array() != nullptr, tool);
  std::vector<KeySummary> keys;
  std::set<std::string, std::less<>> handles;
  // Elements past the bound are not looked at, even when earlier ones were left out as unreadable
  // or repeated.
  for (const JSONValue& element : reading::items(listed, kListedKeys)) {
    try {
      auto key = StoredForm::decodeAnswer<KeySummary>(element);
      // The first key of a handle wins. The handle goes into the set before the key is moved away,
      // so the order of the two calls matters.
      if (handles.insert(key.handle).second) keys.push_back(std::move(key));
    } catch (const DecodingError&) {
      // One key that does not read is left out; the others still show.
    }
  }
  return KeysListing(std::move(keys), ComputerConnection::list(answer["computers"]));
}

KeyDetail KeysAPI::key(const std::string& key) const {
  VELTO_REQUIRE(text::hasCharacterCount(key, 1, 64), "a key is named by its id or its handle");
  auto detail = tools.call<KeyDetail>("velto_key_show", KeyInput{key}, kTimeout);
  // Makes sure the answer is about the key asked for. An id must match exactly, while a handle is
  // matched against the lower-cased request: asking for "Mail" accepts the handle "mail".
  requireAnswer(detail.key.id == key || detail.key.handle == text::lowercased(key),
                "velto_key_show");
  return detail;
}

// Starts adding a key, or reconnects an existing one when `keyID` is given. The result is either
// an address to open or the key itself, so callers must be ready for both.
KeyAdded KeysAPI::add(KeyService service, const std::optional<std::string>& keyID,
                      const std::vector<std::string>& extras) const {
  VELTO_REQUIRE(!keyID || isKeyID(*keyID), "a key to reconnect is named by its id");
  VELTO_REQUIRE(service != KeyService::local,
                     "a local source is registered by the daemon on its machine, not by the app");
  VELTO_REQUIRE(std::all_of(extras.begin(), extras.end(),
                            [](const std::string& extra) {
                              return text::hasCharacterCount(extra, 1, 40);
                            }),
                "extras by name");
  AddInput input{std::string(rawValue(service)), keyID, std::nullopt};
  // An empty list leaves `extras` absent in the input, so no extras and an empty list are the same
  // request.
  if (!extras.empty()) input.extras = extras;
  auto added = tools.call<KeyAdded>("velto_key_add", input, kTimeout);
  requireAnswer(added.openURL() || added.key, "velto_key_add");
  return added;
}

// Uses the same tool as add(), but sends the words shown to the person and the two flags, as given
// by the caller.
KeyAdded KeysAPI::addGoogleFirstRead(const std::string& showing, bool disclosed,
                                     bool warned) const {
  VELTO_REQUIRE(text::hasCharacterCount(showing, 1, 1000), "the words the person read");
  auto added = tools.call<KeyAdded>(
      "velto_key_add", GoogleInput{"google", disclosed, warned, showing}, kTimeout);
  // Stricter than add(): a key without an address to open is not enough here.
  requireAnswer(added.openURL().has_value(), "velto_key_add");
  return added;
}

// Lists what would stop if the key were removed, by calling the remove tool without "confirm".
// Adding that field to this input would turn the question into a removal.
std::vector<KeyUse> KeysAPI::uses(const std::string& keyID) const {
  VELTO_REQUIRE(isKeyID(keyID), "a key is named by its id");
  auto answer = tools.call<UsesAnswer>("velto_key_remove", KeyInput{keyID}, kTimeout);
  // Views into the ids of `answer.wouldStop`, which must stay unchanged during the loop. A
  // repeated id rejects the whole answer, because a use is expected once.
  std::set<std::string_view> ids;
  for (const KeyUse& use : answer.wouldStop) requireAnswer(ids.insert(use.id).second, "velto_key_remove");
  // The explicit move is needed: a member of a local variable is not moved implicitly on return,
  // so the list would be copied.
  return std::move(answer.wouldStop);
}

KeyRemoved KeysAPI::remove(const std::string& keyID, bool deleteData) const {
  VELTO_REQUIRE(isKeyID(keyID), "a key is named by its id");
  auto removed =
      tools.call<KeyRemoved>("velto_key_remove", RemoveInput{keyID, true, deleteData}, kTimeout);
  // An answer that reads well but says the key was not removed counts as a failed call, so a
  // returned value means removal was reported.
  requireAnswer(removed.removed, "velto_key_remove");
  return removed;
}

KeyRefreshed KeysAPI::refresh(const std::string& keyID, KeyRefresh what) const {
  VELTO_REQUIRE(isKeyID(keyID), "a key is named by its id");
  return tools.call<KeyRefreshed>(
      "velto_key_refresh", RefreshInput{keyID, std::string(rawValue(what))}, kTimeout);
}

KeyUpdated KeysAPI::update(const std::string& keyID, const KeyChange& change) const {
  VELTO_REQUIRE(isKeyID(keyID), "a key is named by its id");
  // A present but empty list counts as a change, so `notes` set to {} meets this rule and the size
  // limits below, and is sent as [].
  VELTO_REQUIRE(!change.isEmpty(), "something changes");
  VELTO_REQUIRE(!change.handle || text::hasCharacterCount(*change.handle, 1, 40),
                     "a handle of up to 40 characters");
  VELTO_REQUIRE((!change.notes || change.notes->size() <= kNotes) &&
                         (!change.makers || change.makers->size() <= kMakers),
                     "at most 50 notes and 500 makers");
  // The input writes its own JSON so that the fields of the change lie beside "keyId" and absent
  // ones are left out.
  auto updated = tools.call<KeyUpdated>("velto_key_update",
                                        KeyChange::Input{keyID, change}.json(), kTimeout);
  // Compared by id and not by handle, since the handle may be the very thing this update changed.
  requireAnswer(updated.key.id == keyID, "velto_key_update");
  return updated;
}

KeyAnswer KeysAPI::ask(const std::string& key, const std::optional<std::string>& question) const {
  VELTO_REQUIRE(text::hasCharacterCount(key, 1, 64), "a key is named by its handle");
  // The question may be absent but not blank. Blankness is judged on the trimmed text and length
  // on the text as given, so surrounding spaces count towards the 2,000.
  VELTO_REQUIRE(!question || (!text::trimmed(*question).empty() &&
                                   text::utf16Count(*question) <= kQuestionUnits),
                     "a question of up to 2,000 characters");
  auto answer = tools.call<KeyAnswer>("velto_ask", AskInput{key, question}, kTimeout);
  // An answer of white space alone is treated as no answer; otherwise the text is returned
  // untrimmed.
  requireAnswer(!text::trimmed(answer.answer).empty(), "velto_ask");
  return answer;
}

}  // namespace velto
