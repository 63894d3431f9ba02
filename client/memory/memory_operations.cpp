// The operations of MemoryAPI that read memory (recall, show, search, browse, views) and
// write to it (remember, forget).
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "client/core/server_refusal.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/memory/internal/memory_arguments.h"
#include "client/memory/internal/memory_reading.h"
#include "client/memory/memory_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

using memory_internal::absentOrLength;
using memory_internal::absentOrPage;
using memory_internal::isWords;
constexpr double kTimeout = memory_internal::toolTimeout;

// ---- The input of each operation; a member that is none is left out.

struct RecallInput {
  std::string query;
  std::optional<std::string> source;
  std::optional<std::string> cursor;
  std::optional<std::int64_t> limit;
};
VELTO_STORED_FIELDS(RecallInput, query, source, cursor, limit)

struct ShowInput {
  std::string handle;
  std::optional<std::string> start;
  std::optional<std::int64_t> chars;
};
VELTO_STORED_FIELDS(ShowInput, handle, start, chars)

struct SearchInput {
  std::string query;
  std::optional<std::string> source;
  std::optional<std::int64_t> limit;
};
VELTO_STORED_FIELDS(SearchInput, query, source, limit)

struct BrowseInput {
  std::optional<std::string> source;
  // Not optional, unlike its neighbours: browse fills it with "newest" on its calls, and
  // MemoryBrowseRequest's order is not consulted.
  std::string order;
  std::optional<std::string> cursor;
  std::optional<std::int64_t> limit;
};
VELTO_STORED_FIELDS(BrowseInput, source, order, cursor, limit)

struct ViewsInput {
  std::optional<std::string> query;
  std::optional<std::string> cursor;
  std::optional<std::int64_t> limit;
};
VELTO_STORED_FIELDS(ViewsInput, query, cursor, limit)

struct RememberInput {
  std::string text;
  std::optional<std::string> context;
  // Carries what remember calls `correcting`: the handle of the memory that the new text replaces.
  std::optional<std::string> supersedes;
  bool fromUser = true;
  std::string idempotencyKey;
};
VELTO_STORED_FIELDS(RememberInput, text, context, supersedes, fromUser, idempotencyKey)

struct ForgetInput {
  std::string handle;
  std::optional<std::string> why;
  std::string idempotencyKey;
};
VELTO_STORED_FIELDS(ForgetInput, handle, why, idempotencyKey)

// ---- Rules of the arguments.

// A handle show() reads: 3 to 200 characters with a kind prefix.
bool isReadableHandle(std::string_view handle) {
  // The upper bound counts characters, not bytes, so a handle with non-ASCII letters may be longer
  // than 200 bytes. The lower bound of 3 comes from isHandle.
  return MemoryAPI::isHandle(handle) && text::characterCount(handle) <= 200;
}

// The idempotency key of a text to remember: any text of 1 to 200 characters.
bool isRememberKey(std::string_view key) { return text::hasCharacterCount(key, 1, 200); }

// The idempotency key of a withdrawal: 1 to 200 of A-Z, a-z, 0-9, "_", ".", ":" and "-".
bool isWithdrawalKey(std::string_view key) {
  // Bytes can stand for characters here, because the test below admits ASCII only and refuses a
  // byte of a longer character.
  if (key.empty() || key.size() > 200) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == ':' || c == '-';
  });
}

// The base of a handle: its first non-empty piece cut at every "@"; the handle itself when
// it has none.
std::string_view handleBase(std::string_view handle) {
  // Walks from "@" to "@" and returns at the first piece that is not empty. "a/x@2" gives "a/x",
  // and so does "a/x" itself, which lets show match a page's handle with the one asked for. For
  // "@@" the rest runs empty, the loop ends and the whole handle comes back.
  std::string_view rest = handle;
  while (!rest.empty()) {
    const auto at = rest.find('@');
    const std::string_view piece = rest.substr(0, at);
    if (!piece.empty()) return piece;
    if (at == std::string_view::npos) break;
    rest = rest.substr(at + 1);
  }
  return handle;
}

// ---- Answer tests.

bool passagesHaveHandlesAndWords(const RecallPage& page) {
  // A page without passages passes. The text has to be present but may be empty, since only
  // has_value is tested.
  return std::all_of(page.passages.begin(), page.passages.end(), [](const Passage& passage) {
    return !passage.handle.empty() && passage.text.has_value();
  });
}

// Every hit's handle has 3 to 200 characters and begins with "a/" as two characters; every
// passage of the page carries its hit's handle, so each names an original show() reads.
bool hitsNameReadableOriginals(const OriginalsPage& page) {
  return std::all_of(page.hits.begin(), page.hits.end(),
                     [](const OriginalHit& hit) { return isReadableHandle(hit.handle()); });
}

bool passagesNameOriginals(const OriginalsPage& page) {
  // Kept in a local so that begin and end come from one vector.
  const std::vector<Passage> passages = page.passages();
  return std::all_of(passages.begin(), passages.end(),
                     [](const Passage& passage) { return MemoryAPI::isHandle(passage.handle); });
}

bool entriesHaveReadableHandles(const BrowsePage& page) {
  return std::all_of(page.entries.begin(), page.entries.end(), [](const BrowseEntry& entry) {
    // An entry may come without a handle; one that is given must have a kind prefix and something
    // after it.
    return !entry.handle || MemoryAPI::isHandle(*entry.handle);
  });
}

bool eachViewOnce(const ViewsPage& page) {
  // The views point into the ids of `page`, which outlives the set, so no id is copied. The first
  // repeated id makes insert report false and ends the search.
  std::set<std::string_view> seen;
  for (const MemoryViewSummary& view : page.views) {
    if (!seen.insert(view.id).second) return false;
  }
  return true;
}

// The server has to confirm the withdrawal, but may leave out its target. A given target is
// compared without regard to case, because isObservation accepts hexadecimal digits in either
// case: "o/AB..." and "o/ab..." name the same observation.
bool isWithdrawalOf(const Forgotten& forgotten, std::string_view handle) {
  return forgotten.withdrawn &&
         (!forgotten.target || text::lowercased(*forgotten.target) == text::lowercased(handle));
}

}  // namespace

// A bare prefix such as "a/" has 2 bytes and fails, while "a/x" passes. beginsWith compares
// characters, so "a/" followed by a combining mark is refused although its bytes match.
bool MemoryAPI::isHandle(std::string_view text) {
  // When the first two characters are the two bytes of a prefix, any byte after them makes
  // a third character.
  return text.size() >= 3 &&
         (memory_internal::beginsWith(text, "a/") || memory_internal::beginsWith(text, "o/") ||
          memory_internal::beginsWith(text, "v/"));
}

// The 38 bytes are the 2 of "o/" and 36 of hexadecimal digits and hyphens. Where the hyphens stand
// is not tested, so this checks a shape and does not prove a UUID.
bool MemoryAPI::isObservation(std::string_view text) {
  if (text.size() != 38 || !text.starts_with("o/")) return false;
  return std::all_of(text.begin() + 2, text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-';
  });
}

RecallPage MemoryAPI::recall(const MemoryRecallRequest& request) const {
  const auto& query = request.query;
  const auto& source = request.source;
  const auto& cursor = request.cursor;
  const auto& limit = request.limit;
  // The argument rules come before the call, so a broken one is reported as the caller's error and
  // nothing is sent.
  VELTO_REQUIRE(isWords(query, 4000), "something to recall");
  VELTO_REQUIRE(absentOrLength(source, 200), "a source is named");
  VELTO_REQUIRE(absentOrLength(cursor, 1000), "a cursor the last page gave");
  VELTO_REQUIRE(absentOrPage(limit, pageLimit),
                       "a page of 1 to " + std::to_string(pageLimit));
  RecallPage page =
      tools.call<RecallPage>("velto_recall", RecallInput{query, source, cursor, limit}, kTimeout);
  // One passage without a handle or text refuses the whole page; it is not dropped, so the caller
  // never gets a shortened page that looks complete.
  if (!passagesHaveHandlesAndWords(page)) throw VeltoError::unreadable("velto_recall");
  return page;
}

ShownOriginal MemoryAPI::show(const std::string& handle, const std::optional<std::string>& start,
                              std::optional<std::int64_t> chars) const {
  VELTO_REQUIRE(isReadableHandle(handle), "a handle to read: a/, o/ or v/ and its id");
  VELTO_REQUIRE(absentOrLength(start, 200), "a start an earlier page gave");
  VELTO_REQUIRE(absentOrPage(chars, 200'000), "a page of 1 to 200,000 characters");
  ShownOriginal shown =
      tools.call<ShownOriginal>("velto_show", ShowInput{handle, start, chars}, kTimeout);
  // Tested before the bases are compared, so that an empty handle is reported as an unreadable
  // answer and not as a page of another original.
  if (shown.handle.empty()) throw VeltoError::unreadable("velto_show");
  // A page of another original is the server's fault, not a broken rule of ours.
  if (handleBase(shown.handle) != handleBase(handle)) {
    throw reading::refuse("velto_show", "handle", "a page of the handle asked for");
  }
  VELTO_ENSURE(text::prefixCharacters(shown.handle, 2) == text::prefixCharacters(handle, 2),
                      "a page of the handle asked for");
  return shown;
}

OriginalsPage MemoryAPI::searchOriginals(const std::string& query,
                                         const std::optional<std::string>& source,
                                         std::optional<std::int64_t> limit) const {
  VELTO_REQUIRE(isWords(query, 4000), "something to search for");
  VELTO_REQUIRE(absentOrLength(source, 200), "a source is named");
  VELTO_REQUIRE(absentOrPage(limit, 100), "a page of 1 to 100");
  OriginalsPage page =
      tools.call<OriginalsPage>("velto_search", SearchInput{query, source, limit}, kTimeout);
  // A hit whose id begins with a combining mark makes "a/" no longer its first two
  // characters; that is the server's data, so it reads as unreadable, never as a broken
  // postcondition.
  if (!hitsNameReadableOriginals(page)) throw VeltoError::unreadable("velto_search");
  // Holds once the hits have passed, since the passages carry their hits' handles and
  // isReadableHandle includes isHandle.
  VELTO_ENSURE(passagesNameOriginals(page),
                      "every passage names an original velto_show reads");
  return page;
}

BrowsePage MemoryAPI::browse(const MemoryBrowseRequest& request) const {
  const auto& source = request.source;
  const auto& cursor = request.cursor;
  const auto& limit = request.limit;
  VELTO_REQUIRE(absentOrLength(source, 200), "a source is named");
  VELTO_REQUIRE(absentOrLength(cursor, 1000), "a cursor the last page gave");
  VELTO_REQUIRE(absentOrPage(limit, 100), "a page of 1 to 100");
  BrowsePage page = tools.call<BrowsePage>("velto_source_browse",
                                           BrowseInput{source, "newest", cursor, limit}, kTimeout);
  // Checked before the page is returned, so a caller can take a present handle to have one of the
  // known prefixes.
  if (!entriesHaveReadableHandles(page)) throw VeltoError::unreadable("velto_source_browse");
  return page;
}

ViewsPage MemoryAPI::views(const MemoryViewsRequest& request) const {
  const auto& query = request.query;
  const auto& cursor = request.cursor;
  const auto& limit = request.limit;
  // No query at all is allowed, but a given one has to pass isWords, so an absent filter must be
  // none.
  VELTO_REQUIRE(!query || isWords(*query, 8000), "words to find views by");
  VELTO_REQUIRE(absentOrLength(cursor, 2048), "a cursor the last page gave");
  VELTO_REQUIRE(absentOrPage(limit, 200), "a page of 1 to 200");
  ViewsPage page =
      tools.call<ViewsPage>("velto_view_list", ViewsInput{query, cursor, limit}, kTimeout);
  // Callers may use a view's id as a key within the page. Ids repeated across two pages are not
  // noticed, because each call sees its own page only.
  if (!eachViewOnce(page)) throw VeltoError::unreadable("velto_view_list");
  return page;
}

Remembered MemoryAPI::remember(const std::string& text, const std::optional<std::string>& context,
                               const std::optional<std::string>& correcting,
                               const std::string& idempotencyKey) const {
  VELTO_REQUIRE(isWords(text, 20'000), "words to remember, at most 20,000 characters");
  // Only the length is limited, so an empty context is accepted and sent as given; none leaves it
  // out.
  VELTO_REQUIRE(!context || text::characterCount(*context) <= 4000,
                       "a context of at most 4,000 characters");
  VELTO_REQUIRE(!correcting || isReadableHandle(*correcting), "a correction names a handle");
  // The key comes from the caller and goes out unchanged, so a caller that repeats a failed call
  // can send the same key with the same text.
  VELTO_REQUIRE(isRememberKey(idempotencyKey), "one key per text sent");
  Remembered remembered = tools.call<Remembered>(
      "velto_remember", RememberInput{text, context, correcting, true, idempotencyKey}, kTimeout);
  // A new memory has to come back as an observation, "o/". The server has answered by now, so this
  // error does not prove that nothing was stored.
  const bool observation = memory_internal::beginsWith(remembered.observation.handle, "o/");
  if (!observation) throw VeltoError::unreadable("velto_remember");
  return remembered;
}

Forgotten MemoryAPI::forget(const std::string& handle, const std::optional<std::string>& why,
                            const std::string& idempotencyKey) const {
  // Narrower than show: handles that begin with "a/" or "v/" can be read but not withdrawn, and
  // the id must have the 36-character shape.
  VELTO_REQUIRE(isObservation(handle), "an observation's handle, o/ and its id");
  // A blank reason is refused, so a caller without one passes none. The limit counts UTF-16 units,
  // not characters: an emoji outside the basic plane takes 2, so 1,000 of them fill the 2,000.
  VELTO_REQUIRE(!why || (!text::trimmed(*why).empty() && text::utf16Count(*why) <= 2000),
                       "a reason of up to 2,000 characters");
  // Stricter than the key of remember, which may hold any characters; a key with a space or an
  // accented letter passes there and fails here.
  VELTO_REQUIRE(isWithdrawalKey(idempotencyKey), "one key per withdrawal");
  Forgotten forgotten =
      tools.call<Forgotten>("velto_forget", ForgetInput{handle, why, idempotencyKey}, kTimeout);
  // As in remember, the call is over when this throws, so the observation may already be
  // withdrawn.
  if (!isWithdrawalOf(forgotten, handle)) throw VeltoError::unreadable("velto_forget");
  return forgotten;
}

}  // namespace velto
