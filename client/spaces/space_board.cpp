// The board operations of SpacesAPI: reading a board and acting on its items.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/board_claim.h"
#include "client/spaces/board_item_detail.h"
#include "client/spaces/board_words.h"
#include "client/spaces/space_board_page.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
// The watch call sends a wait of kWatchWaitSeconds, so this is that wait plus the ordinary
// kTimeout: 15 + 30 = 45. Raise it with the wait, or a quiet board could end in a timeout instead
// of an answer.
constexpr double kWatchTimeout = 45;
// The same 100 as SpaceBoardPage::maxItems. boardHeld takes a list of maxItems elements to be a
// full one, so a smaller limit here could keep its `full` from ever being set.
constexpr std::int64_t kPageLimit = 100;
constexpr std::int64_t kWatchWaitSeconds = 15;
constexpr std::string_view kBoard = "the space's board";
constexpr std::string_view kItem = "the item";
constexpr std::string_view kClaim = "the claim";
constexpr std::string_view kAnswer = "the answer";
constexpr std::string_view kTakenBack = "Taken back by its person";

// ---- The input of each operation; absent optionals are left out.

struct ListInput {
  std::optional<std::string> spaceId;
  std::string view;
  std::int64_t limit = kPageLimit;
};
VELTO_STORED_FIELDS(ListInput, spaceId, view, limit)

struct WatchInput {
  std::optional<std::string> spaceId;
  std::int64_t since = 0;
  std::int64_t waitSeconds = kWatchWaitSeconds;
  std::string view = "all";
};
VELTO_STORED_FIELDS(WatchInput, spaceId, since, waitSeconds, view)

struct ItemInput {
  std::optional<std::string> spaceId;
  std::string item;
};
VELTO_STORED_FIELDS(ItemInput, spaceId, item)

struct KeyedItemInput {
  std::optional<std::string> spaceId;
  std::string item;
  std::string idempotencyKey;
};
VELTO_STORED_FIELDS(KeyedItemInput, spaceId, item, idempotencyKey)

struct PutInput {
  std::optional<std::string> spaceId;
  std::string title;
  std::optional<std::string> why;
  std::string needs;
  std::optional<std::string> repository;
  std::string idempotencyKey;
};
VELTO_STORED_FIELDS(PutInput, spaceId, title, why, needs, repository, idempotencyKey)

struct TakeInput {
  std::optional<std::string> spaceId;
  // Absent for boardVeltoTakeNext, which names no item; boardVeltoTake fills it.
  std::optional<std::string> item;
  // Sets this input apart from KeyedItemInput, which goes to the same velto_board_claim tool with
  // a retry key and no `run`.
  bool run = true;
};
VELTO_STORED_FIELDS(TakeInput, spaceId, item, run)

struct TakeBackInput {
  std::optional<std::string> spaceId;
  std::string item;
  std::string why;
  std::string idempotencyKey;
};
VELTO_STORED_FIELDS(TakeBackInput, spaceId, item, why, idempotencyKey)

struct StopInput {
  std::string conversationId;
  std::string controlKey;
};
VELTO_STORED_FIELDS(StopInput, conversationId, controlKey)

struct CompleteInput {
  std::optional<std::string> spaceId;
  std::string item;
  // Passed on from the request unchecked, and left out when the caller gives none.
  std::optional<std::int64_t> epoch;
  std::string outcome;
  std::vector<std::string> evidence;
  std::string idempotencyKey;
};
VELTO_STORED_FIELDS(CompleteInput, spaceId, item, epoch, outcome, evidence, idempotencyKey)

struct ReleaseInput {
  std::optional<std::string> spaceId;
  std::string item;
  // A list of one email when boardRelease names a person; absent otherwise.
  std::optional<std::vector<std::string>> whoMayTake;
  std::string idempotencyKey;
};
VELTO_STORED_FIELDS(ReleaseInput, spaceId, item, whoMayTake, idempotencyKey)

struct CommentInput {
  std::optional<std::string> spaceId;
  std::string item;
  std::string text;
  std::string idempotencyKey;
};
VELTO_STORED_FIELDS(CommentInput, spaceId, item, text, idempotencyKey)

struct CardAnswerInput {
  std::string cardId;
  std::string option;
};
VELTO_STORED_FIELDS(CardAnswerInput, cardId, option)

// ---- Rules.

// Reported only: the server names what it cannot find.
void checkSpace(const std::optional<std::string>& spaceID) {
  // An empty string counts as a given id and fails, having 0 characters and not 26. Only nullopt
  // stands for Your space.
  VELTO_PRE(!spaceID || (text::characterCount(*spaceID) == 26 && SpacesAPI::isID(*spaceID)),
            "a Space id, or none for Your space");
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexOrHyphen(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-';
}

// An item's number ("12", "#12", 1 to 9 digits) or its 36-character id of hex digits and
// hyphens.
bool isItemHandle(std::string_view item) {
  // Only the length and the characters are tested, so hyphens may stand anywhere. A 36-byte text
  // that fails here goes on to the number test, where its length rejects it.
  if (item.size() == 36 && std::all_of(item.begin(), item.end(), isHexOrHyphen)) return true;
  // One '#' is dropped before the length is measured, so "#123456789" passes with 10 bytes. "#"
  // alone becomes empty and fails, and "##12" fails on its second '#'.
  if (item.starts_with('#')) item.remove_prefix(1);
  return !item.empty() && item.size() <= 9 && std::all_of(item.begin(), item.end(), isDigit);
}

// Reported only, as the space check.
void checkItem(std::string_view item) { VELTO_PRE(isItemHandle(item), "an item"); }

std::string trimmedCopy(std::string_view text) { return std::string(text::trimmed(text)); }

// In Unicode the tab is a control character and not a space separator, so it is tested by itself.
// evidenceLines trims with this after it has split at the line ends.
bool isSpaceOrTab(char32_t scalar) { return scalar == U'\t' || text::isSpaceSeparator(scalar); }

}  // namespace

SpaceBoardPage SpacesAPI::boardList(const std::optional<std::string>& spaceID) const {
  checkSpace(spaceID);
  const auto answer =
      tools.call<JSONValue>("velto_board_list", ListInput{spaceID, "all", kPageLimit}, kTimeout);
  return SpaceBoardPage::read(answer);
}

BoardHeldCount SpacesAPI::boardHeld(const std::string& spaceID) const {
  checkSpace(spaceID);
  const auto answer = tools.call<JSONValue>("velto_board_list",
                                            ListInput{spaceID, "held", kPageLimit}, kTimeout);
  const SpaceBoardPage page = SpaceBoardPage::read(answer);
  std::int64_t count = 0;
  // The "held" view already asks for these items; testing the state again keeps an item in another
  // state out of the count. The page holds at most 100 items, so the count stays in the range
  // BoardHeldCount::make expects.
  for (const BoardItem& item : page.items) {
    if (item.state == "held") ++count;
  }
  // Measured on the raw answer and not on page.items, because the page drops unreadable and
  // repeated elements. With 100 elements of which 3 are unreadable, the count is at most 97, yet
  // the read was full and more items may be held.
  const bool full = reading::items(answer["items"], SpaceBoardPage::maxItems).size() ==
                    SpaceBoardPage::maxItems;
  const BoardHeldCount held = BoardHeldCount::make(count, full, page.revision);
  if (!VELTO_POST(static_cast<std::int64_t>(page.items.size()) >= count,
                  "only items the read gave")) {
    throw UnexpectedFailure();
  }
  return held;
}

std::int64_t SpacesAPI::boardWatch(const std::optional<std::string>& spaceID,
                                   std::int64_t since) const {
  checkSpace(spaceID);
  VELTO_REQUIRE(since >= 0, "a revision");
  // `waitSeconds` and `view` keep their defaults, 15 and "all".
  WatchInput input;
  input.spaceId = spaceID;
  input.since = since;
  const auto answer = tools.call<JSONValue>("velto_board_watch", input, kWatchTimeout);
  // Only the revision is taken from the answer, so a caller that wants the changed items has to
  // read the board again. It is not compared with `since`: an unchanged revision is returned like
  // any other.
  const auto revision = reading::whole(answer["revision"]);
  if (!revision) throw VeltoError::unreadable(kBoard);
  return *revision;
}

BoardItemDetail SpacesAPI::boardShow(const std::optional<std::string>& spaceID,
                                     const std::string& item) const {
  checkSpace(spaceID);
  checkItem(item);
  const auto answer =
      tools.call<JSONValue>("velto_board_show", ItemInput{spaceID, item}, kTimeout);
  return BoardItemDetail::read(answer);
}

// The retry key comes from the caller here, while boardClaim, boardComplete and boardComment each
// get theirs from BoardWords::key() inside the call. Repeating the same request therefore sends
// the same key.
BoardItem SpacesAPI::boardPut(const SpacesBoardPutRequest& request) const {
  const auto& spaceID = request.spaceID;
  const auto& title = request.title;
  const auto& why = request.why;
  const auto& needs = request.needs;
  const auto& repository = request.repository;
  const auto& key = request.key;
  checkSpace(spaceID);
  // The lengths are taken before trimming: a title of 299 letters and 2 trailing spaces counts 301
  // and fails, although its trimmed form would fit. `why` may be empty.
  VELTO_REQUIRE(!text::trimmed(title).empty() && text::hasCharacterCount(title, 1, 300) &&
                          text::hasCharacterCount(why, 0, 4000),
                      "a title");
  VELTO_REQUIRE(BoardWords::isNeed(needs) &&
                          (needs != "start_work" || !text::trimmed(repository).empty()),
                      "a kind the board holds, with its repository for repository work");
  VELTO_REQUIRE(text::hasCharacterCount(key, 8, 190), "a retry key");
  PutInput input;
  input.spaceId = spaceID;
  input.title = trimmedCopy(title);
  // A blank `why` is left out of the input instead of being sent as empty text.
  if (const std::string_view trimmed = text::trimmed(why); !trimmed.empty()) {
    input.why = std::string(trimmed);
  }
  input.needs = needs;
  // For any other kind a given repository is dropped without a report.
  if (needs == "start_work") input.repository = trimmedCopy(repository);
  input.idempotencyKey = key;
  const auto answer = tools.call<JSONValue>("velto_board_put", input, kTimeout);
  // The tool call has already returned here, so an unreadable item does not mean that nothing was
  // put on the board.
  auto put = BoardItem::read(answer["item"]);
  if (!put) throw VeltoError::unreadable(kItem);
  return std::move(*put);
}

BoardClaim SpacesAPI::boardClaim(const std::optional<std::string>& spaceID,
                                 const std::string& item) const {
  checkSpace(spaceID);
  checkItem(item);
  const auto answer = tools.call<JSONValue>(
      "velto_board_claim", KeyedItemInput{spaceID, item, BoardWords::key()}, kTimeout);
  return BoardClaim::read(answer, kClaim);
}

// Uses the same tool as boardClaim, but with `run` set and without a retry key, so two calls
// cannot be told apart by a key.
BoardClaim SpacesAPI::boardVeltoTake(const std::optional<std::string>& spaceID,
                                     const std::string& item) const {
  checkSpace(spaceID);
  checkItem(item);
  const auto answer =
      tools.call<JSONValue>("velto_board_claim", TakeInput{spaceID, item, true}, kTimeout);
  return BoardClaim::read(answer, kAnswer);
}

BoardClaim SpacesAPI::boardVeltoTakeNext(const std::optional<std::string>& spaceID) const {
  checkSpace(spaceID);
  const auto answer = tools.call<JSONValue>("velto_board_claim",
                                            TakeInput{spaceID, std::nullopt, true}, kTimeout);
  return BoardClaim::read(answer, kAnswer);
}

// Works in two calls, a release and then a claim, each with its own key. If the release throws,
// its error reaches the caller unchanged and no claim is tried. Between the two calls the item is
// released, so the claim can fail even though the release went through.
BoardClaim SpacesAPI::boardTakeBack(const std::optional<std::string>& spaceID,
                                    const std::string& item) const {
  checkSpace(spaceID);
  checkItem(item);
  (void)tools.call<JSONValue>(
      "velto_board_release",
      TakeBackInput{spaceID, item, std::string(kTakenBack), BoardWords::key()}, kTimeout);
  // Only the claim stands inside the try. Moving the release in here would make a failed release
  // claim that the item was released.
  try {
    return boardClaim(spaceID, item);
  } catch (const VeltoError& error) {
    // The release stays done: say so, so the person is not told that nothing happened.
    VeltoError failure = error;
    // The caught error is const, so a copy is changed; its other members stay as they were. A
    // message "Busy." becomes "The item was released, but taking it back failed. Busy."
    failure.message = "The item was released, but taking it back failed. " + error.message;
    throw failure;
  }
}

void SpacesAPI::boardStopRun(const std::string& run) const {
  // The run's id is sent as `conversationId`, and it has to be a UUID string; an item's number
  // does not pass.
  VELTO_REQUIRE(isUUIDString(run), "a run");
  (void)tools.call<JSONValue>("velto_work_stop", StopInput{run, BoardWords::key()}, kTimeout);
}

void SpacesAPI::boardComplete(const SpacesBoardCompleteRequest& request) const {
  const auto& spaceID = request.spaceID;
  const auto& item = request.item;
  const auto& epoch = request.epoch;
  const auto& outcome = request.outcome;
  const auto& evidence = request.evidence;
  checkSpace(spaceID);
  checkItem(item);
  VELTO_REQUIRE(!text::trimmed(outcome).empty() && text::hasCharacterCount(outcome, 1, 8000),
                      "an outcome");
  // evidenceLines does not limit how many lines it returns, so its result can fail here: blank
  // text gives none, and eleven filled lines are one too many. The lines are sent as given, while
  // the outcome is trimmed.
  VELTO_REQUIRE(!evidence.empty() && evidence.size() <= 10 &&
                          std::all_of(evidence.begin(), evidence.end(),
                                      [](const std::string& line) {
                                        return text::hasCharacterCount(line, 1, 2000);
                                      }),
                      "one to ten lines of evidence");
  const CompleteInput input{spaceID, item, epoch, trimmedCopy(outcome), evidence,
                            BoardWords::key()};
  (void)tools.call<JSONValue>("velto_board_complete", input, kTimeout);
}

void SpacesAPI::boardRelease(const std::optional<std::string>& spaceID,
                             const std::string& item,
                             const std::optional<std::string>& to) const {
  checkSpace(spaceID);
  checkItem(item);
  // Only an '@' somewhere and the length are tested, so this is no full check of an email's form.
  VELTO_REQUIRE(!to || (to->find('@') != std::string::npos && text::hasCharacterCount(*to, 1, 254)),
                      "an email");
  ReleaseInput input{spaceID, item, std::nullopt, BoardWords::key()};
  if (to) input.whoMayTake = std::vector<std::string>{*to};
  (void)tools.call<JSONValue>("velto_board_release", input, kTimeout);
}

void SpacesAPI::boardComment(const std::optional<std::string>& spaceID,
                             const std::string& item, const std::string& text) const {
  checkSpace(spaceID);
  checkItem(item);
  // Trimmed before the length is checked, unlike the title in boardPut, so the limit applies to
  // what is sent: 4000 letters with a space at each end pass. Blank text becomes empty and fails
  // the minimum of 1.
  const std::string trimmed = trimmedCopy(text);
  VELTO_REQUIRE(text::hasCharacterCount(trimmed, 1, 4000), "words");
  (void)tools.call<JSONValue>("velto_board_comment",
                              CommentInput{spaceID, item, trimmed, BoardWords::key()}, kTimeout);
}

void SpacesAPI::boardAnswerCard(const std::string& card, const std::string& option) const {
  // Only the option's length is tested here, not whether the card offers it.
  VELTO_REQUIRE(isUUIDString(card) && text::hasCharacterCount(option, 1, 40),
                      "a card and one of its answers");
  (void)tools.call<JSONValue>("velto_card_answer", CardAnswerInput{card, option}, kTimeout);
}

void SpacesAPI::boardReopen(const std::optional<std::string>& spaceID,
                            const std::string& item) const {
  checkSpace(spaceID);
  checkItem(item);
  (void)tools.call<JSONValue>("velto_board_reopen",
                              KeyedItemInput{spaceID, item, BoardWords::key()}, kTimeout);
}

// Splits at "\r", "\n" or "\r\n", trims each piece and keeps the filled ones in order. For
// "a\r\n\n b " the first end is at 1 and the next start at 3; the empty piece there is skipped,
// and " b " from 4 gives "b", so the result is "a", "b".
std::vector<std::string> SpacesAPI::evidenceLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // `start` may equal the size, after a final line end or for empty text. substr allows that
  // position and gives an empty piece, which is dropped before the loop ends.
  while (start <= text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    const std::string_view piece =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const std::string_view trimmed = text::trimmedWhere(piece, isSpaceOrTab);
    if (!trimmed.empty()) lines.emplace_back(trimmed);
    // No further line end means the piece just handled was the last, so the break comes after it
    // was kept.
    if (end == std::string_view::npos) break;
    // "\r\n" is one line end.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  VELTO_POST(std::all_of(lines.begin(), lines.end(),
                         [](const std::string& line) { return !line.empty(); }),
             "no blank lines");
  return lines;
}

}  // namespace velto
