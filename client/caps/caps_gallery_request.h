// CapsGalleryRequest: which templates CapsAPI::gallery lists, built with designated
// initialisers: `caps.gallery({.query = "trip", .all = true})`.
//
// Not the gallery (template_gallery.h).
#ifndef VELTO_CLIENT_CAPS_CAPS_GALLERY_REQUEST_H_
#define VELTO_CLIENT_CAPS_CAPS_GALLERY_REQUEST_H_

#include <optional>
#include <string>

namespace velto {

// One look at the template library; every member may be left out. A plain value.
struct CapsGalleryRequest {
  // A few words to match (at most 200 characters), sent trimmed; left out when empty.
  std::optional<std::string> query = std::nullopt;
  // Only this category (at most 60 characters), as given.
  std::optional<std::string> category = std::nullopt;
  // Every match, not only the first; sent only when true.
  bool all = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAPS_GALLERY_REQUEST_H_
