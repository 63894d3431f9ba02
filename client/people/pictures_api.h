// PicturesAPI: the client of the server's picture routes: what the server knows about the
// signed-in person's own picture, the pictures of up to 200 people of one conversation or
// space, uploading and removing the person's own picture, taking it from their Google
// account, and dismissing the picture card.
//
// Not for fetching or caching the images themselves (picture_store.h) and not for the
// picture records (person_picture.h, my_picture.h, picture_state.h).
#ifndef VELTO_CLIENT_PEOPLE_PICTURES_API_H_
#define VELTO_CLIENT_PEOPLE_PICTURES_API_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/core/tool_client.h"
#include "client/people/my_picture.h"
#include "client/people/person_picture.h"
#include "client/people/picture_place.h"

namespace velto {

// The area of people's pictures: made from a tool client (`PicturesAPI{tools}`), or handed out
// by VeltoAPI::pictures(). A value, cheap to copy (copies share the token provider, the HTTP
// client and the org scope); safe to share between threads. Keeps no state: every operation
// is one owner-route request (plus one resend after a token renewal).
//
// A broken precondition is reported with its phrase and throws `UnexpectedFailure` before
// anything is sent. Failures of the owner routes pass through unchanged (transport
// failures, refused answers, an ended session, and unreadable naming the route for a 2xx
// body that is not JSON).
struct PicturesAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The largest photo upload() accepts: 10 MiB.
  static constexpr std::int64_t maxUpload = 10'485'760;

  // The signed-in person's Core id, picture and picture state: GET /api/v1/me read with
  // MyPicture::read (which never fails).
  [[nodiscard]] MyPicture mine() const;

  // The pictures of `userIDs` at `place`: POST /api/v1/pictures/handles with
  // {"place":{"id","kind"},"user_ids":[lower-cased ids]}. The map holds, under the
  // lower-cased id, each person the answer names among those asked: their picture, or none
  // when the server's entry is not a valid picture. An answer without a "pictures" object
  // gives an empty map; entries for people who were not asked for are left out.
  // Preconditions "1 to 200 people at once", then "people by Core id" (every id a UUID in
  // any case).
  [[nodiscard]] std::map<std::string, std::optional<PersonPicture>> handles(
      const PicturePlace& place, const std::vector<std::string>& userIDs) const;

  // Uploads the person's new picture: PUT /api/v1/me/picture with `jpeg` sent unchanged as
  // image/jpeg (60 s). Gives the answer's "picture", or none when it names no valid picture.
  // Preconditions "a photo of at most 10 MiB" (1 to maxUpload bytes), then "a JPEG" (begins
  // FF D8 FF). Throws VeltoError unreadable naming "/api/v1/me/picture" when the answer is
  // not a JSON object.
  [[nodiscard]] std::optional<PersonPicture> upload(const std::string& jpeg) const;

  // Removes the person's picture: DELETE /api/v1/me/picture (60 s); the answer is not read.
  void remove() const;

  // The https address that starts taking the person's picture from their Google account:
  // POST /api/v1/me/picture/google with {"return":"app"}; the answer's "url" when it is a
  // string of at most 4000 characters that reads as a URL with the scheme exactly "https"
  // and a host. Throws VeltoError unreadable naming "/api/v1/me/picture/google" otherwise.
  [[nodiscard]] std::string googleStart() const;

  // Tells the server the person dismissed the picture card: POST /api/v1/me/picture/card with
  // the body {"dismissed":true} byte for byte (60 s); the answer is not read.
  void dismissCard() const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_PICTURES_API_H_
