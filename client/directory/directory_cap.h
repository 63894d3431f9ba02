// The directory's caps and the guests listed under them, and the earlier conversations and
// archived rows of the directory answer, with their lenient readers. Readers never throw:
// an unreadable row gives none.
#ifndef VELTO_CLIENT_DIRECTORY_DIRECTORY_CAP_H_
#define VELTO_CLIENT_DIRECTORY_DIRECTORY_CAP_H_

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

struct DirectoryGuest {
  std::string spaceID;
  std::string introductionID;
  std::optional<std::string> conversationID;
  std::string name;
  std::int64_t unread = 0;
  std::int64_t waiting = 0;
  std::optional<std::string> preview;
  std::optional<Date> lastAt;
  bool live = false;
  bool quiet = false;
  std::optional<std::string> archiveKey;

  DirectoryGuest(std::string spaceID, std::string introductionID,
                 std::optional<std::string> conversationID, std::string name,
                 std::int64_t unread, std::int64_t waiting, std::optional<std::string> preview,
                 std::optional<Date> lastAt, bool live, bool quiet,
                 std::optional<std::string> archiveKey);

  [[nodiscard]] const std::string& id() const& { return spaceID; }
  const std::string& id() const&& = delete;  // would dangle
  // "Access ended", the preview, "Opened the link, said nothing yet" or "Guest".
  [[nodiscard]] std::string line() const;

  [[nodiscard]] static std::optional<DirectoryGuest> read(JSONValueRef value);

  friend bool operator==(const DirectoryGuest&, const DirectoryGuest&) = default;
};

struct DirectoryCap {
  std::string capID;
  std::string title;
  std::optional<std::string> label;
  std::string state;
  bool favorite = false;
  std::vector<DirectoryGuest> guests;

  DirectoryCap(std::string capID, std::string title, std::optional<std::string> label,
               std::string state, bool favorite, std::vector<DirectoryGuest> guests);

  [[nodiscard]] const std::string& id() const& { return capID; }
  const std::string& id() const&& = delete;  // would dangle
  [[nodiscard]] bool live() const { return state == "active"; }

  // One cap; a guest whose space is already in `guestsSeen` (shared by all caps of one
  // answer) is left out, and every kept guest's space joins it.
  [[nodiscard]] static std::optional<DirectoryCap> read(JSONValueRef value,
                                                        std::set<std::string>& guestsSeen);
  // The caps of one list of the answer ("caps"."live" or "caps"."inactive"): elements with a
  // "capId" not yet in `capsSeen`, read with read(); each cap read joins `capsSeen`. Both
  // sets are shared by the two lists of one answer. Empty for a value that is no array.
  [[nodiscard]] static std::vector<DirectoryCap> readList(JSONValueRef value,
                                                          std::set<std::string>& capsSeen,
                                                          std::set<std::string>& guestsSeen);

  friend bool operator==(const DirectoryCap&, const DirectoryCap&) = default;
};

struct DirectoryEarlier {
  std::string conversationID;
  bool shared = false;
  std::optional<std::string> capID;
  std::optional<std::string> state;
  std::optional<std::string> spaceID;
  std::string title;
  std::optional<std::string> sub;

  DirectoryEarlier(std::string conversationID, bool shared, std::optional<std::string> capID,
                   std::optional<std::string> state, std::optional<std::string> spaceID,
                   std::string title, std::optional<std::string> sub);

  [[nodiscard]] const std::string& id() const& { return conversationID; }
  const std::string& id() const&& = delete;  // would dangle
  [[nodiscard]] bool ended() const { return shared && state && *state != "active"; }

  [[nodiscard]] static std::optional<DirectoryEarlier> read(JSONValueRef value);

  friend bool operator==(const DirectoryEarlier&, const DirectoryEarlier&) = default;
};

struct DirectoryArchived {
  std::optional<std::string> rowKey;
  std::optional<std::string> kind;
  std::string title;
  std::optional<std::string> sub;
  std::optional<std::string> conversationID;
  std::optional<std::string> spaceID;
  std::optional<std::string> agentID;
  std::optional<std::string> agentConversationID;
  std::int64_t unread = 0;
  std::int64_t news = 0;
  bool markedUnread = false;
  std::optional<Date> lastAt;
  std::optional<Date> archivedAt;
  std::optional<std::string> archiveVersion;

  DirectoryArchived(std::optional<std::string> rowKey, std::optional<std::string> kind,
                    std::string title, std::optional<std::string> sub,
                    std::optional<std::string> conversationID,
                    std::optional<std::string> spaceID, std::optional<std::string> agentID,
                    std::optional<std::string> agentConversationID, std::int64_t unread,
                    std::int64_t news, bool markedUnread, std::optional<Date> lastAt,
                    std::optional<Date> archivedAt, std::optional<std::string> archiveVersion);

  // The row key, else the conversation id, else the space id, else the title.
  [[nodiscard]] std::string id() const;
  [[nodiscard]] std::int64_t newCount() const;

  [[nodiscard]] static std::optional<DirectoryArchived> read(JSONValueRef value);

  friend bool operator==(const DirectoryArchived&, const DirectoryArchived&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_DIRECTORY_DIRECTORY_CAP_H_
