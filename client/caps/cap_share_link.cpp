/*
 * Turns a share-link answer into a value without refusing it. The read step takes the status,
 * address and flags from the answer, then hands each entry of the people list to person() with one
 * shared set of ids, which is how duplicates are dropped across the whole list. The QR picture
 * stays Base64 text until qrPNG() is called.
 */
#include "client/caps/cap_share_link.h"

#include <set>
#include <utility>

#include "client/caps/cap_link.h"
#include "client/core/answer_reading.h"
#include "client/spaces/spaces_api.h"

namespace velto {

namespace {

// One person of the link, or none when the element has no readable introduction id or one
// already seen.
std::optional<CapShareLink::Person> person(const JSONValue& element,
                                           std::set<std::string>& seen) {
  if (element.object() == nullptr) return std::nullopt;
  auto id = JSONValue::readText(element["introductionId"]);
  // The id is recorded before the other members are read, so a later element with the same id is
  // dropped whole, not merged into the first.
  if (!id || !seen.insert(*id).second) return std::nullopt;
  CapShareLink::Person out;
  out.id = std::move(*id);
  out.name = JSONValue::readText(element["name"]).value_or("A guest");
  out.status = JSONValue::readText(element["status"]).value_or("open");
  out.live = reading::flag(element["entryLive"], true);
  if (auto space = JSONValue::readText(element["spaceId"]); space && SpacesAPI::isID(*space)) {
    out.spaceID = std::move(*space);
  }
  out.lastVisitAt = reading::time(element["lastVisitAt"]);
  out.waitingAgent = JSONValue::readText(element["waitingAgent"]);
  out.agents = SpaceGuest::Agent::list(element["agents"]);
  return out;
}

}  // namespace

CapShareLink CapShareLink::read(JSONValueRef answer, bool live) {
  CapShareLink out;
  const JSONValueRef link = answer["link"];
  // With `live` set, a status in the answer is ignored. Otherwise an explicit status wins, and the
  // link's presence only chooses the default.
  if (live) {
    out.status = "live";
  } else {
    out.status = JSONValue::readText(answer["status"]).value_or(link ? "live" : "none");
  }
  out.url = CapLink::openable(JSONValue::readText(link["url"]));
  out.askFirst = reading::flag(link["limits"]["askFirst"]);
  std::set<std::string> seen;
  for (const JSONValue& element : reading::items(link["people"], maxPeopleRead)) {
    if (auto one = person(element, seen)) out.people.push_back(std::move(*one));
  }
  out.qrPngBase64 = JSONValue::readText(answer["qrPngBase64"]);
  return out;
}

std::optional<Bytes> CapShareLink::qrPNG() const {
  if (!qrPngBase64) return std::nullopt;
  return base64Decode(*qrPngBase64);
}

}  // namespace velto
