// MyPicture: the server's answer about the signed-in person's picture (their Core id, their
// picture and its state), read from the answer of the person's own record.
//
// Not for fetching that answer (the pictures API) or for other people's pictures.
#ifndef VELTO_CLIENT_PEOPLE_MY_PICTURE_H_
#define VELTO_CLIENT_PEOPLE_MY_PICTURE_H_

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/people/person_picture.h"
#include "client/people/picture_state.h"

namespace velto {

// The answer; equal when all three fields are equal. A plain value.
struct MyPicture {
  std::optional<std::string> coreID;     // the person's Core id, lower case
  std::optional<PersonPicture> picture;  // none when state.set is false
  PictureState state;

  // The answer with `coreID` lowercased. Precondition "a Core id is a UUID" (absent or a
  // UUID) is reported when broken; the id is stored all the same.
  [[nodiscard]] static MyPicture make(std::optional<std::string> coreID,
                                      std::optional<PersonPicture> picture, PictureState state);

  // Reads the answer about the person. The person object is "user", else "person"; the id
  // its "coreId", else "core_id", else the answer's "core_user_id", kept when its display
  // text is a UUID; the picture the person's "picture", else the answer's; the state the
  // answer's "picture_state" or "pictureState", else the person's. A state that is set
  // keeps the picture, one that is not drops it; without a state a picture counts as set
  // and no picture gives PictureState::none(). Never fails.
  [[nodiscard]] static MyPicture read(JSONValueRef answer);

  friend bool operator==(const MyPicture&, const MyPicture&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_MY_PICTURE_H_
