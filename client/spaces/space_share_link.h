// SpaceShareLink: the link that shares a space, whether the space asks first, the people who
// came to it, and a QR code picture of it.
//
// Not the operations (SpacesAPI::shareLink, share, stopShare and decideShare in
// spaces_api.h, space_share_operations.cpp), and not joining by a link (SpacesAPI::join).
#ifndef VELTO_CLIENT_SPACES_SPACE_SHARE_LINK_H_
#define VELTO_CLIENT_SPACES_SPACE_SHARE_LINK_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/base64.h"
#include "client/core/json_value.h"

namespace velto {

// The share link of one space. A value; equality member by member; safe to share between
// threads.
struct SpaceShareLink {
  // One person who came to the link. A value; equality member by member; identified by
  // `id`.
  struct Person {
    // The person's id at the link; never empty.
    std::string id;
    // The name to show; "Someone" when the server gives none.
    std::string name;
    // What kind of person they are; "guest" when the server gives none.
    std::string kind;
    // Their status at the link; "open" when the server gives none.
    std::string status;

    friend bool operator==(const Person&, const Person&) = default;
  };

  // "live" while the space is shared, "none" when it has no link, or the server's word.
  std::string status;
  // The address to hand out.
  std::optional<std::string> url;
  // Whether people who come by the link wait until someone admits them.
  bool askFirst = false;
  // The people who came to the link, in answer order, each id once.
  std::vector<Person> people;
  // A PNG picture of a QR code for the link, as base64 text.
  std::optional<std::string> qrPngBase64;

  // The words the reader gives where the answer gives none.
  static constexpr std::string_view live = "live";
  static constexpr std::string_view none = "none";
  static constexpr std::string_view guest = "guest";
  static constexpr std::string_view open = "open";

  // The link of a share answer; never fails. `status` is "live" when `isLive` (sharing was
  // just turned on), else the text of "status", else "live" when the answer has a "link"
  // member (null included) and "none" when it has none. The rest is read from "link":
  // "url", "limits"."askFirst" (false unless a boolean) and "people" (objects with an "id"
  // text, first of each id); `qrPngBase64` is the answer's own "qrPngBase64" text.
  [[nodiscard]] static SpaceShareLink read(JSONValueRef answer, bool isLive);

  // The bytes of `qrPngBase64` decoded as strict standard base64; none when absent or not
  // base64.
  [[nodiscard]] std::optional<Bytes> qrPNG() const;

  friend bool operator==(const SpaceShareLink&, const SpaceShareLink&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_SHARE_LINK_H_
