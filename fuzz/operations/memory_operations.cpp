// The rows of the memory areas: every operation of MemoryAPI and MemoryMapAPI, called with
// valid arguments, and the lists and links of what came back checked against their bounds and
// the link rules (memory's web links, the app's own links of line sources, key-add pages).
#include <optional>
#include <string>
#include <vector>

#include "client/memory/memory_api.h"
#include "client/memory/memory_map_api.h"
#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {
namespace {

// The bound of the memory readers whose rule names "the first 1,000" of a list.
constexpr std::int64_t kRead = 1000;

// Sent as the idempotency key of the rows that change something, such as reviewProject and
// chooseSuggestion. Those rows all reuse this one value.
constexpr const char* kKey = "8b0e5c8e-2f4a-4c7e-9d1a-3b5f6a7c8d9e";
// Serves as the expected head of a project in reviewProject and describeProject, as an argument of
// reviewCard, and as the line id in reviewTakeaway.
constexpr const char* kHead = "3f1c2a9e-7b4d-4e6f-8a1b-2c3d4e5f6a7b";
// An "o/" prefix followed by the same id as kKey; the remember and forget rows name their
// observation with it.
constexpr const char* kObservation = "o/8b0e5c8e-2f4a-4c7e-9d1a-3b5f6a7c8d9e";
// The view keys "takeaways:alpha-1" further down repeat this id as literal text, so a change here
// has to be made there too or those rows will name another project.
constexpr const char* kProject = "alpha-1";
// Sixteen hex digits repeated four times, 64 in all; the decisions and seen rows of the map both
// send it.
constexpr const char* kRevision =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// Passed as the last argument of both the read and the decisions row of the map, so the two ask
// about the same space.
constexpr const char* kSpace = "01HZX3K5V9Q8W7E6R5T4Y3M2N1";

// A line source opens on the app's own scheme, in any letter case.
constexpr LinkRule kAppLink{.appSchemes = true, .anyLetterCase = true};

// Checks the count first and then the link of each passage. The recall and evidence rows call it
// directly, and checkHits calls it for the passages of a search hit.
void checkPassages(const std::vector<Passage>& passages) {
  keepsBound(passages, kRead);
  for (const Passage& passage : passages) opensOnly(passage.link(), links::webAnyCase);
}

// Lines may come without sources, and then there is nothing to check. Takeaway lines and the lines
// of the card both end up here, so a change to the rule affects both.
void checkSources(const std::optional<LineSources>& sources) {
  if (!sources) return;
  // The limit comes from LineSources, so it follows that constant; the cast gives it the same type
  // as kRead.
  keepsBound(sources->list, static_cast<std::int64_t>(LineSources::maximumSources));
  for (const LineSource& source : sources->list) opensOnly(source.app, kAppLink);
}

// Addresses may be absent and are then skipped, while the weekly list is checked for each person.
// The people, reviewPerson and addPerson rows share this.
void checkPerson(const MemoryPerson& person) {
  if (person.addresses) keepsBound(*person.addresses, kRead);
  keepsBound(person.weekly, kRead);
}

// Each of the six lists is held to kRead by itself; no limit is put on their sum. A list added to
// MemoryProject needs its own line here to be checked.
void checkProject(const MemoryProject& project) {
  keepsBound(project.collaborators, kRead);
  keepsBound(project.people, kRead);
  keepsBound(project.repositories, kRead);
  keepsBound(project.folders, kRead);
  keepsBound(project.shared, kRead);
  keepsBound(project.heads, kRead);
}

// An answer to reviewProject, addProject or describeProject may leave the project out, and such an
// answer passes without further checks.
void checkReviewed(const ProjectReviewed& reviewed) {
  if (reviewed.project) checkProject(*reviewed.project);
}

// Session pages use projectListBound instead of kRead, for the page's two lists and again for the
// scores inside each session's filing. The projectSessions and unfiledSessions rows share it.
void checkSessions(const SessionsPage& page) {
  keepsBound(page.sessions, static_cast<std::int64_t>(projectListBound));
  keepsBound(page.projects, static_cast<std::int64_t>(projectListBound));
  for (const ProjectSession& session : page.sessions) {
    keepsBound(session.filing.scores, static_cast<std::int64_t>(projectListBound));
  }
}

// Three limits meet here: kRead for the lines, the limit of LineSources for the sources of each
// line, and ProjectSeen::mostViews for the views already seen, which may be absent.
void checkTakeaways(const TakeawaysPage& page) {
  keepsBound(page.lines, kRead);
  for (const TakeawayLine& line : page.lines) checkSources(line.sources);
  if (page.seen) keepsBound(page.seen->views, static_cast<std::int64_t>(ProjectSeen::mostViews));
}

// A hit is looked at twice: its excerpts as a plain list, and then what passages() gives for it,
// which adds the link check.
void checkHits(const OriginalsPage& page) {
  keepsBound(page.hits, kRead);
  for (const OriginalHit& hit : page.hits) {
    keepsBound(hit.excerpts, kRead);
    checkPassages(hit.passages());
  }
}

// Goes from the lists that are part of the answer itself to those in the optional evidence, which
// is why the order matters: nothing after the evidence test runs when evidence is absent.
void checkFirstRead(const FirstRead& read) {
  keepsBound(read.read, kRead);
  keepsBound(read.arriving, kRead);
  keepsBound(read.missing, kRead);
  for (const FirstRead::Missing& missing : read.missing) {
    // The order of the two tests matters: extras can be reached only once keyAdd is known to be
    // there. A missing entry without either still counted towards the bound above.
    if (missing.keyAdd && missing.keyAdd->extras) {
      keepsBound(*missing.keyAdd->extras, static_cast<std::int64_t>(FirstRead::KeyAdd::mostExtras));
    }
  }
  // Checks that must hold for an answer without evidence belong above this return.
  if (!read.evidence) return;
  if (read.evidence->channels) {
    keepsBound(*read.evidence->channels, kRead);
    for (const FirstRead::Channel& channel : *read.evidence->channels) {
      // An absent list of declined scopes skips only this channel's check, and the loop goes on to
      // the next channel.
      if (channel.declinedScopes) keepsBound(*channel.declinedScopes, kRead);
    }
  }
  if (read.evidence->impediments) keepsBound(*read.evidence->impediments, kRead);
}

// The card is optional but the changes are not, so an answer without a card still has its added,
// reworded and dropped lines checked.
void checkAboutYou(const AboutYou& about) {
  // One limit serves four lists, each measured separately: the card's lines and the three kinds of
  // change.
  constexpr auto most = static_cast<std::int64_t>(AboutYou::mostLines);
  if (about.card) {
    keepsBound(about.card->lines, most);
    for (const CardLine& line : about.card->lines) checkSources(line.sources);
  }
  keepsBound(about.changes.added, most);
  keepsBound(about.changes.reworded, most);
  keepsBound(about.changes.dropped, most);
}

}  // namespace

// The rows don't feed each other: ids, heads and cursors are constants or literals, not values
// from an earlier answer, so a row needs no other row to have run first. A row that casts its
// result to void checks nothing in it.
std::vector<Operation> memoryOperations() {
  return {
      {"MemoryAPI::recall",
       [](const VeltoAPI& api) {
         // Designated initializers have to follow the declaration order of the request's fields,
         // so a field added here must go in its declared place. The passages belong to a temporary
         // that lives until the check returns.
         checkPassages(api.memory().recall({.query = "the budget", .source = "gmail",
                                            .cursor = "c1", .limit = 20}).passages);
       }},
      {"MemoryAPI::show",
       [](const VeltoAPI& api) {
         (void)api.memory().show("a/8b0e5c8e-2f4a-4c7e-9d1a-3b5f6a7c8d9e@2", "s1", 1000);
       }},
      {"MemoryAPI::searchOriginals",
       [](const VeltoAPI& api) { checkHits(api.memory().searchOriginals("budget", "gmail", 20)); }},
      {"MemoryAPI::browse",
       [](const VeltoAPI& api) {
         // The page is asked for 20 entries but held to kRead, so an answer of 21 is within the
         // bound this row checks. The views row below does the same.
         keepsBound(api.memory().browse({.source = "gmail", .cursor = "c1", .limit = 20}).entries, kRead);
       }},
      {"MemoryAPI::views",
       [](const VeltoAPI& api) {
         keepsBound(api.memory().views({.query = "budget", .cursor = "c1", .limit = 20}).views, kRead);
       }},
      {"MemoryAPI::remember",
       [](const VeltoAPI& api) {
         (void)api.memory().remember("I moved to Lisbon", "settings", kObservation, kKey);
       }},
      {"MemoryAPI::forget",
       [](const VeltoAPI& api) { (void)api.memory().forget(kObservation, "out of date", kKey); }},

      {"MemoryAPI::people",
       [](const VeltoAPI& api) {
         // The answer is kept in a local because it is read twice, once for the count and once for
         // each person.
         const PeopleRead read = api.memory().people("close");
         keepsBound(read.people, kRead);
         for (const MemoryPerson& person : read.people) checkPerson(person);
       }},
      {"MemoryAPI::reviewPerson",
       [](const VeltoAPI& api) {
         const PersonReviewed reviewed = api.memory().reviewPerson("person-1", PersonReview::close);
         if (reviewed.person) checkPerson(*reviewed.person);
       }},
      {"MemoryAPI::addPerson",
       [](const VeltoAPI& api) {
         const PersonReviewed reviewed = api.memory().addPerson("Ana Lopez", "ana@example.com");
         if (reviewed.person) checkPerson(*reviewed.person);
       }},
      {"MemoryAPI::projects",
       [](const VeltoAPI& api) {
         const ProjectsRead read = api.memory().projects("tracked");
         keepsBound(read.projects, kRead);
         for (const MemoryProject& project : read.projects) checkProject(project);
       }},
      {"MemoryAPI::reviewProject",
       [](const VeltoAPI& api) {
         // A merge names two projects, kProject and the one in into, and carries the heads
         // expected for the change as a list with one entry.
         checkReviewed(api.memory().reviewProject({.projectID = kProject,
                                                   .action = ProjectReview::merge, .into = "beta-2",
                                                   .expectedHeads = std::vector<std::string>{kHead},
                                                   .idempotencyKey = kKey}));
       }},
      {"MemoryAPI::projectEvidence",
       [](const VeltoAPI& api) { checkPassages(api.memory().projectEvidence(kProject).passages); }},
      {"MemoryAPI::personEvidence",
       [](const VeltoAPI& api) {
         checkPassages(api.memory().personEvidence("person-1").passages);
       }},

      {"MemoryAPI::who",
       [](const VeltoAPI& api) {
         const WhoAnswer answer = api.memory().who("Ana");
         keepsBound(answer.candidates, kRead);
         // Two optional layers: the profile may be missing, and a profile may come without
         // aliases. The candidates are checked in either case.
         if (answer.profile && answer.profile->aliases) keepsBound(*answer.profile->aliases, kRead);
       }},
      {"MemoryAPI::coverage",
       [](const VeltoAPI& api) { keepsBound(api.memory().coverage().sources, kRead); }},
      {"MemoryAPI::firstRead",
       [](const VeltoAPI& api) { checkFirstRead(api.memory().firstRead()); }},
      {"MemoryAPI::firstMessage", [](const VeltoAPI& api) { (void)api.memory().firstMessage(); }},
      {"MemoryAPI::approve",
       [](const VeltoAPI& api) {
         // The request is built by hand instead of being taken from a firstRead answer, so this
         // row makes a single call.
         const FirstRead::KeyAdd add{"github", "gh-1", std::vector<std::string>{"repo"}};
         opensOnly(api.memory().approve(add).openURL(), links::https);
       }},

      {"MemoryAPI::aboutYou", [](const VeltoAPI& api) { checkAboutYou(api.memory().aboutYou()); }},
      {"MemoryAPI::markCardSeen", [](const VeltoAPI& api) { api.memory().markCardSeen(3); }},
      {"MemoryAPI::reviewCard",
       [](const VeltoAPI& api) {
         (void)api.memory().reviewCard(CardChoice::correct, kHead, "I live in Lisbon", kKey);
       }},

      {"MemoryAPI::addProject",
       [](const VeltoAPI& api) { checkReviewed(api.memory().addProject("Garden shed", kKey)); }},
      {"MemoryAPI::describeProject",
       [](const VeltoAPI& api) {
         // The three arguments are a text, one repository and one folder, so the row sends a
         // description with no part empty.
         const ProjectDescription description(std::optional<std::string>("A shed"),
                                              std::vector<std::string>{"ana/shed"},
                                              std::vector<std::string>{"~/shed"});
         checkReviewed(api.memory().describeProject(kProject, description, {kHead}));
       }},
      {"MemoryAPI::foldersNote", [](const VeltoAPI& api) { (void)api.memory().foldersNote(); }},
      {"MemoryAPI::setFoldersNote",
       [](const VeltoAPI& api) { (void)api.memory().setFoldersNote("Work is in ~/src"); }},
      {"MemoryAPI::projectSessions",
       [](const VeltoAPI& api) {
         checkSessions(api.memory().projectSessions(kProject, "c1", 20));
       }},
      {"MemoryAPI::sessionsWeek",
       [](const VeltoAPI& api) {
         keepsBound(api.memory().sessionsWeek().projects,
                    static_cast<std::int64_t>(projectListBound));
       }},
      {"MemoryAPI::unfiledSessions",
       [](const VeltoAPI& api) { checkSessions(api.memory().unfiledSessions({.cursor = "c1",
                                                                             .limit = 20,
                                                                             .summary = true})); }},
      {"MemoryAPI::fileSession",
       [](const VeltoAPI& api) {
         // The readings in the answer fall under projectListBound, like the session lists, and not
         // under kRead.
         const SessionFiled filed = api.memory().fileSession("session:s1", kProject, kKey);
         keepsBound(filed.readings, static_cast<std::int64_t>(projectListBound));
       }},
      {"MemoryAPI::projectTakeaways",
       [](const VeltoAPI& api) {
         checkTakeaways(api.memory().projectTakeaways(kProject, "c1", 20));
       }},
      {"MemoryAPI::markTakeawaysSeen",
       [](const VeltoAPI& api) {
         // This call and markCardSeen are made for their effect alone, with no result taken or
         // cast away.
         api.memory().markTakeawaysSeen(kProject, {ProjectSeen::View{"takeaways:alpha-1", 2}});
       }},
      {"MemoryAPI::takeawaysBrief",
       [](const VeltoAPI& api) {
         keepsBound(api.memory().takeawaysBrief().projects,
                    static_cast<std::int64_t>(projectListBound));
       }},
      {"MemoryAPI::reviewTakeaway",
       [](const VeltoAPI& api) {
         (void)api.memory().reviewTakeaway({.viewKey = "takeaways:alpha-1", .lineID = kHead,
                                            .action = TakeawayChoice::correct,
                                            .text = "We ship on Fridays", .idempotencyKey = kKey});
       }},
      {"MemoryAPI::projectSuggestions",
       [](const VeltoAPI& api) {
         // The answer has lists on two levels: suggestions and projects at the top, and the
         // members inside each suggestion, which the loop bounds one by one.
         const SuggestionsRead read = api.memory().projectSuggestions();
         keepsBound(read.suggestions, kRead);
         keepsBound(read.projects, kRead);
         for (const ProjectSuggestion& suggestion : read.suggestions) {
           keepsBound(suggestion.members, kRead);
         }
       }},
      {"MemoryAPI::collaboratorSuggestions",
       [](const VeltoAPI& api) {
         const CollaboratorsRead read = api.memory().collaboratorSuggestions();
         keepsBound(read.suggestions, kRead);
         // The outer bound covers the number of suggestions only, so the list of matches in each
         // one needs its own check.
         for (const CollaboratorSuggestion& suggestion : read.suggestions) {
           keepsBound(suggestion.same, kRead);
         }
       }},
      {"MemoryAPI::chooseCollaborator",
       [](const VeltoAPI& api) {
         (void)api.memory().chooseCollaborator("c-0123456789abcdef0123456789abcdef",
                                               CollaboratorChoice::same, "person-1");
       }},
      {"MemoryAPI::chooseSuggestion",
       [](const VeltoAPI& api) {
         (void)api.memory().chooseSuggestion({.suggestion = "g-0123456789abcdef0123456789abcdef",
                                              .choice = SuggestionChoice::track,
                                              .name = "Garden shed", .note = "From the folders",
                                              .idempotencyKey = kKey});
       }},

      {"MemoryMapAPI::read",
       [](const VeltoAPI& api) {
         (void)api.memoryMap().read("Europe/Berlin", true, true, kSpace);
       }},
      {"MemoryMapAPI::decisions",
       [](const VeltoAPI& api) {
         (void)api.memoryMap().decisions("agent:8b0e5c8e-2f4a-4c7e-9d1a-3b5f6a7c8d9e", kRevision,
                                         kSpace);
       }},
      {"MemoryMapAPI::seen", [](const VeltoAPI& api) { (void)api.memoryMap().seen(kRevision); }},
  };
}

}  // namespace velto::fuzz
