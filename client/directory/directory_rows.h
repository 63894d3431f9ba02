// The directory's own rows: the product's conversation (DirectoryVelto), spaces with their
// discussions (DirectorySpace, DirectoryPart), people (DirectoryPerson) and agents
// (DirectoryAgent), the directory's counts and the archive marker a live row may carry,
// with their lenient readers and the copies the local overlays make.
//
// Not for guests, caps, earlier conversations and archived rows (directory_cap.h).
#ifndef VELTO_CLIENT_DIRECTORY_DIRECTORY_ROWS_H_
#define VELTO_CLIENT_DIRECTORY_DIRECTORY_ROWS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/account/row_org.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/people/person_picture.h"
#include "client/spaces/space_count_row.h"
#include "client/spaces/space_tally.h"

namespace velto {

// The directory's totals. A broken rule is reported and the value made as given.
struct DirectoryCounts {
  std::int64_t unread = 0;
  std::int64_t needsInput = 0;

  // Reports "counts are not negative" when broken.
  DirectoryCounts(std::int64_t unread, std::int64_t needsInput);

  friend bool operator==(const DirectoryCounts&, const DirectoryCounts&) = default;
};

// The product's own conversation row, keyed "velto".
struct DirectoryVelto {
  std::string conversationID;
  std::int64_t unread = 0;
  std::int64_t waiting = 0;
  bool markedUnread = false;
  std::optional<std::string> preview;
  bool muted = false;
  std::int64_t news = 0;

  // Reports "a conversation, with counts" when broken; the row is made as given.
  DirectoryVelto(std::string conversationID, std::int64_t unread, std::int64_t waiting,
                 bool markedUnread, std::optional<std::string> preview, bool muted,
                 std::int64_t news);

  // The row of an object with a "conversationId"; none without one.
  [[nodiscard]] static std::optional<DirectoryVelto> read(JSONValueRef value);

  friend bool operator==(const DirectoryVelto&, const DirectoryVelto&) = default;
};

// When, and under which version, a live row was archived.
struct DirectoryListedArchive {
  std::optional<Date> archivedAt;
  std::string version;

  // Reports "an archive's version" (1 to 80 characters) when broken.
  DirectoryListedArchive(std::optional<Date> archivedAt, std::string version);

  // The marker of an object with an "archiveVersion" of 1 to 80 characters; none otherwise.
  [[nodiscard]] static std::optional<DirectoryListedArchive> read(JSONValueRef value);

  friend bool operator==(const DirectoryListedArchive&, const DirectoryListedArchive&) = default;
};

// One discussion of a space; identified by `id`.
struct DirectoryPart {
  std::string id;
  std::string title;
  SpaceTally tally;

  // Reports "a part, by its id and title" when either is empty.
  DirectoryPart(std::string id, std::string title, SpaceTally tally);

  friend bool operator==(const DirectoryPart&, const DirectoryPart&) = default;
};

// One space; identified by its counts row's id.
struct DirectorySpace {
  SpaceCountRow row;
  bool unfolded = false;
  std::vector<DirectoryPart> parts;
  std::optional<std::string> rowKey;
  bool muted = false;
  bool hidden = false;
  std::int64_t news = 0;
  std::optional<std::string> archiveKey;
  std::optional<DirectoryListedArchive> archive;
  std::optional<RowOrg> org;
  std::optional<RowOrg> host;
  bool mixed = false;

  // Reports "each part once", "a row key", "an archive key" and "a count" when broken.
  DirectorySpace(SpaceCountRow row, bool unfolded, std::vector<DirectoryPart> parts,
                 std::optional<std::string> rowKey, bool muted, bool hidden, std::int64_t news,
                 std::optional<std::string> archiveKey,
                 std::optional<DirectoryListedArchive> archive, std::optional<RowOrg> org,
                 std::optional<RowOrg> host, bool mixed);

  [[nodiscard]] const std::string& id() const& { return row.id; }
  const std::string& id() const&& = delete;  // would dangle

  // The space of an object whose counts row reads; none otherwise. Parts without a
  // "discussionId" are skipped and a repeated id keeps the first.
  [[nodiscard]] static std::optional<DirectorySpace> read(JSONValueRef value);

  friend bool operator==(const DirectorySpace&, const DirectorySpace&) = default;
};

// One person the person talks with, in a conversation of their own or through a space.
struct DirectoryPerson {
  std::optional<std::string> capID;
  std::optional<std::string> conversationID;
  std::optional<std::string> spaceID;
  std::optional<std::string> userID;
  std::string name;
  std::optional<PersonPicture> picture;
  bool introduced = false;
  std::int64_t unread = 0;
  bool markedUnread = false;
  std::optional<Date> lastAt;
  std::optional<std::string> rowKey;
  bool muted = false;
  std::int64_t waiting = 0;
  std::int64_t news = 0;
  std::optional<std::string> archiveKey;
  std::optional<DirectoryListedArchive> archive;

  // Reports "a person, with counts", "a conversation or a space" (exactly one of the two),
  // "a row key" and "an archive key" when broken; the row is made as given.
  DirectoryPerson(std::optional<std::string> capID, std::optional<std::string> conversationID,
                  std::optional<std::string> spaceID, std::optional<std::string> userID,
                  std::string name, std::optional<PersonPicture> picture, bool introduced,
                  std::int64_t unread, bool markedUnread, std::optional<Date> lastAt,
                  std::optional<std::string> rowKey, bool muted, std::int64_t waiting,
                  std::int64_t news, std::optional<std::string> archiveKey,
                  std::optional<DirectoryListedArchive> archive);

  // The conversation id, else the space id, else the name.
  [[nodiscard]] const std::string& id() const&;
  const std::string& id() const&& = delete;  // would dangle
  [[nodiscard]] bool showsUnread() const { return unread > 0 || markedUnread; }

  // The person of an object with a "name" and a "conversationId" or, without one, a
  // "spaceId"; none otherwise. With a conversation id the space id is not read.
  [[nodiscard]] static std::optional<DirectoryPerson> read(JSONValueRef value);

  // A copy with these counts; news goes to 0 when nothing is unread or marked unread.
  // Reports "a count" for a negative `unread`.
  [[nodiscard]] DirectoryPerson marking(std::int64_t unread, bool markedUnread) const;
  // A copy whose picture is rebuilt from its key alone; unchanged without a picture.
  [[nodiscard]] DirectoryPerson withPictureFromKey() const;

  friend bool operator==(const DirectoryPerson&, const DirectoryPerson&) = default;
};

// The conversation row of one agent; identified by `agentID`.
struct DirectoryAgent {
  std::string agentID;
  std::string handle;
  std::optional<std::string> purpose;
  std::string conversationID;
  std::optional<std::string> preview;
  std::optional<Date> lastAt;
  std::int64_t unread = 0;
  std::int64_t waiting = 0;
  bool twoWay = true;
  bool paused = false;
  std::optional<std::string> statusWhy;
  std::int64_t owedWork = 0;
  bool legacyPauseReady = false;
  std::optional<std::string> rowKey;
  bool muted = false;
  bool hidden = false;
  std::int64_t news = 0;
  std::optional<std::string> archiveKey;
  std::optional<DirectoryListedArchive> archive;

  // What a one-way agent's line says.
  static constexpr std::string_view updatesOnly = "Updates only";
  // What a paused agent's line starts with.
  static constexpr std::string_view pausedWord = "Paused";

  // Reports "an agent, by its id, handle and conversation", "counts are not negative",
  // "a row key" and "an archive key" when broken; the row is made as given.
  DirectoryAgent(std::string agentID, std::string handle, std::optional<std::string> purpose,
                 std::string conversationID, std::optional<std::string> preview,
                 std::optional<Date> lastAt, std::int64_t unread, std::int64_t waiting,
                 bool twoWay, bool paused, std::optional<std::string> statusWhy,
                 std::int64_t owedWork, bool legacyPauseReady, std::optional<std::string> rowKey,
                 bool muted, bool hidden, std::int64_t news,
                 std::optional<std::string> archiveKey,
                 std::optional<DirectoryListedArchive> archive);

  [[nodiscard]] const std::string& id() const& { return agentID; }
  const std::string& id() const&& = delete;  // would dangle
  // "Paused", else the preview, else the purpose; then "Updates only" for a one-way agent;
  // the pieces joined by " · ". Empty with no piece.
  [[nodiscard]] std::string line() const;

  // The agent of an object with an "agentId", a "handle" and a "conversationId"; none
  // otherwise. A missing or non-boolean "twoWay" reads as two-way.
  [[nodiscard]] static std::optional<DirectoryAgent> read(JSONValueRef value);

  // A copy paused or resumed; resuming clears the reason, the owed work and the legacy flag.
  [[nodiscard]] DirectoryAgent marking(bool paused) const;
  // A copy with these counts. Reports "counts" when either is negative.
  [[nodiscard]] DirectoryAgent marking(std::int64_t unread, std::int64_t news) const;

  friend bool operator==(const DirectoryAgent&, const DirectoryAgent&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_DIRECTORY_DIRECTORY_ROWS_H_
