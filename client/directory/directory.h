// Directory: the value of one read of the sidebar directory (every row the person can open,
// the counts, invitations, tags, the person's layout, what waits and the raw answer), with
// its reader, the lookups the host makes on it, and the copies that lay local knowledge
// (reads, mutes, pauses, archived and restored rows) over it.
//
// Not the arrangement into sections (DirectoryArrange) and not the sidebar writes.
#ifndef VELTO_CLIENT_DIRECTORY_DIRECTORY_H_
#define VELTO_CLIENT_DIRECTORY_DIRECTORY_H_

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/directory/directory_cap.h"
#include "client/directory/directory_layout.h"
#include "client/directory/directory_rows.h"
#include "client/directory/directory_section.h"
#include "client/directory/directory_waiting.h"
#include "client/spaces/space_invitation.h"
#include "client/spaces/space_tag_chip.h"

namespace velto {

// An immutable value; every change makes a new one. Safe to read from any thread and to
// hand between threads. Copying copies every row; the raw answer shares its document.
class Directory {
 public:
  // Whether a row is among the live lists, and whether it is waiting to be archived.
  enum class Listing { none, listed, waiting };

  // Every field, by name, for the initializer.
  struct Fields {
    std::optional<std::string> tag{};
    DirectoryCounts counts{0, 0};
    bool coreDown = false;
    std::optional<DirectoryVelto> velto{};
    std::vector<SpaceTagChip> tags{};
    std::vector<DirectorySpace> spaces{};
    std::vector<DirectoryPerson> people{};
    std::vector<DirectoryAgent> agentRows{};
    std::vector<SpaceInvitation> invitations{};
    std::vector<DirectoryArchived> archived{};
    std::vector<DirectoryEarlier> earlier{};
    std::vector<DirectoryCap> liveCaps{};
    std::vector<DirectoryCap> inactiveCaps{};
    std::int64_t capsTotal = 0;
    std::int64_t agents = 0;
    std::int64_t agentsWaiting = 0;
    DirectoryLayout layout{};
    std::optional<DirectoryLayout> arrangement{};
    std::vector<DirectoryPlaceable> placeable{};
    std::optional<DirectoryWaitingTotal> waiting{};
    std::optional<std::vector<DirectorySection>> sections{};
    std::optional<JSONValue> answer{};

    friend bool operator==(const Fields&, const Fields&) = default;
  };

  // Stores every field unchanged. Reports "a tag of 1 to 40 characters", "each section
  // once", "each space once", "each person once", "each agent once", "each cap once",
  // "counts are not negative", "each archived row once", "each placeable row once" and
  // "each guest once, under their cap" when broken; the value is made all the same.
  explicit Directory(Fields fields);

  // The directory of a whole velto_directory answer. Throws VeltoError unreadable naming
  // the tool unless "people" or "spaces" is a list or a "caps" member is present. Elements
  // that do not read are skipped; of two rows with one identity the first is kept.
  [[nodiscard]] static Directory read(const JSONValue& answer);

  [[nodiscard]] const Fields& fields() const& { return f_; }
  const Fields& fields() const&& = delete;  // would dangle
  [[nodiscard]] const std::optional<std::string>& tag() const& { return f_.tag; }
  const std::optional<std::string>& tag() const&& = delete;  // would dangle
  [[nodiscard]] const DirectoryCounts& counts() const& { return f_.counts; }
  const DirectoryCounts& counts() const&& = delete;  // would dangle
  [[nodiscard]] bool coreDown() const { return f_.coreDown; }
  [[nodiscard]] const std::optional<DirectoryVelto>& velto() const& { return f_.velto; }
  const std::optional<DirectoryVelto>& velto() const&& = delete;  // would dangle
  [[nodiscard]] const std::vector<SpaceTagChip>& tags() const& { return f_.tags; }
  const std::vector<SpaceTagChip>& tags() const&& = delete;  // would dangle
  [[nodiscard]] const std::vector<DirectorySpace>& spaces() const& { return f_.spaces; }
  const std::vector<DirectorySpace>& spaces() const&& = delete;  // would dangle
  [[nodiscard]] const std::vector<DirectoryPerson>& people() const& { return f_.people; }
  const std::vector<DirectoryPerson>& people() const&& = delete;  // would dangle
  [[nodiscard]] const std::vector<DirectoryAgent>& agentRows() const& { return f_.agentRows; }
  const std::vector<DirectoryAgent>& agentRows() const&& = delete;  // would dangle
  [[nodiscard]] const std::vector<SpaceInvitation>& invitations() const& { return f_.invitations; }
  const std::vector<SpaceInvitation>& invitations() const&& = delete;  // would dangle
  [[nodiscard]] const std::vector<DirectoryArchived>& archived() const& { return f_.archived; }
  const std::vector<DirectoryArchived>& archived() const&& = delete;  // would dangle
  [[nodiscard]] const std::vector<DirectoryEarlier>& earlier() const& { return f_.earlier; }
  const std::vector<DirectoryEarlier>& earlier() const&& = delete;  // would dangle
  [[nodiscard]] const std::vector<DirectoryCap>& liveCaps() const& { return f_.liveCaps; }
  const std::vector<DirectoryCap>& liveCaps() const&& = delete;  // would dangle
  [[nodiscard]] const std::vector<DirectoryCap>& inactiveCaps() const& { return f_.inactiveCaps; }
  const std::vector<DirectoryCap>& inactiveCaps() const&& = delete;  // would dangle
  [[nodiscard]] std::int64_t capsTotal() const { return f_.capsTotal; }
  [[nodiscard]] std::int64_t agents() const { return f_.agents; }
  [[nodiscard]] std::int64_t agentsWaiting() const { return f_.agentsWaiting; }
  [[nodiscard]] const DirectoryLayout& layout() const& { return f_.layout; }
  const DirectoryLayout& layout() const&& = delete;  // would dangle
  [[nodiscard]] const std::optional<DirectoryLayout>& arrangement() const& { return f_.arrangement; }
  const std::optional<DirectoryLayout>& arrangement() const&& = delete;  // would dangle
  [[nodiscard]] const std::vector<DirectoryPlaceable>& placeable() const& { return f_.placeable; }
  const std::vector<DirectoryPlaceable>& placeable() const&& = delete;  // would dangle
  [[nodiscard]] const std::optional<DirectoryWaitingTotal>& waiting() const& { return f_.waiting; }
  const std::optional<DirectoryWaitingTotal>& waiting() const&& = delete;  // would dangle
  [[nodiscard]] const std::optional<std::vector<DirectorySection>>& sections() const& {
    return f_.sections;
  }
  const std::optional<std::vector<DirectorySection>>& sections() const&& = delete;  // would dangle
  [[nodiscard]] const std::optional<JSONValue>& answer() const& { return f_.answer; }
  const std::optional<JSONValue>& answer() const&& = delete;  // would dangle

  // The guests of the live caps, then of the inactive caps, each cap's in order.
  [[nodiscard]] std::vector<DirectoryGuest> guests() const;
  // The answer's boolean "standingAgentsKnown", else whether Core was up.
  [[nodiscard]] bool standingAgentsKnown() const;
  // The first cap, live then inactive, listing the guest `guestID`.
  [[nodiscard]] std::optional<DirectoryCap> cap(std::string_view guestID) const;
  // Whether the space, person or agent row with archive key `key` (spaces first, then
  // people, then agents) is listed or waiting; a guest's key is listed; else none.
  [[nodiscard]] Listing listing(std::string_view key) const;

  // This value with people's pictures and the answer's picture objects cut to their keys.
  [[nodiscard]] Directory comparableReading() const;
  // Whether two reads differ at most in where people's pictures are served from.
  [[nodiscard]] bool sameReading(const Directory& other) const;
  // `value` with every "picture" object holding a "key" cut to that key, at any depth. A copy
  // of the whole answer for comparing two reads, so every list and member is walked entire
  // (no list bound): a cut copy would compare answers that differ as the same.
  [[nodiscard]] static JSONValue picturesByKey(const JSONValue& value);

  // ---- What waits (read again from the raw answer on every call).

  // The answer's "waitingOnYou" rows that read, first of each key, in order.
  [[nodiscard]] std::vector<DirectoryWaiting> waitingOnYou() const;
  // The total when known; none when unknown or Core was down; else the rows' counts added,
  // held at the largest integer rather than overflowing.
  [[nodiscard]] std::optional<std::int64_t> waitingCount() const;
  // The answer's "working" count when known and 0 to 100,000; else none.
  [[nodiscard]] std::optional<std::int64_t> workingCount() const;
  // How many things wait in the conversation `conversationID` (or its copy `copy`), ids
  // compared in lower case: the product row, agents, people, spaces, guests, then
  // conversation rows of waitingOnYou; 0 when none holds it.
  [[nodiscard]] std::int64_t waitingContaining(std::string_view conversationID,
                                               const std::optional<std::string>& copy) const;
  // The "also" text the answer gives for the space `spaceID` (exact match).
  [[nodiscard]] std::optional<std::string> also(std::string_view spaceID) const;

  // ---- Local overlays: copies; nothing is sent or stored.

  // Whether an archived row has exactly this row key.
  [[nodiscard]] bool isArchived(std::string_view key) const;
  // A copy with the rows archived here (`away`) out of the live lists and under Archived
  // for confirmed guests, and the rows restored here (`back`) out of Archived.
  [[nodiscard]] Directory archiving(
      const std::set<std::string>& away, const std::set<std::string>& back,
      const std::map<std::string, DirectoryListedArchive>& confirmedGuests) const;
  // A copy with the conversation `conversationID` (exact match) marked read or unread on
  // the product row, people and agents.
  [[nodiscard]] Directory marking(std::string_view conversationID, bool unread) const;
  // A copy with the agent rows of `conversationID` (any letter case) paused or resumed.
  [[nodiscard]] Directory markingAgentConversation(std::string_view conversationID,
                                                   bool paused) const;
  // A copy with local reads (`read` keys, or every row under `allRead`) and mutes laid over
  // the product row, spaces, people, agents and placeable rows; this value itself when
  // there is nothing to lay. Guest rows keep their counts until the next read.
  [[nodiscard]] Directory overlaid(const std::set<std::string>& read, bool allRead,
                                   const std::map<std::string, bool>& muted) const;

  friend bool operator==(const Directory& a, const Directory& b) { return a.f_ == b.f_; }

 private:
  Fields f_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_DIRECTORY_DIRECTORY_H_
