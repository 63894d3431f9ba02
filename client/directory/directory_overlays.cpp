// Directory's local overlays: the copies that lay what the host learned since the last read
// (archived and restored rows, reads, mutes, pauses) over the rows. Every changed row is
// rebuilt through its own initializer and the copy through Directory's, so their rules run
// again on the result.
#include <algorithm>
#include <unordered_set>

#include "client/core/text.h"
#include "client/directory/directory.h"
#include "client/directory/directory_row_key.h"
#include "contract/check.h"

namespace velto {

namespace {

// A field survives an overlay only if it is passed on here. When a row type gains a field, extend
// its `rebuilt` as well; the same holds for the overloads below.
DirectoryVelto rebuilt(const DirectoryVelto& v) {
  return DirectoryVelto(v.conversationID, v.unread, v.waiting, v.markedUnread, v.preview,
                        v.muted, v.news);
}

DirectorySpace rebuilt(const DirectorySpace& s) {
  std::vector<DirectoryPart> parts;
  parts.reserve(s.parts.size());
  // The parts go through their constructor too, since an overlay may have changed their tallies.
  for (const DirectoryPart& p : s.parts) parts.emplace_back(p.id, p.title, p.tally);
  return DirectorySpace(s.row, s.unfolded, std::move(parts), s.rowKey, s.muted, s.hidden, s.news,
                        s.archiveKey, s.archive, s.org, s.host, s.mixed);
}

DirectoryPerson rebuilt(const DirectoryPerson& p) {
  return DirectoryPerson(p.capID, p.conversationID, p.spaceID, p.userID, p.name, p.picture,
                         p.introduced, p.unread, p.markedUnread, p.lastAt, p.rowKey, p.muted,
                         p.waiting, p.news, p.archiveKey, p.archive);
}

DirectoryAgent rebuilt(const DirectoryAgent& a) {
  return DirectoryAgent(a.agentID, a.handle, a.purpose, a.conversationID, a.preview, a.lastAt,
                        a.unread, a.waiting, a.twoWay, a.paused, a.statusWhy, a.owedWork,
                        a.legacyPauseReady, a.rowKey, a.muted, a.hidden, a.news, a.archiveKey,
                        a.archive);
}

DirectoryPlaceable rebuilt(const DirectoryPlaceable& p) {
  return DirectoryPlaceable(p.rowKey, p.kind, p.title, p.conversationID, p.muted, p.hidden,
                            p.unread, p.pinned, p.groupID, p.at, p.home);
}

// A row without a key is in no set, so an overlay by key passes it by.
bool in(const std::set<std::string>& keys, const std::optional<std::string>& key) {
  return key && keys.contains(*key);
}

// The rows of `rows` whose archive key is not in `away`, those in `back` without their
// archive marker.
template <typename Row>
std::vector<Row> archivingRows(const std::vector<Row>& rows, const std::set<std::string>& away,
                               const std::set<std::string>& back) {
  std::vector<Row> kept;
  kept.reserve(rows.size());
  for (const Row& row : rows) {
    if (in(away, row.archiveKey)) continue;
    if (in(back, row.archiveKey)) {
      Row restored = row;
      // The marker is cleared on a copy, and the row is then built from that copy, so its
      // constructor sees the restored state.
      restored.archive.reset();
      kept.push_back(rebuilt(restored));
    } else {
      kept.push_back(row);
    }
  }
  return kept;
}

// Compares position by position, so a changed order fails just as a missing row does.
template <typename Row, typename Id>
bool sameIDs(const std::vector<Row>& a, const std::vector<Row>& b, Id id) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (id(a[i]) != id(b[i])) return false;
  }
  return true;
}

}  // namespace

bool Directory::isArchived(std::string_view key) const {
  return std::any_of(f_.archived.begin(), f_.archived.end(),
                     [&](const DirectoryArchived& row) { return row.rowKey == key; });
}

// Hides the rows in `away` from the live lists, and brings those in `back` out of Archived with
// their marker cleared. Only guests named in `confirmedGuests` gain an Archived row here; other
// hidden rows simply leave the lists.
Directory Directory::archiving(
    const std::set<std::string>& away, const std::set<std::string>& back,
    const std::map<std::string, DirectoryListedArchive>& confirmedGuests) const {
  VELTO_PRE(std::none_of(away.begin(), away.end(),
                         [&](const std::string& key) { return back.contains(key); }),
            "a row archived or restored here, not both");
  VELTO_PRE(std::all_of(confirmedGuests.begin(), confirmedGuests.end(),
                        [&](const auto& entry) { return away.contains(entry.first); }),
            "only confirmed, hidden guests are added to Archived");
  // `confirmedGuests` needs no test of its own, because its keys have to be in `away`.
  if (away.empty() && back.empty()) return *this;

  std::unordered_set<std::string> known;
  for (const DirectoryArchived& row : f_.archived) known.insert(row.id());
  std::vector<DirectoryArchived> newGuests;
  for (const DirectoryGuest& guest : guests()) {
    if (!guest.archiveKey) continue;
    const auto confirmed = confirmedGuests.find(*guest.archiveKey);
    // `known` starts with the rows already under Archived and grows with each guest added, so a
    // guest that is listed there, or that turns up twice among the guests, does not get a second
    // row.
    if (confirmed == confirmedGuests.end() || !known.insert(*guest.archiveKey).second) continue;
    // The name and space come from the guest, the archive time and version from the confirmation;
    // the remaining details are left empty or zero.
    newGuests.emplace_back(*guest.archiveKey, "guest", guest.name, std::nullopt, std::nullopt,
                           guest.spaceID, std::nullopt, std::nullopt, 0, 0, false, std::nullopt,
                           confirmed->second.archivedAt, confirmed->second.version);
  }

  Fields fields = f_;
  fields.spaces = archivingRows(f_.spaces, away, back);
  fields.people = archivingRows(f_.people, away, back);
  fields.agentRows = archivingRows(f_.agentRows, away, back);
  fields.archived.clear();
  for (const DirectoryArchived& row : f_.archived) {
    if (!in(back, row.rowKey)) fields.archived.push_back(row);
  }
  // New guests follow the rows that stay, whose order is unchanged.
  fields.archived.insert(fields.archived.end(), newGuests.begin(), newGuests.end());
  // Guests sit inside caps and not in a row list of their own, so they are removed from live and
  // inactive caps alike.
  for (auto* caps : {&fields.liveCaps, &fields.inactiveCaps}) {
    for (DirectoryCap& cap : *caps) {
      std::erase_if(cap.guests, [&](const DirectoryGuest& g) { return in(away, g.archiveKey); });
    }
  }
  Directory result(std::move(fields));

  // Asked of the finished directory, so a row that is still listed by another route would be
  // noticed as well.
  const bool moved =
      std::all_of(away.begin(), away.end(),
                  [&](const std::string& key) { return result.listing(key) == Listing::none; }) &&
      std::none_of(result.archived().begin(), result.archived().end(),
                   [&](const DirectoryArchived& row) { return in(back, row.rowKey); });
  VELTO_POST(moved, "no row archived here listed, and none restored here under Archived");
  return result;
}

// Marks one conversation read or unread wherever it appears. Reading clears the counts; marking
// unread keeps them and sets the marker where the row has one. An id that matches no row gives an
// equal copy.
Directory Directory::marking(std::string_view conversationID, bool unread) const {
  VELTO_PRE(!conversationID.empty(), "a conversation, by its id");
  Fields fields = f_;
  if (fields.velto && fields.velto->conversationID == conversationID) {
    DirectoryVelto velto = *fields.velto;
    velto.markedUnread = unread;
    if (!unread) {
      velto.unread = 0;
      velto.news = 0;
    }
    fields.velto = rebuilt(velto);
  }
  for (DirectoryPerson& person : fields.people) {
    if (person.conversationID != conversationID) continue;
    // A person with 4 unread gets a count of 0 and no marker when read, and keeps the 4 with the
    // marker set when marked unread.
    const std::int64_t count = unread ? person.unread : 0;
    VELTO_PRE(count >= 0, "a count");
    person = person.marking(count, unread);
  }
  for (DirectoryAgent& agent : fields.agentRows) {
    if (agent.conversationID != conversationID) continue;
    const std::int64_t count = unread ? agent.unread : 0;
    const std::int64_t news = unread ? agent.news : 0;
    VELTO_PRE(count >= 0 && news >= 0, "counts");
    // Agents are handed counts and no marker, so marking one unread passes back the counts it
    // already had.
    agent = agent.marking(count, news);
  }
  Directory result(std::move(fields));
  VELTO_POST(result.people().size() == f_.people.size(), "the same rows");
  return result;
}

Directory Directory::markingAgentConversation(std::string_view conversationID,
                                              bool paused) const {
  VELTO_PRE(!conversationID.empty(), "a conversation, by its id");
  const std::string wanted = text::lowercased(conversationID);
  Fields fields = f_;
  for (DirectoryAgent& agent : fields.agentRows) {
    // Ids are compared in lower case on both sides. The single bool selects the overload for the
    // pause, not the one for counts used above.
    if (text::lowercased(agent.conversationID) == wanted) agent = agent.marking(paused);
  }
  Directory result(std::move(fields));
  VELTO_POST(result.agentRows().size() == f_.agentRows.size(), "the same rows");
  return result;
}

// Lays reads and mutes over the rows in one pass. A row may get both, and each kind of row is
// handled alike: skip it if nothing applies, otherwise change a copy and rebuild it.
Directory Directory::overlaid(const std::set<std::string>& read, bool allRead,
                              const std::map<std::string, bool>& muted) const {
  const auto mutable_ = [](std::string_view key) {
    return key == DirectoryRowKey::velto || DirectoryRowKey::isPlaceable(key);
  };
  VELTO_PRE(std::all_of(read.begin(), read.end(),
                        [](const std::string& key) { return DirectoryRowKey::isReadable(key); }) &&
                std::all_of(muted.begin(), muted.end(),
                            [&](const auto& entry) { return mutable_(entry.first); }),
            "rows by the keys Mark read and Mute take");
  if (!allRead && read.empty() && muted.empty()) return *this;

  const auto isRead = [&](const std::optional<std::string>& key) {
    // `allRead` also reaches rows that have no key, which the set could not name.
    return allRead || in(read, key);
  };
  // No value means that nothing is said about the row, while false means unmute. Callers must
  // therefore test for presence before they use the value, or an unmute would be lost.
  const auto muteOf = [&](const std::optional<std::string>& key) -> std::optional<bool> {
    if (!key) return std::nullopt;
    const auto found = muted.find(*key);
    if (found == muted.end()) return std::nullopt;
    return found->second;
  };

  Fields fields = f_;
  const std::optional<std::string> veltoKey(DirectoryRowKey::velto);
  if (fields.velto && (isRead(veltoKey) || muteOf(veltoKey))) {
    DirectoryVelto velto = *fields.velto;
    if (isRead(veltoKey)) {
      velto.unread = 0;
      velto.news = 0;
      velto.markedUnread = false;
    }
    if (const std::optional<bool> mute = muteOf(veltoKey)) velto.muted = *mute;
    fields.velto = rebuilt(velto);
  }
  for (DirectorySpace& space : fields.spaces) {
    const bool readHere = isRead(space.rowKey);
    const std::optional<bool> mute = muteOf(space.rowKey);
    if (!readHere && !mute) continue;
    DirectorySpace changed = space;
    if (readHere) {
      changed.row = space.row.markingRead();
      for (DirectoryPart& part : changed.parts) {
        // A space's unread state is spread over its row and the tally of each part, so both are
        // cleared. What is waiting, the preview and the time stay, because reading does not settle
        // them.
        part.tally = SpaceTally::make(part.tally.waiting, 0, part.tally.preview, part.tally.lastAt);
        VELTO_POST(part.tally.unread == 0, "nothing unread");
      }
      changed.news = 0;
    }
    if (mute) changed.muted = *mute;
    space = rebuilt(changed);
  }
  for (DirectoryPerson& person : fields.people) {
    const bool readHere = isRead(person.rowKey);
    const std::optional<bool> mute = muteOf(person.rowKey);
    if (!readHere && !mute) continue;
    DirectoryPerson changed = person;
    if (readHere) {
      changed.unread = 0;
      changed.markedUnread = false;
      changed.news = 0;
    }
    if (mute) changed.muted = *mute;
    person = rebuilt(changed);
  }
  for (DirectoryAgent& agent : fields.agentRows) {
    const bool readHere = isRead(agent.rowKey);
    const std::optional<bool> mute = muteOf(agent.rowKey);
    if (!readHere && !mute) continue;
    DirectoryAgent changed = agent;
    if (readHere) {
      changed.unread = 0;
      changed.news = 0;
    }
    if (mute) changed.muted = *mute;
    agent = rebuilt(changed);
  }
  // Placeable rows carry their own unread and muted state, so they have to follow the changes made
  // above. Their unread is a flag and not a count.
  for (DirectoryPlaceable& row : fields.placeable) {
    const std::optional<std::string> key = row.rowKey;
    const bool readHere = isRead(key);
    const std::optional<bool> mute = muteOf(key);
    if (!readHere && !mute) continue;
    DirectoryPlaceable changed = row;
    if (readHere) changed.unread = false;
    if (mute) changed.muted = *mute;
    row = rebuilt(changed);
  }
  Directory result(std::move(fields));
  // An overlay may change only counts and flags, so each list must keep its length, ids and order.
  const bool same =
      sameIDs(result.spaces(), f_.spaces, [](const auto& s) { return s.id(); }) &&
      sameIDs(result.people(), f_.people, [](const auto& p) { return p.id(); }) &&
      sameIDs(result.agentRows(), f_.agentRows, [](const auto& a) { return a.id(); }) &&
      sameIDs(result.placeable(), f_.placeable, [](const auto& p) { return p.id(); });
  VELTO_POST(same, "the same rows in the same order");
  return result;
}

}  // namespace velto
