/*
 * Turns the server's answer, whose fields may sit in different places and spellings, into one
 * consistent MyPicture. read() settles id, picture and state in turn, reconciles the last two, and
 * passes all three to make(), which lowercases the id.
 */
#include "client/people/my_picture.h"

#include <utility>

#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

// The member under `first`, else under `second`; absent when neither is present.
JSONValueRef eitherKey(JSONValueRef value, std::string_view first, std::string_view second) {
  const JSONValueRef member = value[first];
  return member ? member : value[second];
}

}  // namespace

MyPicture MyPicture::make(std::optional<std::string> coreID, std::optional<PersonPicture> picture,
                          PictureState state) {
  VELTO_PRE(!coreID || isUUIDString(*coreID), "a Core id is a UUID");
  if (coreID) coreID = text::lowercased(*coreID);
  return MyPicture{std::move(coreID), std::move(picture), state};
}

MyPicture MyPicture::read(JSONValueRef answer) {
  const JSONValueRef person = eitherKey(answer, "user", "person");

  JSONValueRef idValue = eitherKey(person, "coreId", "core_id");
  if (!idValue) idValue = answer["core_user_id"];
  std::optional<std::string> coreID;
  // Text that is not a UUID becomes no id, so the precondition in make() holds for what is read
  // here.
  if (const auto text = JSONValue::readText(idValue)) coreID = uuidStringOrNil(*text);

  JSONValueRef pictureValue = person["picture"];
  if (!pictureValue) pictureValue = answer["picture"];
  auto picture = PersonPicture::read(pictureValue);

  JSONValueRef stateValue = eitherKey(answer, "picture_state", "pictureState");
  if (!stateValue && person) stateValue = eitherKey(person, "picture_state", "pictureState");
  const auto state = PictureState::read(stateValue);

  PictureState kept;
  if (state) {
    kept = *state;
    // A stated state wins over the picture: with set false, a picture sent alongside is dropped.
    if (!state->set) picture.reset();
  } else if (picture) {
    // A picture without a state still has to read as set, with no source claimed for it.
    kept = PictureState::make(true, std::nullopt, false, false);
  } else {
    kept = PictureState::none();
  }
  return make(std::move(coreID), std::move(picture), kept);
}

}  // namespace velto
