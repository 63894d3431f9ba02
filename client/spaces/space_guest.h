// SpaceGuest: a guest of a shared space (someone who came in through a link), the agents
// they brought, the outside clients they connected and the same-person question the person
// may answer about them; SpaceGuestList, one answer of the guest list; and their readers.
//
// Not the guest operations (SpacesAPI in spaces_api.h, space_guests.cpp).
#ifndef VELTO_CLIENT_SPACES_SPACE_GUEST_H_
#define VELTO_CLIENT_SPACES_SPACE_GUEST_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// One guest of a space. A value; equality member by member; safe to share between threads.
// Texts are trimmed unless said otherwise; lengths are in characters.
struct SpaceGuest {
  // An agent the guest brought. A value; equality member by member.
  struct Agent {
    // The most elements of an "agents" list looked at.
    static constexpr std::size_t maxRead = 100;

    // At most 40 characters.
    std::string id;
    // "label", else "name", else "Their agent".
    std::string label;
    std::optional<Date> lastReadAt;

    // The agents of a JSON array, in order, each id once (the first element with an id
    // decides, even when it is left out); removed agents are left out. An empty list for
    // any other value. Never fails.
    [[nodiscard]] static std::vector<Agent> list(JSONValueRef json);

    friend bool operator==(const Agent&, const Agent&) = default;
  };

  // An outside client the guest connected. A value; equality member by member.
  struct Connector {
    // The most elements of a "connectors" list looked at.
    static constexpr std::size_t maxRead = 100;

    // Passes SpacesAPI::isID.
    std::string id;
    // Trimmed, 1 to 200 characters.
    std::string client;
    Date lastUsedAt;

    // The readable connectors of a JSON array, in order, each id once. An empty list for
    // any other value. Never fails.
    [[nodiscard]] static std::vector<Connector> list(JSONValueRef json);

    friend bool operator==(const Connector&, const Connector&) = default;
  };

  // The question whether the guest is someone the person already knows. A value; equality
  // member by member.
  struct SamePerson {
    // An answer the person may give.
    struct Answer {
      // One of `answerIDs`.
      std::string id;
      // 1 to 80 characters.
      std::string label;

      friend bool operator==(const Answer&, const Answer&) = default;
    };

    // The answers the server takes.
    static constexpr std::array<std::string_view, 5> answerIDs{"same", "apart", "undo", "me",
                                                               "not_me"};
    // The most facts and answer elements looked at.
    static constexpr std::size_t maxFacts = 100;
    static constexpr std::size_t maxAnswersRead = 20;

    // A 26-character upper-case ULID, ".", lower-case letters; at most 40 characters.
    std::string id;
    // "asking", "linked" or "joined".
    std::string state;
    // Empty when the answer names nobody.
    std::string personName;
    // 1 to 1,000 characters.
    std::string headline;
    // Each 1 to 1,000 characters.
    std::vector<std::string> facts;
    // Each id once.
    std::vector<Answer> answers;

    [[nodiscard]] static bool isAnswer(std::string_view id);

    // The question of a non-empty object with a readable "id", "state" and "headline"; none
    // otherwise. Unreadable facts and answers are left out.
    [[nodiscard]] static std::optional<SamePerson> read(JSONValueRef json);

    friend bool operator==(const SamePerson&, const SamePerson&) = default;
  };

  // Passes SpacesAPI::isID, at most 40 characters.
  std::string id;
  // Passes SpacesAPI::isID.
  std::string introductionID;
  std::string name;
  // "open" when the answer gives none.
  std::string status;
  // How the guest came in; "space" when the answer gives none.
  std::string linkKind;
  bool live = true;
  std::optional<Date> openedAt;
  std::optional<Date> lastVisitAt;
  // As sent, possibly empty.
  std::optional<std::string> cameBackVia;
  std::optional<std::string> namedLike;
  std::optional<std::string> waitingAgent;
  std::vector<Agent> agents;
  std::vector<Connector> connectors;
  std::optional<SamePerson> samePerson;
  // "/spaces/<ULID>/guests/<this guest's id>/account"; none for any other path.
  std::optional<std::string> accountPath;
  // As sent, possibly empty.
  std::optional<std::string> signUp;

  // The status is exactly "waiting".
  [[nodiscard]] bool waiting() const { return status == "waiting"; }

  // Whether `path` is the account path of the guest `guestID`: "/spaces/", a 26-character
  // upper-case ULID, "/guests/", exactly `guestID`, "/account", compared as plain text.
  [[nodiscard]] static bool isAccountPath(std::string_view path, std::string_view guestID);

  // The guest of a non-empty object with a readable "guestId", "introductionId" and "name";
  // none otherwise. No other member can make the read fail.
  [[nodiscard]] static std::optional<SpaceGuest> read(JSONValueRef json);

  friend bool operator==(const SpaceGuest&, const SpaceGuest&) = default;
};

// One answer of the guest list. A value; equality member by member.
struct SpaceGuestList {
  // The most elements of a "guests" list looked at.
  static constexpr std::size_t maxRead = 1000;

  // Each id once, in the order of the answer.
  std::vector<SpaceGuest> guests;
  // The server has more guests than it listed.
  bool more = false;
  bool mine = false;

  friend bool operator==(const SpaceGuestList&, const SpaceGuestList&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_GUEST_H_
