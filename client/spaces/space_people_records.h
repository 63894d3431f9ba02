// The records of a space's people page besides its people and agents: the named sessions
// (SpaceNamedSession), what the person's caps in the space ask of them (SpaceCapAsks) and
// the recent things of the space (SpaceRecent), with the bounded lists they are read in.
//
// Not the people and agents of the page, and not the call that fetches it.
#ifndef VELTO_CLIENT_SPACES_SPACE_PEOPLE_RECORDS_H_
#define VELTO_CLIENT_SPACES_SPACE_PEOPLE_RECORDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// A named session of a space. A value; equality member by member; identified by
// `contextID`.
struct SpaceNamedSession {
  // The id of the session's context: a UUID in lower case.
  std::string contextID;
  // The session's name: 1 to 80 characters.
  std::string name;
  // The owner's name: at most 200 characters.
  std::optional<std::string> ownerName;
  // The owner's id: a UUID in lower case.
  std::optional<std::string> ownerID;

  // The most elements of "sessions" read.
  static constexpr std::int64_t maxRead = 50;

  [[nodiscard]] const std::string& id() const& { return contextID; }
  const std::string& id() const&& = delete;  // would dangle

  // One session: an object whose "contextId" text is a UUID in any letter case (kept
  // lowercased) and whose "name" gives a text (cut to 80 characters); none otherwise.
  // "ownerName" is cut to 200 characters; "ownerId" kept only as a UUID, lowercased.
  [[nodiscard]] static std::optional<SpaceNamedSession> read(JSONValueRef json);
  // The sessions of a "sessions" member: the first 50 elements read, first of each context,
  // answer order; empty for anything but an array.
  [[nodiscard]] static std::vector<SpaceNamedSession> readList(JSONValueRef sessions);

  friend bool operator==(const SpaceNamedSession&, const SpaceNamedSession&) = default;
};

// What the person's caps in a space ask of them. A value; equality member by member.
struct SpaceCapAsks {
  // One cap that asks something. A value; equality member by member; identified by `id`.
  struct Cap {
    // At most 40 characters.
    std::string id;
    // At most 200 characters.
    std::string title;
    // At most 600 characters.
    std::string line;

    friend bool operator==(const Cap&, const Cap&) = default;
  };

  // The heading to show; never empty.
  std::string heading;
  // The caps that ask something, in answer order, each id once; never empty.
  std::vector<Cap> caps;
  // A note; may be empty.
  std::string note;
  // How many things wait: 0 to 10,000.
  std::int64_t waiting = 0;
  // Words for what waits; present exactly when `waiting` is not 0.
  std::optional<std::string> waitingWords;

  // The heading when the server gives none.
  static constexpr std::string_view defaultHeading = "What your caps here ask you";
  // The most elements of "caps" read, and the largest waiting count taken.
  static constexpr std::int64_t maxCaps = 50;
  static constexpr std::int64_t maxWaiting = 10000;

  // The asks from their values unchanged. Preconditions "a heading, and each cap once" and
  // "words exactly for something waiting" are reported when broken; the value is made all
  // the same.
  [[nodiscard]] static SpaceCapAsks make(std::string heading, std::vector<Cap> caps,
                                         std::string note, std::int64_t waiting,
                                         std::optional<std::string> waitingWords);

  // The "capAsks" member; none unless it is an object whose "caps" array holds a readable
  // cap (the first 50 elements; "capId", "title" and "line" each a text, cut to 40, 200 and
  // 600 characters; first of each id). "waiting" counts only from 0 to 10,000, and only
  // with "waitingWords" (cut to 200); "heading" is cut to 200, "note" to 600.
  [[nodiscard]] static std::optional<SpaceCapAsks> read(JSONValueRef json);

  friend bool operator==(const SpaceCapAsks&, const SpaceCapAsks&) = default;
};

// One recent thing of a space. A value; equality member by member; identified by `id`.
struct SpaceRecent {
  // At most 80 characters.
  std::string id;
  // Its words: at most 500 characters.
  std::string words;
  // Whom it is by: at most 80 characters.
  std::optional<std::string> by;
  // Its time.
  Date at;

  // The most elements of "recent" read, and the most kept.
  static constexpr std::int64_t maxRead = 20;
  static constexpr std::size_t maxKept = 4;

  // One recent thing: an object with "id" and "words" texts (cut to 80 and 500 characters)
  // and a readable "at" time; none otherwise. "by" is cut to 80 characters.
  [[nodiscard]] static std::optional<SpaceRecent> read(JSONValueRef json);
  // The recent things of a "recent" member: none unless it is an array; of its first 20
  // elements, those that read, first of each id, then the first four.
  [[nodiscard]] static std::optional<std::vector<SpaceRecent>> readList(JSONValueRef recent);

  friend bool operator==(const SpaceRecent&, const SpaceRecent&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_PEOPLE_RECORDS_H_
