// Arbitrary bytes, read as JSON, through the readers of memory answers: recall pages, shown
// originals, search, browse and views pages, memory writes, who answers, projects, people,
// coverage and the first read, the about-you card, folder sources and line sources. A reader may refuse an answer only with DecodingError; it must never crash, throw
// anything else or report a broken rule, and every continuation it keeps must be one the
// next call accepts. The bytes themselves also go through MemoryLinks::web.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/memory/about_you.h"
#include "client/memory/browse_page.h"
#include "client/memory/coverage.h"
#include "client/memory/first_read.h"
#include "client/memory/line_sources.h"
#include "client/memory/local_source.h"
#include "client/memory/memory_api.h"
#include "client/memory/memory_links.h"
#include "client/memory/memory_person.h"
#include "client/memory/memory_project.h"
#include "client/memory/originals_page.h"
#include "client/memory/recall_page.h"
#include "client/memory/remembered.h"
#include "client/memory/views_page.h"
#include "client/memory/who_answer.h"
#include "contract/contract.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace velto;
using fuzz::require;

// Whether a kept continuation has 1 to `max` characters.
bool fits(const std::optional<std::string>& text, std::size_t max) {
  // No continuation passes, since there is nothing to send on. A present but empty one counts 0
  // characters and fails, so a reader has to drop an empty continuation rather than keep it.
  if (!text) return true;
  const std::size_t count = text::characterCount(*text);
  return count >= 1 && count <= max;
}

// Whether `text` has no upper-case ASCII letter, as the folder-source ids are stored.
bool isLowerCase(std::string_view text) {
  // Goes byte by byte, so only A to Z fail: "ab-1" passes and "aB-1" does not, while the bytes of
  // a non-ASCII letter pass whatever its case.
  for (const char c : text) {
    if (c >= 'A' && c <= 'Z') return false;
  }
  return true;
}

// The rules a folder source holds as read.
void checkSource(const LocalSource& source) {
  require(isLowerCase(source.id) && isLowerCase(source.home.deviceID) && source.behind >= 0);
  // Each limit holds for each list by itself: copies and gone may both be full at once, and so may
  // moves and merges.
  require(source.copies.size() <= LocalSource::mostCopies && source.gone.size() <= LocalSource::mostCopies);
  require(source.moves.size() <= LocalSource::mostMoves && source.merges.size() <= LocalSource::mostMoves);
  // One set serves both loops below, so an instance may appear once across copies and gone
  // together; an instance listed as both stops the run. The lower-case check comes before each
  // insert, so two ids differing only in ASCII case can't slip through as distinct.
  std::set<std::string> instances;
  for (const SourceCopy& copy : source.copies) {
    require(isLowerCase(copy.connectorInstanceID) && isLowerCase(copy.deviceID));
    require(instances.insert(copy.connectorInstanceID).second);
  }
  for (const SourceGone& gone : source.gone) {
    require(isLowerCase(gone.connectorInstanceID) && isLowerCase(gone.deviceID));
    require(instances.insert(gone.connectorInstanceID).second);
  }
  // Starts at 1 because only the first entry of a list may be undoable. Empty and one-entry lists
  // skip the loop.
  for (std::size_t i = 1; i < source.moves.size(); ++i) require(!source.moves[i].undoable);
  for (std::size_t i = 1; i < source.merges.size(); ++i) require(!source.merges[i].undoable);
}

// The rules a key-add holds as read, so approving it never breaks a precondition.
void checkKeyAdd(const FirstRead::KeyAdd& add) {
  // Hides the outer fits within this function: it takes a plain string, and its limit is always
  // KeyAdd::longest.
  const auto fits = [](const std::string& text) {
    const std::size_t count = text::characterCount(text);
    return count >= 1 && count <= FirstRead::KeyAdd::longest;
  };
  // The service is required; a key id may be absent, but one that is present must meet the same
  // length rule.
  require(fits(add.service) && (!add.keyId || fits(*add.keyId)));
  if (add.extras) {
    require(add.extras->size() <= FirstRead::KeyAdd::mostExtras);
    for (const std::string& extra : *add.extras) require(fits(extra));
  }
}

void lookAt(const Passage& passage) {
  (void)passage.title();
  (void)passage.at();
  // A link that the passage gives must come back from MemoryLinks::web unchanged. A refusal there
  // compares unequal to the held link and stops the run too.
  if (const auto link = passage.link()) require(MemoryLinks::web(*link) == link);
  (void)passage.authorship();
  (void)passage.isGone();
}

// Runs the check inside the try, so a DecodingError from the check is taken as a refusal like one
// from decoding. Any other exception passes through and ends the run, and a failed require aborts
// instead of throwing, so the catch can't hide it.
template <typename T, typename Check>
void decode(const JSONValue& value, Check&& check) {
  try {
    check(StoredForm::decode<T>(value));
  } catch (const DecodingError&) {
  }
}

// Offers the same value to each reader in turn. A refusal by one doesn't keep the next from
// trying, so a single input can exercise several record types.
void readAll(const JSONValue& value) {
  decode<RecallPage>(value, [](const RecallPage& page) {
    require(fits(page.cursor, RecallPage::cursorLimit));
    (void)page.partlyUnavailable();
    for (const Passage& passage : page.passages) lookAt(passage);
  });
  decode<ShownOriginal>(value, [](const ShownOriginal& shown) {
    require(fits(shown.next, ShownOriginal::nextLimit));
    // An original may decode with an empty handle; its passage is asked for only when there is
    // one.
    if (!shown.handle.empty()) lookAt(shown.passage());
  });
  decode<OriginalsPage>(value, [](const OriginalsPage& page) {
    for (const Passage& passage : page.passages()) {
      require(passage.handle.starts_with("a/"));
      lookAt(passage);
    }
  });
  decode<BrowsePage>(value, [](const BrowsePage& page) {
    require(fits(page.cursor, BrowsePage::cursorLimit));
    for (const BrowseEntry& entry : page.entries) (void)entry.name();
  });
  decode<ViewsPage>(value, [](const ViewsPage& page) {
    require(fits(page.next, ViewsPage::nextLimit));
    for (const MemoryViewSummary& view : page.views) {
      require(!view.viewKey.empty());
      if (const auto handle = view.handle()) require(MemoryAPI::isHandle(*handle));
    }
  });
  decode<Remembered>(value, [](const Remembered&) {});
  decode<Forgotten>(value, [](const Forgotten&) {});
  decode<EvidencePage>(value, [](const EvidencePage&) {});
  decode<WhoAnswer>(value, [](const WhoAnswer& answer) {
    if (answer.card) {
      (void)answer.card->isSelf();
      (void)answer.card->writtenByVelto();
      if (const auto handle = answer.card->handle()) require(MemoryAPI::isHandle(*handle));
    }
  });
  decode<ProjectsRead>(value, [](const ProjectsRead& read) {
    for (const MemoryProject& project : read.projects) {
      // An empty title is accepted only together with an empty id.
      require(!project.title().empty() || project.id.empty());
      (void)project.hasPage();
    }
  });
  decode<ProjectReviewed>(value, [](const ProjectReviewed&) {});
  decode<PeopleRead>(value, [](const PeopleRead& read) {
    for (const MemoryPerson& person : read.people) {
      require(person.activityTotal() >= 0);
      (void)person.title();
      (void)person.email();
    }
  });
  decode<PersonReviewed>(value, [](const PersonReviewed&) {});
  decode<Coverage>(value, [](const Coverage& coverage) {
    for (const CoverageSource& source : coverage.sources) (void)source.sourceName();
  });
  decode<FirstRead>(value, [](const FirstRead& read) {
    for (const FirstRead::Missing& missing : read.missing) {
      if (missing.keyAdd) checkKeyAdd(*missing.keyAdd);
      // A missing item may be marked reported only if it also carries a key-add.
      require(!missing.reported || missing.keyAdd);
    }
  });
  decode<AboutYou>(value, [](const AboutYou& about) {
    // Exactly one of the two is present: both together fail, and so does neither.
    require(about.card.has_value() != about.waiting.has_value());
    require(about.ownLines >= 0 && about.maxLines > 0);
    if (about.card) require(about.card->lines.size() <= AboutYou::mostLines);
    (void)about.news();
  });
  // The readers from here on return none to refuse and run outside decode, so even a DecodingError
  // from them ends the run.
  if (const auto source = LocalSource::read(value)) checkSource(*source);
  if (const auto moved = SourceHomeMove::read(value)) checkSource(moved->source);
  if (const auto undone = SourceMergeUndo::read(value)) checkSource(undone->source);
  if (const auto add = FirstRead::KeyAdd::read(value)) checkKeyAdd(*add);
  if (const auto sources = LineSources::read(value)) {
    require(sources->list.size() <= LineSources::maximumSources);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A static initialiser runs once, so the handler is installed on the first input and stays for
  // the rest of the process.
  static const bool installed = [] {
    Contract::onFailure([](const ContractViolation&) { std::abort(); });
    return true;
  }();
  (void)installed;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Comes before parsing, so bytes that aren't JSON are tested too. The function may refuse a text
  // but not rewrite it.
  if (const auto link = MemoryLinks::web(bytes)) require(*link == bytes);
  const auto value = JSONValue::tryParse(bytes);
  if (!value) return 0;
  readAll(*value);
  return 0;
}
