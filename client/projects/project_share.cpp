/*
 * Reads what sharing a project needs from server JSON and puts it into words. Both read functions
 * give none for data that breaks a rule, and pass what is left to a make function that states
 * those rules as preconditions. A space also depends on a set of ids that the caller keeps across
 * calls, so that each id is taken once. The line and code functions then word the finished records
 * for display, naming up to three entries and counting the rest.
 */
#include "client/projects/project_share.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/spaces/space_summary.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kLongestRequest = 40;
constexpr std::size_t kLongestProjectName = 200;
constexpr std::int64_t kMostContexts = 50;

// The name without a trailing organisation: "Ann (Acme)" gives "Ann"; a name that is only a
// parenthesised part stays whole.
std::string withoutOrganisation(std::string name) {
  // The last " (" is the one that counts, so "Ann (Acme) (West)" gives "Ann (Acme)". "(Acme)" has
  // no space before its bracket and stays whole.
  if (!name.ends_with(')')) return name;
  const auto open = name.rfind(" (");
  if (open == std::string::npos) return name;
  const std::string_view before = text::trimmed(std::string_view(name).substr(0, open));
  if (before.empty()) return name;
  return std::string(before);
}

// The last non-empty piece of `id` split at "/", or the whole id when it has none.
std::string lastPiece(std::string_view id) {
  // Empty pieces are passed over, so a trailing slash does no harm: "host/team/app/" gives "app".
  // An id of slashes alone has no piece and is returned unchanged.
  std::string_view rest = id;
  std::string_view last;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view piece = rest.substr(0, slash);
    if (!piece.empty()) last = piece;
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  return std::string(last.empty() ? id : last);
}

// Of the first 50 elements of `list`, the objects' `key` read as text, distinct and sorted.
std::vector<std::string> sortedKeys(JSONValueRef list, std::string_view key) {
  // The set both sorts and drops repeats. As at most 50 elements are read, the result stays within
  // the bound that ProjectShareReview::make puts on its lists.
  std::set<std::string> keys;
  for (const JSONValue& item :
       reading::items(list, static_cast<std::int64_t>(ProjectShareReview::mostListed))) {
    if (item.object() == nullptr) continue;
    if (auto text = JSONValue::readText(item[key])) keys.insert(std::move(*text));
  }
  return {keys.begin(), keys.end()};
}

bool isRequest(std::string_view requestID) {
  return SpacesAPI::isID(requestID) && text::characterCount(requestID) <= kLongestRequest;
}

// Upper-case digits fail, so a hash must be passed on in the form the server sent.
bool isHash(std::string_view hash) { return hash.size() == 64 && !containsNonLowercaseHex(hash); }

}  // namespace

// Uses the same two tests as ProjectShareReview::read, so the request id and hash of a review that
// was read pass here too.
bool isShownReview(std::string_view requestID, std::string_view hash) {
  return isRequest(requestID) && isHash(hash);
}

bool isSharingKey(std::string_view key) {
  // The length is in bytes, both ends included. Bytes outside ASCII match none of the ranges
  // below, so for accepted keys bytes and characters are the same number.
  if (key.size() < 8 || key.size() > 160) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '.' || c == ':' || c == '-';
  });
}

// The count may exceed the number of names, since some people can be unnamed, but must not fall
// below it: line() subtracts the names shown from the count.
ProjectShareSpace ProjectShareSpace::make(std::string id, std::string name,
                                          std::vector<std::string> people, std::int64_t count) {
  (void)VELTO_PRE(SpacesAPI::isID(id) && !name.empty(), spaceShapeText());
  (void)VELTO_PRE(count >= 1 && count >= static_cast<std::int64_t>(people.size()),
                  "as many people as it names, and at least one");
  return ProjectShareSpace{std::move(id), std::move(name), std::move(people), count};
}

ProjectShareSpace ProjectShareSpace::made(std::string id, std::string name) {
  (void)VELTO_PRE(SpacesAPI::isID(id) && !name.empty(), spaceShapeText());
  // With no names and a count of 1, line() gives "Just you" for a new space.
  ProjectShareSpace space{std::move(id), std::move(name), {}, 1};
  (void)VELTO_POST(space.people.empty() && space.count == 1, "the new space, just them");
  return space;
}

// Gives none for a space to be left out. The caller passes one `seen` set for a whole list, and
// the first space with an id wins.
std::optional<ProjectShareSpace> ProjectShareSpace::read(JSONValueRef json,
                                                         std::set<std::string>& seen) {
  std::optional<SpaceSummary> summary = SpaceSummary::read(json);
  if (!summary || !summary->role) return std::nullopt;
  // A missing origin is accepted; one that is present must be exactly "made".
  if (summary->origin && *summary->origin != "made") return std::nullopt;
  // This test stands last because it changes `seen`: a space refused for its role or origin must
  // not use up its id.
  if (!seen.insert(summary->id).second) return std::nullopt;
  std::vector<std::string> names;
  // The cap applies to the members looked at, before blank names are dropped, so fewer names than
  // the cap may remain.
  const std::size_t taken = std::min(summary->members.size(), mostPeople);
  for (std::size_t i = 0; i < taken; ++i) {
    const std::string_view trimmed = text::trimmed(summary->members[i]);
    if (trimmed.empty()) continue;
    names.push_back(withoutOrganisation(std::string(trimmed)));
  }
  const auto named = static_cast<std::int64_t>(names.size());
  // The count is raised to the number of names where the server's figure is lower: 2 people with 4
  // names give 4. With no figure it is the names, or 1 when there are none. The last max lifts a
  // figure of 0 without names to 1, as make requires.
  const std::int64_t count = summary->people ? std::max(*summary->people, named)
                                             : std::max<std::int64_t>(named, 1);
  return make(std::move(summary->id), std::move(summary->name), std::move(names),
              std::max<std::int64_t>(count, 1));
}

std::string ProjectShareSpace::line() const {
  std::string line;
  if (!people.empty()) {
    const std::size_t shown = std::min<std::size_t>(people.size(), 3);
    for (std::size_t i = 0; i < shown; ++i) {
      if (i > 0) line += ", ";
      line += people[i];
    }
    // The rest is taken from the count, not from the names, so unnamed people are included: four
    // names with a count of 6 show three names " and 3 more". With three names and a count of 3
    // nothing is added.
    const std::int64_t more = count - static_cast<std::int64_t>(shown);
    if (more >= 1) line += " and " + std::to_string(more) + " more";
  } else if (count == 1) {
    line = "Just you";
  } else {
    line = std::to_string(count) + " people";
  }
  (void)VELTO_POST(!line.empty(), "a line for the row");
  return line;
}

ProjectShareReview ProjectShareReview::make(std::string requestID, std::string hash,
                                            std::string projectName,
                                            std::vector<std::string> repositories,
                                            std::vector<std::string> accounts,
                                            std::int64_t folders, bool maintained) {
  (void)VELTO_PRE(isRequest(requestID), "a review is named by its request");
  (void)VELTO_PRE(isHash(hash), "the review's hash");
  (void)VELTO_PRE(!projectName.empty(), "the project is named");
  (void)VELTO_PRE(repositories.size() <= mostListed && accounts.size() <= mostListed,
                  "bounded lists");
  return ProjectShareReview{std::move(requestID), std::move(hash),     std::move(projectName),
                            std::move(repositories), std::move(accounts), folders,
                            maintained};
}

// Finds the project's context in a proposal and builds the review from it. The request, version
// and hash are checked first, so a proposal that can't be confirmed ends before its contexts are
// searched.
std::optional<ProjectShareReview> ProjectShareReview::read(JSONValueRef proposal,
                                                           std::string_view project) {
  if (proposal.object() == nullptr) return std::nullopt;
  auto requestID = JSONValue::readText(proposal["requestId"]);
  if (!requestID || !isRequest(*requestID)) return std::nullopt;
  // A version that is missing or unreadable differs from the expected one too, and gives none.
  if (JSONValue::readInt(proposal["review"]["version"]) != reviewVersion) return std::nullopt;
  const auto hash = proposal["review"]["hash"].string();
  if (!hash || !isHash(*hash)) return std::nullopt;
  const JSONValueRef contexts = proposal["scope"]["projectContexts"];
  if (contexts.array() == nullptr) return std::nullopt;
  const auto contextID = JSONValue::readText(proposal["contextId"]);

  const JSONValue* selected = nullptr;
  for (const JSONValue& context : reading::items(contexts, kMostContexts)) {
    if (context.object() == nullptr) continue;
    // A context without a readable key compares unequal to the project and is skipped. When the
    // proposal has a context id, the context must match that as well; without one, the first
    // context of the project is taken.
    if (JSONValue::readText(context["projectKey"]) != project) continue;
    if (contextID && JSONValue::readText(context["id"]) != contextID) continue;
    selected = &context;
    break;
  }
  if (selected == nullptr) return std::nullopt;
  const JSONValue& context = *selected;
  const JSONValueRef policy = context["policy"];
  const JSONValueRef envelope = policy["sourceEnvelope"];
  auto name = JSONValue::readText(context["name"]);
  // The name falls back in steps: the context's own, then the proposal's project, then the project
  // key. The result is cut to 200 characters.
  if (!name) name = JSONValue::readText(proposal["project"]["name"]);
  const std::string projectName(
      text::prefixCharacters(name ? std::string_view(*name) : project, kLongestProjectName));
  // Repositories and accounts are listed, while local folders are just counted. A missing
  // maintenance flag is read as false.
  return make(std::move(*requestID), std::string(*hash), projectName,
              sortedKeys(policy["repositoryRoots"], "repositoryId"),
              sortedKeys(envelope["sources"], "accountId"),
              static_cast<std::int64_t>(reading::items(envelope["localRoots"]).size()),
              context["overviewMaintenance"]["enabled"].boolValue().value_or(false));
}

// None stands for a project without repositories, so a caller can leave the row out instead of
// showing empty words.
std::optional<std::string> ProjectShareReview::code() const {
  if (repositories.empty()) return std::nullopt;
  std::string words;
  const std::size_t shown = std::min<std::size_t>(repositories.size(), 3);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) words += ", ";
    words += lastPiece(repositories[i]);
  }
  // Three names are shown at this point, so 5 repositories end in " and 2 more", and exactly 3 get
  // no ending.
  if (repositories.size() >= 4) words += " and " + std::to_string(repositories.size() - 3) + " more";
  (void)VELTO_POST(!words.empty(), "the code in words");
  return words;
}

}  // namespace velto
