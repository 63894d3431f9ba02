// CapShareLink: a cap's share link, its status and the people who came in through it, read
// leniently from the answer of the share-link operations (every missing or ill-typed member
// takes its default; unreadable people are dropped).
//
// Not the operations that show and make the link (caps_api.h).
#ifndef VELTO_CLIENT_CAPS_CAP_SHARE_LINK_H_
#define VELTO_CLIENT_CAPS_CAP_SHARE_LINK_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "client/core/base64.h"
#include "client/core/json_value.h"
#include "client/core/date.h"
#include "client/spaces/space_guest.h"

namespace velto {

// A cap's share link. A value; equality member by member; safe to share between threads.
struct CapShareLink {
  // Someone who came in by the link.
  struct Person {
    // The introduction that brought them in; never empty.
    std::string id;
    // "A guest" when the server names none.
    std::string name;
    // The introduction's status; "open" when the server gives none.
    std::string status;
    // Whether their entry is live; true unless the server says false.
    bool live = true;
    // The space they came into, kept only when it is a valid space id.
    std::optional<std::string> spaceID;
    std::optional<Date> lastVisitAt;
    std::optional<std::string> waitingAgent;
    std::vector<SpaceGuest::Agent> agents;

    friend bool operator==(const Person&, const Person&) = default;
  };

  // The most people of one link looked at.
  static constexpr std::int64_t maxPeopleRead = 500;

  // "live", or "none" when the server names none and there is no link.
  std::string status;
  // The link, kept only when the host may open it.
  std::optional<std::string> url;
  bool askFirst = false;
  // In the server's order, each id once (the first wins).
  std::vector<Person> people;
  std::optional<std::string> qrPngBase64;

  // The link read from a whole tool answer; `live` says the answer made the link live. Never
  // fails.
  [[nodiscard]] static CapShareLink read(JSONValueRef answer, bool live);

  // The QR picture: `qrPngBase64` decoded as standard Base64; none when absent or not valid.
  [[nodiscard]] std::optional<Bytes> qrPNG() const;

  friend bool operator==(const CapShareLink&, const CapShareLink&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAP_SHARE_LINK_H_
