// Publishing a cap under one of the person's orgs: what the server offers
// (`CapPublishOffer`), what the person asks for (`CapPublishRequest`) with the address-name
// and tag rules, and the outcome of a publish call (`CapPublished`).
//
// Not taking an address down (CapsAPI::unpublish) and not the calls themselves (CapsAPI,
// cap_publish.cpp).
#ifndef VELTO_CLIENT_CAPS_CAP_PUBLISH_H_
#define VELTO_CLIENT_CAPS_CAP_PUBLISH_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/core/held_allow.h"
#include "client/core/json_value.h"

namespace velto {

// What the server offers for publishing one cap. A value; equality member by member.
struct CapPublishOffer {
  // The most orgs read.
  static constexpr std::int64_t maxOrgsRead = 200;

  // One org the cap may be published under.
  struct Org {
    static constexpr std::string_view unnamed = "Your org";
    std::string id;
    std::string name;
    std::optional<std::string> publicName;
    bool admin = false;
    friend bool operator==(const Org&, const Org&) = default;
  };

  std::string name;
  // Never empty when read; each id once.
  std::vector<Org> orgs;
  std::optional<std::string> directory;

  // Stores the three values unchanged. Precondition "some orgs, each once" is reported when
  // broken.
  CapPublishOffer(std::string name, std::vector<Org> orgs, std::optional<std::string> directory);

  // The offer of an object with a "name" (display text) and at least one org in "orgs" (an
  // object with an "id" as display text, the first of each id kept); none for anything else.
  [[nodiscard]] static std::optional<CapPublishOffer> read(JSONValueRef value);

  // Whether `text` is 1 to `most` characters, each a-z, 0-9 or "-". Precondition "a longest
  // name" (`most` above 0); no name passes when it is broken.
  [[nodiscard]] static bool isName(std::string_view text, std::int64_t most);

  friend bool operator==(const CapPublishOffer&, const CapPublishOffer&) = default;
};

// What the person asks for. A value; equality member by member, `sound` included.
struct CapPublishRequest {
  // The longest cap id, address name, public name and tag, and the most tags.
  static constexpr std::size_t maxCapID = 40;
  static constexpr std::int64_t maxName = 40;
  static constexpr std::int64_t maxPublicName = 32;
  static constexpr std::size_t maxTag = 40;
  static constexpr std::size_t maxTags = 10;

  std::string capID;
  std::string name;
  std::string under;
  std::optional<std::string> publicName;
  bool askWrites = false;
  std::vector<std::string> tags;
  // Whether the request keeps its three rules; set by the initializer.
  bool sound = false;

  // Stores the six values unchanged and sets `sound`. Each of the rules "a cap, an address
  // name and an org", "a public name of lowercase letters, digits and hyphens" and "at most
  // ten tags" is reported when broken.
  CapPublishRequest(std::string capID, std::string name, std::string under,
                    std::optional<std::string> publicName, bool askWrites,
                    std::vector<std::string> tags);

  // The tags of a typed text: split at commas, each piece trimmed of white space and
  // newlines and lower-cased, pieces of 1 to 40 characters kept
  // the first time they occur, the first ten of them.
  //   tagsOf("Tea, tea ,  ,Coffee") == {"tea", "coffee"}
  [[nodiscard]] static std::vector<std::string> tagsOf(std::string_view typed);

  friend bool operator==(const CapPublishRequest&, const CapPublishRequest&) = default;
};

// The outcome of a publish call: held for a short window with its undo, published (with its
// address when the server gives one the host may open), or proposed.
struct CapPublished {
  struct Published {
    std::optional<std::string> url;
    friend bool operator==(const Published&, const Published&) = default;
  };
  struct Proposed {
    friend bool operator==(const Proposed&, const Proposed&) = default;
  };

  std::variant<HeldAllow, Published, Proposed> value;

  friend bool operator==(const CapPublished&, const CapPublished&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAP_PUBLISH_H_
