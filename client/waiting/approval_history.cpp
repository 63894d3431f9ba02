/*
 * Decodes pages of decided approvals, words an entry as one line and checks which site paths an
 * entry may open. Decoding reads both lists first and then strips review links that may not be
 * opened, so a bad link costs an entry its review and not the page. The path check walks the text
 * once from left to right and accepts it only if nothing is left over.
 */
#include "client/waiting/approval_history.h"

#include <utility>

#include "client/core/answer_reader.h"
#include "client/core/localized_date.h"
#include "client/core/site_path.h"
#include "client/core/text.h"
#include "client/core/text_scanner.h"
#include "client/core/velto_time.h"
#include "client/core/web_link.h"
#include "client/world/world_id.h"
#include "contract/check.h"

namespace velto {

namespace {

// Only the length and the characters are checked against this, not where the hyphens stand.
constexpr std::size_t kUUIDShape = 36;
constexpr std::size_t kULID = 26;

bool isHexOrHyphen(char byte) {
  return text::isASCIIDigit(byte) || (byte >= 'a' && byte <= 'f') ||
         (byte >= 'A' && byte <= 'F') || byte == '-';
}

bool isASCIILetterOrDigit(char byte) {
  return text::isASCIIDigit(byte) || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// A ULID next: 26 ASCII letters or digits that WorldID::ulid accepts.
bool ulid(text::Scanner& scan) {
  return scan.asciiRun(isASCIILetterOrDigit, kULID, kULID) && WorldID::ulid(scan.lastRun());
}

// `words` with the first character of each word (a run between white space) in upper case
// and the rest in lower case.
std::string capitalized(std::string_view words) {
  // White space is copied unchanged and is the only word break: "ALLOW once" becomes "Allow Once",
  // but "space_proposal" becomes "Space_proposal".
  std::string out;
  std::size_t offset = 0;
  while (offset < words.size()) {
    const text::DecodedScalar next = text::decodeScalar(words, offset);
    if (text::isWhiteSpace(next.scalar)) {
      out.append(words.substr(offset, next.length));
      offset += next.length;
      continue;
    }
    std::size_t end = offset;
    while (end < words.size()) {
      const text::DecodedScalar scalar = text::decodeScalar(words, end);
      if (text::isWhiteSpace(scalar.scalar)) break;
      end += scalar.length;
    }
    const std::string_view word = words.substr(offset, end - offset);
    // The first character can take several bytes, so the rest of the word starts at first.size()
    // and not at 1.
    const std::string_view first = text::prefixCharacters(word, 1);
    out += text::uppercased(first);
    out += text::lowercased(word.substr(first.size()));
    offset = end;
  }
  return out;
}

}  // namespace

ApprovalHistoryRequest::ApprovalHistoryRequest(ApprovalHistoryRequestFields fields)
    : query(std::move(fields.query)),
      before(std::move(fields.before)),
      accessBefore(std::move(fields.accessBefore)),
      attempt(fields.attempt) {
  // The check reads the members because the strings in fields have been moved from by now.
  VELTO_PRE(!(this->before && this->accessBefore) && this->attempt >= 0,
            "one history continuation and a nonnegative retry count");
}

std::string ApprovalHistoryEntry::summary() const {
  return summary(LocalizedDate::currentLocale(), LocalizedDate::currentTimeZone());
}

std::string ApprovalHistoryEntry::summary(std::string_view locale,
                                          std::string_view timeZone) const {
  const std::string statusWords =
      status == undoneStatus ? std::string(reversedWords) : capitalized(status);
  std::string line;
  if (decision) {
    std::string decisionWords = capitalized(*decision);
    // Compared after capitalizing, so "denied" and "DENIED" give one word, while decision "allow"
    // with status "allowed" gives "Allow · Allowed".
    if (decisionWords != statusWords) line = std::move(decisionWords) + std::string(separator);
  }
  line += statusWords;
  // The separator is added together with the time, so a date that does not read or format leaves
  // no dangling dot at the end.
  if (const auto decided = VeltoTime::date(decidedAt)) {
    const std::string time = LocalizedDate::format(*decided, timeSkeleton, locale, timeZone);
    if (!time.empty()) line += std::string(separator) + time;
  }
  return line;
}

bool ApprovalHistoryEntry::sitePath(std::string_view text) {
  text::Scanner scan(text);
  std::string_view page;
  // On a match, page holds the prefix found and the scanner stands right after it, at the
  // identifier.
  if (!scan.literal("/") ||
      !scan.oneOf({"chat/card/", "agents/add/review/", "caps/mine/",
                   "sharing/people/access#grant-"},
                  &page)) {
    return false;
  }
  if (page == "chat/card/" || page == "sharing/people/access#grant-") {
    return scan.asciiRun(isHexOrHyphen, kUUIDShape, kUUIDShape) && scan.atEnd();
  }
  if (page == "caps/mine/") return ulid(scan) && scan.atEnd();
  // The review page needs two identifiers, the second after "?change="; a path that stops after
  // the first is refused.
  if (!(ulid(scan) && scan.literal("?change=") && ulid(scan))) return false;
  (void)scan.literal("#first-run");
  // The fragment may be absent, so its result is ignored; any other ending, such as "#other",
  // leaves text behind and fails here.
  return scan.atEnd();
}

namespace {

// Leaves out each review whose link the host may not open: a path on the server's own site
// or an https link.
void keepOpenableReviews(std::vector<ApprovalHistoryEntry>& entries) {
  for (ApprovalHistoryEntry& entry : entries) {
    if (entry.review && !isSitePath(entry.review->href) && !webLink(entry.review->href)) {
      // Only the link goes; the entry keeps its place in the list and its other fields.
      entry.review.reset();
    }
  }
}

}  // namespace

ApprovalHistoryPage StoredCoding<ApprovalHistoryPage>::decode(const JSONValue& value,
                                                              StoredPath& path) {
  const AnswerReader in(value, path);
  ApprovalHistoryPage page;
  // The limit counts for each list separately, so one page can hold up to 1000 entries and another
  // 1000 in access.
  page.entries = in.list<ApprovalHistoryEntry>("entries", ApprovalHistoryPage::maxEntries);
  page.next = in.optional<std::string>("next");
  page.access = in.optionalList<ApprovalHistoryEntry>("access", ApprovalHistoryPage::maxEntries);
  page.nextAccess = in.optional<std::string>("nextAccess");
  keepOpenableReviews(page.entries);
  // A missing access list stays absent and is not turned into an empty one, so callers can tell
  // the two apart.
  if (page.access) keepOpenableReviews(*page.access);
  return page;
}

}  // namespace velto
