// The operations of PicturesAPI on the picture routes of the signed-in server.
#include "client/people/pictures_api.h"

#include <set>
#include <string_view>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_api.h"
#include "client/core/web_link.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/raw_value.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr std::string_view kMe = "/api/v1/me";
constexpr std::string_view kHandles = "/api/v1/pictures/handles";
constexpr std::string_view kMyPicture = "/api/v1/me/picture";
constexpr std::string_view kGoogle = "/api/v1/me/picture/google";
constexpr std::string_view kCard = "/api/v1/me/picture/card";

// The card dismissal is sent as these bytes, not through a JSON writer.
constexpr std::string_view kDismissed = R"({"dismissed":true})";

constexpr std::size_t kMostPeople = 200;
constexpr std::size_t kLongestAddress = 4000;

// The size test comes first so that the three indexed reads stay in range. The casts are needed
// where char is signed: there the byte 0xFF reads as -1 and would not equal 0xFF. Only the opening
// bytes are looked at, so a damaged photo that begins correctly still passes.
bool startsLikeJPEG(std::string_view data) {
  return data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xFF &&
         static_cast<unsigned char>(data[1]) == 0xD8 && static_cast<unsigned char>(data[2]) == 0xFF;
}

}  // namespace

MyPicture PicturesAPI::mine() const { return MyPicture::read(tools.ownerGet<JSONValue>(kMe)); }

std::map<std::string, std::optional<PersonPicture>> PicturesAPI::handles(
    const PicturePlace& place, const std::vector<std::string>& userIDs) const {
  if (!VELTO_PRE(!userIDs.empty() && userIDs.size() <= kMostPeople, "1 to 200 people at once")) {
    throw UnexpectedFailure();
  }
  // One id that is not a UUID refuses the whole call. The ids are checked after the count, so an
  // empty or overlong list is reported under the count's phrase.
  bool allUUIDs = true;
  for (const auto& id : userIDs) allUUIDs = allUUIDs && isUUIDString(id);
  if (!VELTO_PRE(allUUIDs, "people by Core id")) throw UnexpectedFailure();

  // The set serves the lookups below, while the vector keeps the caller's order and repeats. An id
  // given twice, even in different case, is sent twice but can give only one entry in the result.
  std::set<std::string, std::less<>> asked;
  std::vector<std::string> ids;
  for (const auto& id : userIDs) {
    std::string lower = text::lowercased(id);
    // The copy must come before the move on the next line, which leaves the string unspecified.
    ids.push_back(lower);
    asked.insert(std::move(lower));
  }
  const JSONValue::Object body{
      {"place", JSONValue(JSONValue::Object{{"kind", JSONValue(rawValue(place.kind))},
                                            {"id", JSONValue(place.id)}})},
      {"user_ids", StoredForm::encode(ids)}};
  const auto answer = tools.ownerPost<JSONValue>(kHandles, body);

  std::map<std::string, std::optional<PersonPicture>> result;
  for (const auto& [name, value] : reading::members(answer["pictures"])) {
    std::string lower = text::lowercased(name);
    if (!asked.contains(lower)) continue;
    // A value that is no valid picture still makes an entry, so callers can tell it from a person
    // the answer left out. Names that differ only in case fall on one key, where the one visited
    // later wins.
    result.insert_or_assign(std::move(lower), PersonPicture::read(value));
  }
  bool onlyAsked = true;
  for (const auto& entry : result) onlyAsked = onlyAsked && asked.contains(entry.first);
  if (!VELTO_POST(onlyAsked, "only the people asked for")) throw UnexpectedFailure();
  return result;
}

std::optional<PersonPicture> PicturesAPI::upload(const std::string& jpeg) const {
  // The cast keeps the comparison signed, as maxUpload is. The limit itself passes: 10,485,760
  // bytes are sent, one more throws.
  if (!VELTO_PRE(!jpeg.empty() && static_cast<std::int64_t>(jpeg.size()) <= maxUpload,
                 "a photo of at most 10 MiB")) {
    throw UnexpectedFailure();
  }
  if (!VELTO_PRE(startsLikeJPEG(jpeg), "a JPEG")) throw UnexpectedFailure();
  const HTTPAnswer answer = tools.ownerWrite("PUT", kMyPicture, jpeg, std::string("image/jpeg"));
  const auto parsed = JSONValue::tryParse(answer.data);
  // Valid JSON that is not an object, such as an array, counts as unreadable too. The PUT has been
  // answered by now, so this failure does not mean that the picture was left unchanged.
  if (!parsed || parsed->object() == nullptr) throw VeltoError::unreadable(kMyPicture);
  return PersonPicture::read((*parsed)["picture"]);
}

void PicturesAPI::remove() const { (void)tools.ownerWrite("DELETE", kMyPicture); }

std::string PicturesAPI::googleStart() const {
  const JSONValue::Object body{{"return", JSONValue("app")}};
  const auto answer = tools.ownerPost<JSONValue>(kGoogle, body);
  auto url = reading::stringOfLength(answer["url"], 1, kLongestAddress);
  if (!url) throw VeltoError::unreadable(kGoogle);
  // The parts are only tested for; the caller gets the server's string as it came, not one rebuilt
  // from them.
  if (!linkParts(*url)) throw VeltoError::unreadable(kGoogle);
  return std::move(*url);
}

void PicturesAPI::dismissCard() const {
  (void)tools.ownerWrite("POST", kCard, std::string(kDismissed), std::string("application/json"));
}

// The API root's getter of this area, defined here so that the root includes no area.
PicturesAPI VeltoAPI::pictures() const { return {tools}; }

}  // namespace velto
