// Arbitrary bytes, read as JSON, through the readers of the sidebar directory: its rows
// (product row, spaces, people, agents, guests, caps, earlier and archived rows), the layout
// with its groups and placeable rows, the sections, what waits, and the answers of the
// archive and layout writes, and whole directory answers with their overlays. Each reader is given the value
// itself and every element or member one level down. A reader never throws and never reports
// a broken rule (the answer readers refuse only as unreadable): whatever it keeps must
// already meet the rules its record states.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "client/directory/archive_answer.h"
#include "client/directory/directory.h"
#include "client/directory/directory_arrange.h"
#include "client/directory/directory_cap.h"
#include "client/directory/directory_layout.h"
#include "client/directory/directory_layout_answer.h"
#include "client/directory/directory_row_key.h"
#include "client/directory/directory_rows.h"
#include "client/directory/directory_section.h"
#include "client/directory/directory_waiting.h"
#include "contract/contract.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace velto;
using fuzz::require;

// Shared by the row readers: a key may be missing, but one that was kept must pass the test for
// its use, placing or archiving.
void checkKeys(const std::optional<std::string>& rowKey,
               const std::optional<std::string>& archiveKey) {
  if (rowKey) require(DirectoryRowKey::isPlaceable(*rowKey));
  if (archiveKey) require(DirectoryRowKey::isArchivable(*archiveKey));
}

void readRows(const JSONValue& value) {
  if (const auto space = DirectorySpace::read(value)) {
    checkKeys(space->rowKey, space->archiveKey);
    std::set<std::string> parts;
    // Part ids must be distinct within one space; the set starts anew for each value.
    for (const auto& part : space->parts) require(parts.insert(part.id).second);
  }
  if (const auto person = DirectoryPerson::read(value)) {
    checkKeys(person->rowKey, person->archiveKey);
    // Exactly one of the two ids is present: both or neither makes the comparison false.
    require(person->conversationID.has_value() != person->spaceID.has_value());
    // Marking with no news and no unread flag must clear both signs, whatever the input had set.
    const DirectoryPerson read = person->marking(0, false);
    require(read.news == 0 && !read.showsUnread());
    (void)person->withPictureFromKey();
  }
  if (const auto agent = DirectoryAgent::read(value)) {
    checkKeys(agent->rowKey, agent->archiveKey);
    // An agent that is not two-way must say so at the end of its line.
    require(agent->twoWay || agent->line().ends_with(DirectoryAgent::updatesOnly));
    // Marking with false must also clear what belonged to the earlier state: the reason, the owed
    // work and the legacy flag.
    const DirectoryAgent resumed = agent->marking(false);
    require(!resumed.statusWhy && resumed.owedWork == 0 && !resumed.legacyPauseReady);
  }
  (void)DirectoryVelto::read(value);
  (void)DirectoryListedArchive::read(value);
  if (const auto guest = DirectoryGuest::read(value)) require(!guest->line().empty());
  // Filled by the cap reader as it keeps guests. Starting empty, its size must match the guest
  // list: two kept guests sharing one entry would give 1 against 2.
  std::set<std::string> guests;
  if (const auto cap = DirectoryCap::read(value, guests)) {
    require(guests.size() == cap->guests.size());
  }
  (void)DirectoryEarlier::read(value);
  if (const auto archived = DirectoryArchived::read(value)) {
    require(archived->newCount() >= 0);
    // An archived row's key is passed as the archive key, so it must be archivable, not placeable.
    checkKeys(std::nullopt, archived->rowKey);
  }
}

void readLayout(const JSONValue& value) {
  const DirectoryLayout layout = DirectoryLayout::read(value);
  // The layout reader returns no optional, so this holds for a bare number or null as well: one
  // list for each section key.
  require(layout.lists.size() == DirectorySectionKey::lists().size());
  std::set<std::string> taken;
  if (const auto group = DirectoryGroup::read(value, taken)) {
    // Same method as the cap's guests: from an empty set, each kept row must account for one
    // entry.
    require(taken.size() == group->rows.size());
  }
  if (const auto placeable = DirectoryPlaceable::read(value)) {
    require(DirectoryRowKey::isPlaceable(placeable->rowKey));
  }
  if (const auto section = DirectorySection::read(value)) {
    require(section->rows.size() <= DirectoryArrange::maxOrder);
    // unplaced counts some of the section's rows, so it lies between 0 and their number. The cast
    // avoids mixing signed and unsigned values.
    require(section->unplaced >= 0 &&
            section->unplaced <= static_cast<std::int64_t>(section->rows.size()));
  }
}

void readWaiting(const JSONValue& value) {
  if (const auto total = DirectoryWaitingTotal::read(value)) {
    // A negative count is tolerated only while the total is not known, and older may not exceed
    // count in either case.
    require(total->older <= total->count && (!total->known || total->count >= 0));
  }
  if (const auto row = DirectoryWaiting::read(value)) {
    // A kept row has something waiting: count 2 with older 2 passes, count 0 or older 3 fails.
    require(row->count >= 1 && row->older <= row->count);
    // At least one id is needed and both are allowed, unlike a person, who has exactly one.
    require(row->conversationID || row->spaceID);
  }
  if (const auto item = DirectoryWaitingItem::read(value)) {
    require(item->cardID || item->edgeRef);
    // Missing actions pass; a list that is present holds at most 8.
    require(!item->actions || item->actions->size() <= 8);
  }
}

template <typename Read>
void readAnswer(Read&& read) {
  try {
    read();
  } catch (const VeltoError& error) {
    // Refusing is allowed only with this code; exceptions of other types pass through uncaught.
    require(error.code == VeltoError::Code::unreadable);
  }
}

void readAnswers(const JSONValue& value) {
  // The same value is read as the answer to archiving and to its reverse, since the reader is told
  // which was asked.
  for (const bool archived : {true, false}) {
    readAnswer([&] {
      const ArchiveAnswer answer = ArchiveAnswer::read(value, archived);
      // An answer to the reverse must not carry an archiveVersion; an answer to archiving may lack
      // one.
      require(answer.archived == archived && (archived || !answer.archiveVersion));
    });
  }
  readAnswer([&] {
    const DirectoryLayoutAnswer answer = DirectoryLayoutAnswer::read(value, "velto_directory_move");
    // Keys reported as skipped must still be placeable ones.
    for (const auto& key : answer.skipped) require(DirectoryRowKey::isPlaceable(key));
  });
}

// A whole answer: the directory, its lookups and the overlays that need no arguments.
void readDirectory(const JSONValue& value) {
  // Kept outside the lambda so that only the reading may refuse; an exception from the lookups and
  // overlays below is not caught.
  std::optional<Directory> read;
  readAnswer([&] { read.emplace(Directory::read(value)); });
  if (!read) return;
  const Directory& directory = *read;
  require(directory.sameReading(directory));
  if (const auto count = directory.waitingCount()) require(*count >= 0);
  if (const auto working = directory.workingCount()) require(*working >= 0);
  const Directory all = directory.overlaid({}, true, {});
  // This overlay must clear each unread sign without dropping or adding a person.
  require(all.people().size() == directory.people().size());
  for (const auto& person : all.people()) require(!person.showsUnread());
  // Gathers the guests' archive keys; guests without one are left out, and with no keys the last
  // loop checks nothing.
  std::set<std::string> away;
  for (const auto& guest : directory.guests()) {
    if (guest.archiveKey) away.insert(*guest.archiveKey);
  }
  const Directory archived = directory.archiving(away, {}, {});
  // Once archived, a key must no longer be listed anywhere.
  for (const auto& key : away) require(archived.listing(key) == Directory::Listing::none);
}

// Leaves out readDirectory(), which is run on the whole value only and not on its members.
void readAll(const JSONValue& value) {
  readRows(value);
  readLayout(value);
  readWaiting(value);
  readAnswers(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static's initialiser runs once, on the first input, and the handler stays for later ones.
  // Aborting makes a reported violation stop the fuzzer.
  static const bool installed = [] {
    Contract::onFailure([](const ContractViolation&) { std::abort(); });
    return true;
  }();
  (void)installed;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The key readers take the raw bytes before parsing, so input that is not JSON still tests them.
  if (DirectoryRowKey::isPlaceable(bytes)) require(DirectoryRowKey::kind(bytes).has_value());
  // Round trip: a key that was read must write back exactly the bytes it came from.
  if (const auto key = DirectorySectionKey::fromWire(bytes)) require(key->wire() == bytes);
  (void)DirectoryArrange::sortKey(bytes);
  const auto value = JSONValue::tryParse(bytes);
  if (!value) return 0;
  readAll(*value);
  readDirectory(*value);
  // Goes one level down and no further: {"a":[1]} gives readAll() the object and then [1], not the
  // 1. Other kinds of value have nothing to walk.
  if (const auto* items = value->array()) {
    for (const JSONValue& element : *items) readAll(element);
  } else if (const auto* members = value->object()) {
    for (const auto& [key, member] : *members) readAll(member);
  }
  return 0;
}
