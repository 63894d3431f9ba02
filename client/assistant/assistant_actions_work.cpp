// One card, the lines of work under way and the best memory hit, as the voice assistant
// reads and speaks them.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "client/assistant/assistant_actions.h"
#include "client/collaboration/collaboration_api.h"
#include "client/collaboration/collaboration_page.h"
#include "client/conversations/chat_api.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/memory/memory_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

// Tighter than longestID: an id of 100 characters passes isPlainID and is still refused by card().
constexpr std::size_t kLongestCardID = 64;
constexpr std::int64_t kMostLines = 20;
constexpr std::int64_t kStatementLimit = 160;
constexpr std::int64_t kReasonLimit = 120;
constexpr std::size_t kLongestQuery = 4'000;
constexpr std::int64_t kRecalled = 3;

constexpr std::string_view kNoCard = "That card isn't there any more.";
constexpr std::string_view kNoSpaceWork = "That space's work can't be read here.";
constexpr std::string_view kSayWhatToSearch = "Say what to search for, in under 4,000 characters.";

// One row of the table that sourceName() searches; `source` must match in full, including case.
struct SourceName {
  std::string_view source;
  std::string_view name;
};
constexpr std::array<SourceName, 7> kSourceNames{{
    {"gmail_thread", "Gmail"},
    {"calendar_event", "your calendar"},
    {"google_doc", "Google Docs"},
    {"evernote", "Evernote"},
    {"obsidian", "Obsidian"},
    {"velto_statement", "something you told Velto"},
    {"velto_conversation", "a conversation with Velto"},
}};

// Replaces byte by byte, which is sound for UTF-8 text because the byte of "_" never occurs inside
// a longer character.
std::string underscoresAsSpaces(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '_') c = ' ';
  }
  return out;
}

// The first character of `text` upper-cased, the rest as it comes.
std::string firstUppercased(std::string_view text) {
  const std::string_view first = text::prefixCharacters(text, 1);
  // The rest starts after the byte length of the original first character, not of its upper-cased
  // form, which may have a different length.
  return text::uppercased(first) + std::string(text.substr(first.size()));
}

// Whether the work of `participant` still counts as under way and says what it is doing.
bool underWayWork(const CollaborationParticipant& participant) {
  // Having an end text is enough; it is not compared with the clock.
  if (participant.execution["endedAt"].string()) return false;
  // Work without progress passes this test, and so does blocked work, which underWayLine() then
  // explains.
  if (participant.progress &&
      (participant.progress->state == "done" || participant.progress->state == "failed")) {
    return false;
  }
  // A missing statement is treated like a blank one, so underWayLine() is not given work with
  // nothing after the colon.
  return !text::trimmed(participant.statement.value_or("")).empty();
}

}  // namespace

Card AssistantActions::card(std::string_view cardID) const {
  // The character check comes first and the 64 limit second; either failure gives the same answer
  // as a card that is gone.
  if (!isPlainID(cardID) || text::characterCount(cardID) > kLongestCardID) {
    throw VeltoError(VeltoError::Code::notFound, std::string(kNoCard));
  }
  return api.chat().card(cardID);
}

std::vector<std::string> AssistantActions::underWay(std::optional<std::string_view> space,
                                                    std::int64_t limit) const {
  if (!VELTO_PRE(limit >= 1 && limit <= kMostLines, "a few lines")) throw UnexpectedFailure();
  const CollaborationScope scope =
      space ? CollaborationScope::space(std::string(*space)) : CollaborationScope::fleet();
  // The scope does the check here rather than isPlainID, since a space must be named by a UUID and
  // not by just any id without white space.
  if (!scope.valid()) throw VeltoError(VeltoError::Code::notFound, std::string(kNoSpaceWork));
  const CollaborationPage page = api.collaboration().firstPage(scope);

  // A first page is mostly a snapshot, whose contexts stand in `participants`; a page of
  // changes carries them in its upserts. Both are read, in page order.
  std::vector<const CollaborationParticipant*> contexts;
  // The list holds pointers into `page`, so nothing is copied, and `page` must stay unchanged and
  // alive until the lines are built.
  for (const CollaborationParticipant& participant : page.participants) {
    contexts.push_back(&participant);
  }
  for (const CollaborationChange& change : page.changes) {
    // An upsert that carries no participant is skipped; the test also guards the dereference
    // below.
    if (change.kind == CollaborationChange::Kind::upsert && change.participant) {
      contexts.push_back(&*change.participant);
    }
  }
  std::vector<std::string> lines;
  for (const CollaborationParticipant* participant : contexts) {
    // The limit counts lines, not contexts, so skipped work does not use it up. With a limit of 2
    // and contexts that are ended, working, done and blocked, the second and fourth are returned.
    if (static_cast<std::int64_t>(lines.size()) >= limit) break;
    if (underWayWork(*participant)) lines.push_back(underWayLine(*participant));
  }
  bool filled = static_cast<std::int64_t>(lines.size()) <= limit;
  for (const std::string& line : lines) filled = filled && !line.empty();
  if (!VELTO_POST(filled, "a few lines")) throw UnexpectedFailure();
  return lines;
}

// Builds the line by appending, with each optional part bringing its own punctuation. A direct
// call for "Ada" without owner, statement or progress gives "Ada: ", so the line is never empty;
// underWay() filters such work out beforehand.
std::string AssistantActions::underWayLine(const CollaborationParticipant& participant) {
  std::string line = participant.name;
  if (participant.ownerName) line += " (" + *participant.ownerName + ")";
  line += ": " + shortened(participant.statement.value_or(""), kStatementLimit);
  if (const auto& progress = participant.progress) {
    line += ". ";
    // A label is used as it comes. Without one, the state "waiting_on_person" becomes "Waiting on
    // person".
    line += progress->label ? *progress->label : firstUppercased(underscoresAsSpaces(progress->state));
    // The state decides here, not the label, so blocked work with a label of its own still gets
    // its reason.
    if ((progress->state == "blocked" || progress->state == "waiting_on_person") &&
        progress->reason && !progress->reason->empty()) {
      line += ", blocked by " + shortened(*progress->reason, kReasonLimit);
    }
  }
  VELTO_POST(!line.empty(), "a line");
  return line;
}

std::optional<AssistantSearchHit> AssistantActions::search(std::string_view query) const {
  const std::string_view trimmed = text::trimmed(query);
  if (!reading::hasCharacters(trimmed, 1, kLongestQuery)) {
    throw VeltoError::invalidInput(std::string(kSayWhatToSearch));
  }
  // Several passages are asked for although one is returned, so that a blank first passage does
  // not end the search without a hit.
  const RecallPage page =
      api.memory().recall({.query = std::string(trimmed), .limit = kRecalled});
  for (const Passage& passage : page.passages) {
    // Passing this test also proves that the passage has a text, which the dereference below
    // relies on.
    if (text::trimmed(passage.text.value_or("")).empty()) continue;
    AssistantSearchHit hit{shortened(*passage.text, spoken), std::nullopt};
    if (passage.source) {
      hit.source = sourceName(*passage.source);
      // sourceName() replaces characters but removes none, so only an empty source may give an
      // empty name.
      VELTO_POST(!hit.source->empty() || passage.source->empty(), "a name");
    }
    return hit;
  }
  return std::nullopt;
}

std::string AssistantActions::sourceName(std::string_view source) {
  // Exact matches win; an unlisted source such as "meeting_note" falls through and is spoken as
  // "meeting note".
  for (const SourceName& known : kSourceNames) {
    if (known.source == source) return std::string(known.name);
  }
  return underscoresAsSpaces(source);
}

}  // namespace velto
