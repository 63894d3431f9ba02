/*
 * Checks a picture's key and path and turns them into an image address. isKey and isPath hold the
 * rules: read tests both first and gives none on a mismatch, make only reports one, and url tests
 * the path again before it builds an address. PersonPicture is a plain struct that code can fill
 * in directly, so url does not rely on make having run.
 */
#include "client/people/person_picture.h"

#include <utility>

#include "client/core/id_checks.h"
#include "client/core/url_parts.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kKeyLength = 22;
constexpr std::size_t kLongestHandle = 512;

void checkParts(const PersonPicture& picture) {
  VELTO_PRE(PersonPicture::isKey(picture.key), "a picture's key is 22 characters of base64url");
  VELTO_PRE(PersonPicture::isPath(picture.path), "a picture's path is /api/v1/pictures/<handle>");
}

// The host of a URL text, without its port; none when it has no authority.
std::optional<std::string> hostOf(std::string_view url) {
  const auto parts = URLParts::split(url);
  if (!parts) return std::nullopt;
  return parts->host;
}

}  // namespace

bool PersonPicture::isKey(std::string_view key) {
  return key.size() == kKeyLength && !containsNonIDCharacter(key);
}

bool PersonPicture::isPath(std::string_view path) {
  // The bare prefix "/api/v1/pictures/" gets past this test but leaves an empty handle, which the
  // last line refuses.
  if (!path.starts_with(routePrefix)) return false;
  const std::string_view handle = path.substr(routePrefix.size());
  return !handle.empty() && handle.size() <= kLongestHandle && !containsNonIDCharacter(handle);
}

PersonPicture PersonPicture::make(std::string key, std::string path) {
  PersonPicture picture{std::move(key), std::move(path)};
  checkParts(picture);
  return picture;
}

std::optional<PersonPicture> PersonPicture::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  const auto key = json["key"].string();
  const auto path = json["url"].string();
  if (!key || !isKey(*key) || !path || !isPath(*path)) return std::nullopt;
  return make(std::string(*key), std::string(*path));
}

// A key that passes isKey gives a path that passes isPath, since its 22 characters fit well within
// the 512 allowed in a handle.
PersonPicture PersonPicture::byKey() const { return make(key, std::string(routePrefix) + key); }

std::string PersonPicture::url(const VeltoServer& server, PictureSize size) const {
  if (!VELTO_PRE(isPath(path), "a picture's path is /api/v1/pictures/<handle>")) {
    throw UnexpectedFailure();
  }
  const std::string suffix = std::string("/").append(rawValue(size));
  std::string address = server.url(path + suffix);
  // Hosts are compared without their ports. The ending is looked for in the split-off path, so a
  // size that landed in a query would not pass.
  VELTO_POST(hostOf(address) == hostOf(server.origin()) &&
                 URLParts::split(address).value_or(URLParts{}).path.ends_with(suffix),
             "the image is on the server signed in to");
  return address;
}

}  // namespace velto
