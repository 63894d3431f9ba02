// The bringing-in part of a space's people page and its reader.
#include "client/spaces/space_bring_in.h"

#include <unordered_set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/web_link.h"
#include "client/spaces/space_reading.h"

namespace velto {
namespace {

// The state of bringing in that waits, and the kind of someone at the link the answer does
// not name.
constexpr std::string_view kWaiting = "waiting";
constexpr std::string_view kGuest = "guest";

// The objects with at least one member of a list member, in order.
std::vector<const JSONValue*> filledObjects(JSONValueRef json) {
  // The pointers refer to elements of the JSON given, so they must not outlive it.
  std::vector<const JSONValue*> out;
  for (const JSONValue& element : reading::items(json)) {
    if (reading::isFilledObject(element)) out.push_back(&element);
  }
  return out;
}

}  // namespace

std::optional<SpaceBringIn> SpaceBringIn::read(JSONValueRef json) {
  // Any state text lets the part be read; only "waiting" sets the flag. Without a text there is no
  // part at all, whatever else the answer holds.
  const auto state = JSONValue::readText(json["state"]);
  if (!state) return std::nullopt;
  SpaceBringIn bringIn;
  bringIn.waiting = *state == kWaiting;

  // One set serves three lists and is cleared between them, so an id is unique within its list but
  // may appear in another.
  std::unordered_set<std::string> seen;
  for (const JSONValue* element : filledObjects(json["invited"])) {
    auto id = identifierText((*element)["inviteId"]);
    if (!id) continue;
    auto email = JSONValue::readText((*element)["email"]);
    // The email is tested before the id is recorded. An entry with id "7" and no email therefore
    // does not block a later "7" that has one.
    if (!email || !seen.insert(*id).second) continue;
    // Copies the email when there is no name, so it has to run before the email is moved into the
    // entry below.
    auto name = JSONValue::readText((*element)["name"]).value_or(*email);
    bringIn.invited.push_back(Invited{std::move(*id), std::move(name), std::move(*email)});
  }

  for (const JSONValue* element : filledObjects(json["mailed"])) {
    if (auto email = JSONValue::readText((*element)["email"])) bringIn.mailed.push_back(std::move(*email));
  }
  bringIn.waitingFor = JSONValue::readText(json["waitingFor"]);

  seen.clear();
  for (const JSONValue* element : filledObjects(json["known"])) {
    auto id = reading::displayText((*element)["userId"], 200);
    if (!id) continue;
    auto name = JSONValue::readText((*element)["name"]);
    if (!name || !seen.insert(*id).second) continue;
    // `mayAddDirectly` is stored as an optional, unlike the flags read with reading::flag, so a
    // missing value can stay apart from false.
    Known known{std::move(*id), std::move(*name), PersonPicture::read((*element)["picture"]),
                (*element)["mayAddDirectly"].boolValue(), {}};
    for (const JSONValue& organization : reading::items((*element)["organizations"])) {
      // An organization that is not a string is skipped, and the person is still kept.
      if (auto text = reading::string(organization)) known.organizations.push_back(std::move(*text));
    }
    bringIn.known.push_back(std::move(known));
  }

  bringIn.mayShare = reading::flag(json["mayShare"]);
  bringIn.linkOffer = JSONValue::readText(json["linkOffer"]);

  const JSONValueRef link = json["link"];
  // The host opens the join link: only an https link is one.
  if (auto url = webLink(JSONValue::readText(link["url"]))) {
    Link read{std::move(*url), reading::flag(link["askFirst"]), {}};
    seen.clear();
    for (const JSONValue* element : filledObjects(link["people"])) {
      // The status is compared as sent. Someone with another status, or with none, is not listed
      // as waiting.
      if ((*element)["status"].string() != std::optional<std::string_view>(kWaiting)) continue;
      auto id = JSONValue::readText((*element)["id"]);
      if (!id || !seen.insert(*id).second) continue;
      read.waiting.push_back(
          Waiting{std::move(*id),
                  JSONValue::readText((*element)["name"]).value_or(std::string(space_words::someone)),
                  JSONValue::readText((*element)["kind"]).value_or(std::string(kGuest)),
                  JSONValue::readText((*element)["namedLike"]),
                  JSONValue::readText((*element)["waitingAgent"])});
    }
    // Attached only once its people are read, so a link and its waiting list appear together.
    bringIn.link = std::move(read);
  }
  bringIn.linkStopped = reading::flag(json["linkStopped"]);
  return bringIn;
}

}  // namespace velto
