// Requests, proposals and offers of a space, and their readers.
#include "client/spaces/space_request.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

using space_reading::listBound;

// Builds requests, proposals and offers from JSON answers. Each read() first takes the identifiers
// it can't do without and returns nullopt when one fails; a request also needs its "what" text. It
// then fills the remaining gaps with fallback words, none or "Someone", and hands everything to
// make(), which checks its preconditions and moves the values into the struct. The status
// fallbacks matter to callers, since waiting() and waitsForYou() compare the status word exactly.
// Text lists are read up to listBound, and the readers share no changing state, so they can be
// used in any order.
SpaceRequest SpaceRequest::make(std::string id, std::string spaceID,
                                std::optional<std::string> discussionID, SpacePersonRef from,
                                std::optional<std::string> fromAgentName, SpacePersonRef to,
                                std::string what, std::optional<std::string> why,
                                std::vector<std::string> can, std::vector<std::string> cannot,
                                std::optional<Date> until, std::string status,
                                std::optional<std::string> offerCapID,
                                std::optional<std::string> offerTitle,
                                std::optional<Date> createdAt, bool mayDecide, bool mayWithdraw) {
  // These checks stand before the return because id, spaceID and what are moved from there and
  // could no longer be tested.
  VELTO_PRE(!id.empty() && !spaceID.empty(), "a request in a space");
  VELTO_PRE(!what.empty(), "a request says what it asks");
  // Aggregate initialisation goes by position, so this order must match the members in
  // space_request.h. Neighbours such as can and cannot, or offerCapID and offerTitle, share a
  // type, and swapping them would still compile.
  return SpaceRequest{std::move(id),
                      std::move(spaceID),
                      std::move(discussionID),
                      std::move(from),
                      std::move(fromAgentName),
                      std::move(to),
                      std::move(what),
                      std::move(why),
                      std::move(can),
                      std::move(cannot),
                      until,
                      std::move(status),
                      std::move(offerCapID),
                      std::move(offerTitle),
                      createdAt,
                      mayDecide,
                      mayWithdraw};
}

std::optional<SpaceRequest> SpaceRequest::read(JSONValueRef json) {
  auto id = identifierText(json["id"]);
  auto spaceID = identifierText(json["spaceId"]);
  auto what = JSONValue::readText(json["what"]);
  // All three are tested before any is dereferenced below. An id such as "r 1" fails in
  // identifierText because of its space, and the whole request is then dropped;
  // SpacesAPI::requests skips such an element and goes on with the rest.
  if (!id || !spaceID || !what) return std::nullopt;
  // An "offer" that is a string or a list is replaced by an empty ref, so capId and title are
  // looked up in an object or in nothing.
  const JSONValueRef offer = json["offer"].object() ? json["offer"] : JSONValueRef();
  const JSONValueRef agent =
      json["from"]["agent"].object() ? json["from"]["agent"] : JSONValueRef();
  // Each std::move takes a different object, so the unspecified order in which arguments are
  // evaluated does no harm. A missing status reads as "waiting", which makes waiting() true.
  return make(std::move(*id), std::move(*spaceID), JSONValue::readText(json["discussionId"]),
              SpacePersonRef::readOrSomeone(json["from"]), JSONValue::readText(agent["name"]),
              SpacePersonRef::readOrSomeone(json["to"]), std::move(*what),
              JSONValue::readText(json["why"]), reading::displayTexts(json["can"], listBound),
              reading::displayTexts(json["cannot"], listBound), reading::time(json["until"]),
              JSONValue::readText(json["status"]).value_or(std::string(space_words::waiting)),
              JSONValue::readText(offer["capId"]), JSONValue::readText(offer["title"]),
              reading::time(json["createdAt"]), reading::flag(json["mayDecide"]),
              reading::flag(json["mayWithdraw"]));
}

SpaceProposal SpaceProposal::make(std::string id, std::string title,
                                  std::optional<std::string> summary,
                                  std::vector<std::string> calls, SpacePersonRef by,
                                  std::string status, bool mayDecide, bool mayWithdraw,
                                  std::optional<std::string> label,
                                  std::optional<std::string> reason,
                                  std::optional<std::string> proxyID) {
  VELTO_PRE(!id.empty() && !title.empty(), "a proposal has an id and a title");
  // Presence is tested first, since dereferencing an empty optional is undefined behaviour; a
  // proposal that names no program passes.
  VELTO_PRE(!proxyID || !proxyID->empty(), "a program, when named, by its id");
  return SpaceProposal{std::move(id),    std::move(title),  std::move(summary), std::move(calls),
                       std::move(by),    std::move(status), mayDecide,          mayWithdraw,
                       std::move(label), std::move(reason), std::move(proxyID)};
}

std::optional<SpaceProposal> SpaceProposal::read(JSONValueRef json) {
  auto id = identifierText(json["id"]);
  if (!id) return std::nullopt;
  // Only the id can make this reader give none. For example, {"id": "p1", "mayDecide": true}
  // becomes a proposal titled "A cap" with status "pending", so waitsForYou() is true for it.
  return make(std::move(*id),
              JSONValue::readText(json["title"]).value_or(std::string(space_words::untitledCap)),
              JSONValue::readText(json["summary"]), reading::displayTexts(json["calls"], listBound),
              SpacePersonRef::readOrSomeone(json["by"]),
              JSONValue::readText(json["status"]).value_or(std::string(space_words::pending)),
              reading::flag(json["mayDecide"]), reading::flag(json["mayWithdraw"]),
              JSONValue::readText(json["label"]), JSONValue::readText(json["reason"]),
              JSONValue::readText(json["proxyId"]));
}

SpaceOffer SpaceOffer::make(std::string id, std::string capTitle,
                            std::optional<std::string> capSummary,
                            std::optional<std::int64_t> capTurnsLeft,
                            std::optional<Date> capExpiresAt, SpacePersonRef by,
                            std::optional<std::string> why, std::string status,
                            std::optional<Date> createdAt, bool mayDecide, bool mayWithdraw) {
  VELTO_PRE(!id.empty() && !capTitle.empty(), "an offer names its cap");
  return SpaceOffer{std::move(id),  std::move(capTitle), std::move(capSummary),
                    capTurnsLeft,   capExpiresAt,        std::move(by),
                    std::move(why), std::move(status),   createdAt,
                    mayDecide,      mayWithdraw};
}

std::optional<SpaceOffer> SpaceOffer::read(JSONValueRef json) {
  auto id = identifierText(json["id"]);
  if (!id) return std::nullopt;
  const JSONValueRef cap = json["cap"];
  // A "turnsLeft" of -2 becomes 0 turns, while a missing one stays none, so callers can tell a
  // count of zero from one not stated.
  return make(std::move(*id),
              JSONValue::readText(cap["title"]).value_or(std::string(space_words::untitledCap)),
              JSONValue::readText(cap["summary"]), space_reading::countWhenGiven(cap["turnsLeft"]),
              reading::time(cap["expiresAt"]), SpacePersonRef::readOrSomeone(json["by"]),
              JSONValue::readText(json["why"]),
              JSONValue::readText(json["status"]).value_or(std::string(space_words::waiting)),
              reading::time(json["createdAt"]), reading::flag(json["mayDecide"]),
              reading::flag(json["mayWithdraw"]));
}

}  // namespace velto
