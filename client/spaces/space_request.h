// SpaceRequest, SpaceProposal and SpaceOffer: what people and their agents ask of each
// other in a space, propose for a decision and offer to it, with the readers of a request,
// a proposal and an offer.
//
// Not for deciding them, nor for the space's detail that carries proposals and offers.
#ifndef VELTO_CLIENT_SPACES_SPACE_REQUEST_H_
#define VELTO_CLIENT_SPACES_SPACE_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/spaces/space_person_ref.h"

namespace velto {

// One request made in a space. A value; equality member by member; identified by `id`.
struct SpaceRequest {
  std::string id;
  // The space it was made in; never empty.
  std::string spaceID;
  std::optional<std::string> discussionID;
  // Who asks; "Someone" when the answer names nobody.
  SpacePersonRef from;
  // The agent that asked for them, when one did.
  std::optional<std::string> fromAgentName;
  // Who is asked; "Someone" when the answer names nobody.
  SpacePersonRef to;
  // What is asked; never empty.
  std::string what;
  std::optional<std::string> why;
  std::vector<std::string> can;
  std::vector<std::string> cannot;
  std::optional<Date> until;
  // The server's status word; "waiting" when it gives none.
  std::string status;
  // The cap the request comes with, and its title.
  std::optional<std::string> offerCapID;
  std::optional<std::string> offerTitle;
  std::optional<Date> createdAt;
  bool mayDecide = false;
  bool mayWithdraw = false;

  // A request from its values unchanged. Preconditions "a request in a space" (`id` and
  // `spaceID` not empty) and "a request says what it asks" are reported when broken; the
  // value is built all the same.
  [[nodiscard]] static SpaceRequest make(
      std::string id, std::string spaceID, std::optional<std::string> discussionID,
      SpacePersonRef from, std::optional<std::string> fromAgentName, SpacePersonRef to,
      std::string what, std::optional<std::string> why, std::vector<std::string> can,
      std::vector<std::string> cannot, std::optional<Date> until, std::string status,
      std::optional<std::string> offerCapID, std::optional<std::string> offerTitle,
      std::optional<Date> createdAt, bool mayDecide, bool mayWithdraw);

  // One request: the identifiers "id" and "spaceId" and the text "what" are required (none
  // without them). The asking agent is "from"."agent" when an object; the offer is "offer"
  // when an object.
  [[nodiscard]] static std::optional<SpaceRequest> read(JSONValueRef json);

  // The status is exactly "waiting".
  [[nodiscard]] bool waiting() const { return status == "waiting"; }

  friend bool operator==(const SpaceRequest&, const SpaceRequest&) = default;
};

// One proposal waiting in a space. A value; equality member by member; identified by `id`.
struct SpaceProposal {
  std::string id;
  // Never empty; "A cap" when the answer gives none.
  std::string title;
  std::optional<std::string> summary;
  std::vector<std::string> calls;
  SpacePersonRef by;
  // The server's status word; "pending" when it gives none.
  std::string status;
  bool mayDecide = false;
  bool mayWithdraw = false;
  std::optional<std::string> label;
  std::optional<std::string> reason;
  // The program it names, by the program's id.
  std::optional<std::string> proxyID;

  // A proposal from its values unchanged. Preconditions "a proposal has an id and a title"
  // and "a program, when named, by its id" (`proxyID` none or not empty) are reported when
  // broken; the value is built all the same.
  [[nodiscard]] static SpaceProposal make(std::string id, std::string title,
                                          std::optional<std::string> summary,
                                          std::vector<std::string> calls, SpacePersonRef by,
                                          std::string status, bool mayDecide, bool mayWithdraw,
                                          std::optional<std::string> label,
                                          std::optional<std::string> reason,
                                          std::optional<std::string> proxyID);

  // One proposal of a space's detail: the identifier "id" is required; "title" else "A cap",
  // "by" else "Someone", "status" else "pending".
  [[nodiscard]] static std::optional<SpaceProposal> read(JSONValueRef json);

  // Pending and the person may decide it.
  [[nodiscard]] bool waitsForYou() const { return status == "pending" && mayDecide; }

  friend bool operator==(const SpaceProposal&, const SpaceProposal&) = default;
};

// One cap offered to a space. A value; equality member by member; identified by `id`.
struct SpaceOffer {
  std::string id;
  // Never empty; "A cap" when the answer gives none.
  std::string capTitle;
  std::optional<std::string> capSummary;
  // Never negative.
  std::optional<std::int64_t> capTurnsLeft;
  std::optional<Date> capExpiresAt;
  SpacePersonRef by;
  std::optional<std::string> why;
  // The server's status word; "waiting" when it gives none.
  std::string status;
  std::optional<Date> createdAt;
  bool mayDecide = false;
  bool mayWithdraw = false;

  // An offer from its values unchanged. Precondition "an offer names its cap" (`id` and
  // `capTitle` not empty) is reported when broken; the value is built all the same.
  [[nodiscard]] static SpaceOffer make(std::string id, std::string capTitle,
                                       std::optional<std::string> capSummary,
                                       std::optional<std::int64_t> capTurnsLeft,
                                       std::optional<Date> capExpiresAt, SpacePersonRef by,
                                       std::optional<std::string> why, std::string status,
                                       std::optional<Date> createdAt, bool mayDecide,
                                       bool mayWithdraw);

  // One offer: the identifier "id" is required; the offered cap is "cap".
  [[nodiscard]] static std::optional<SpaceOffer> read(JSONValueRef json);

  // The status is "waiting" or "pending".
  [[nodiscard]] bool waiting() const { return status == "waiting" || status == "pending"; }

  friend bool operator==(const SpaceOffer&, const SpaceOffer&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_REQUEST_H_
