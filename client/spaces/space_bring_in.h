// How new people are brought into a space, as its people page shows it (SpaceBringIn): who
// was invited and mailed, the people the person knows who could be added, and the join link
// with the people waiting at it, with its reader.
//
// Not for the call that fetches the people page, nor for sending invitations
// (SpacesAPI in spaces_api.h).
#ifndef VELTO_CLIENT_SPACES_SPACE_BRING_IN_H_
#define VELTO_CLIENT_SPACES_SPACE_BRING_IN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/people/person_picture.h"

namespace velto {

// The bringing-in part of a space's people page. A value; equality member by member; safe
// to pass between threads.
struct SpaceBringIn {
  // One invitation. Identified by `id`.
  struct Invited {
    // An identifier: at most 200 characters, no space.
    std::string id;
    // The name, else the email.
    std::string name;
    std::string email;
    friend bool operator==(const Invited&, const Invited&) = default;
  };
  // A person the person knows. Identified by `id`; `picture`, `mayAddDirectly` and
  // `organizations` are the caller's to change.
  struct Known {
    // At most 200 characters.
    std::string id;
    std::string name;
    std::optional<PersonPicture> picture;
    std::optional<bool> mayAddDirectly;
    // The strings of "organizations" as sent.
    std::vector<std::string> organizations;
    friend bool operator==(const Known&, const Known&) = default;
  };
  // One person who asked to come in through the link and waits. Identified by `id`.
  struct Waiting {
    std::string id;
    // "Someone" when the answer gives none.
    std::string name;
    // "guest" when the answer gives none.
    std::string kind;
    std::optional<std::string> namedLike;
    std::optional<std::string> agent;
    friend bool operator==(const Waiting&, const Waiting&) = default;
  };
  // The join link.
  struct Link {
    // An https link (webLink), as the host opens it.
    std::string url;
    bool askFirst = false;
    std::vector<Waiting> waiting;
    friend bool operator==(const Link&, const Link&) = default;
  };

  // Whether bringing people in waits ("state" is exactly "waiting" once trimmed).
  bool waiting = false;
  // First of each id.
  std::vector<Invited> invited;
  // Repeated addresses stay.
  std::vector<std::string> mailed;
  std::optional<std::string> waitingFor;
  // First of each id.
  std::vector<Known> known;
  bool mayShare = false;
  std::optional<std::string> linkOffer;
  // Only when "link" has a "url" text that is an https link; a link of any other scheme is
  // left out with its waiting people.
  std::optional<Link> link;
  bool linkStopped = false;

  // The "bringIn" member of a people page; none when it is missing or has no "state" text.
  // An element that does not read is left out. Never throws.
  [[nodiscard]] static std::optional<SpaceBringIn> read(JSONValueRef json);

  // How many were asked in: the invited and the mailed.
  [[nodiscard]] std::int64_t askedCount() const {
    return static_cast<std::int64_t>(invited.size() + mailed.size());
  }

  friend bool operator==(const SpaceBringIn&, const SpaceBringIn&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_BRING_IN_H_
