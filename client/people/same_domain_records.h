// The records of people of the same mail domain: a person of the domain, the person's own
// same-domain section, a page of everyone in the domain, the offer to confirm the mail
// address, who a handle names, and the person's own standing; with their readers.
//
// Not the routes (same_domain_api.h). Readers never throw: an answer that does not read
// gives none.
#ifndef VELTO_CLIENT_PEOPLE_SAME_DOMAIN_RECORDS_H_
#define VELTO_CLIENT_PEOPLE_SAME_DOMAIN_RECORDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/core/json_value.h"
#include "client/people/person_picture.h"

namespace velto {

// One person of the domain, known by their handle. Equal member by member; a plain value.
struct SameDomainPerson {
  std::string handle;  // 1 to 240 characters; the person's id
  std::string name;    // not empty, no "@"
  std::optional<PersonPicture> picture;

  // The person as given. Precondition "a handle, and a name that is not an address" (a
  // handle, and a name that is not empty and holds no "@") is reported when broken.
  [[nodiscard]] static SameDomainPerson make(std::string handle, std::string name,
                                             std::optional<PersonPicture> picture);

  // The id of the person: their handle.
  [[nodiscard]] const std::string& id() const& noexcept { return handle; }
  const std::string& id() const&& = delete;  // would dangle

  // The people of a "people" member: the objects of the array (at most `maximumPeople`
  // read) whose "handle" and "name" read as display text (a trimmed string, or a whole
  // number as its digits), the handle of at most 240 characters and the name without "@";
  // a picture that does not read is left out. Of people with the same handle the first
  // stays. Not an array: empty.
  [[nodiscard]] static std::vector<SameDomainPerson> readList(JSONValueRef people);

  // The most elements of a "people" array that are read.
  static constexpr std::int64_t maximumPeople = 1000;

  friend bool operator==(const SameDomainPerson&, const SameDomainPerson&) = default;
};

// The offer to confirm the person's mail address. Equal member by member.
struct SameDomainConfirm {
  std::string words;  // not empty: what to show
  bool mails = false;

  // The offer as given. Precondition "words" (not empty) is reported when broken.
  [[nodiscard]] static SameDomainConfirm make(std::string words, bool mails);

  // An object whose "words" reads as display text; "mails" when a boolean, else false.
  [[nodiscard]] static std::optional<SameDomainConfirm> read(JSONValueRef value);

  friend bool operator==(const SameDomainConfirm&, const SameDomainConfirm&) = default;
};

// The person's same-domain section: people listed, or a domain that is not proved.
struct SameDomainSection {
  struct Listed {
    std::string domain;
    std::vector<SameDomainPerson> people;  // at least one
    bool more = false;
    friend bool operator==(const Listed&, const Listed&) = default;
  };
  struct Unproved {
    std::string domain;
    friend bool operator==(const Unproved&, const Unproved&) = default;
  };

  std::variant<Listed, Unproved> value;

  // An object with a "domain": "state" "listed" with at least one person gives Listed
  // ("more" when a boolean, else false); "unproved" gives Unproved; anything else none.
  [[nodiscard]] static std::optional<SameDomainSection> read(JSONValueRef answer);

  friend bool operator==(const SameDomainSection&, const SameDomainSection&) = default;
};

// One page of everyone in the domain, or the offer to confirm when it is not proved.
struct SameDomainList {
  struct Listed {
    std::string domain;
    std::vector<SameDomainPerson> people;  // may be empty
    std::int64_t page = 0;                 // never negative
    bool more = false;
    friend bool operator==(const Listed&, const Listed&) = default;
  };
  struct Unproved {
    std::string domain;
    SameDomainConfirm confirm;
    friend bool operator==(const Unproved&, const Unproved&) = default;
  };

  std::variant<Listed, Unproved> value;

  // An answer with a "domain": "state" "listed" gives Listed ("page" read as a whole
  // number, absent or negative giving 0); otherwise a "confirm" that reads gives Unproved;
  // else none.
  [[nodiscard]] static std::optional<SameDomainList> read(JSONValueRef answer);

  friend bool operator==(const SameDomainList&, const SameDomainList&) = default;
};

// Who a handle names. Equal member by member.
struct SameDomainTarget {
  std::string name;  // no "@"
  std::string domain;
  std::optional<std::string> conversationID;  // a conversation already held with them

  // An answer whose "name" (without "@") and "domain" read as display text;
  // conversationID from "conversation"."conversationId".
  [[nodiscard]] static std::optional<SameDomainTarget> read(JSONValueRef answer);

  friend bool operator==(const SameDomainTarget&, const SameDomainTarget&) = default;
};

// The person's own standing in the domain. Equal member by member.
struct SameDomainStanding {
  std::string domain;  // not empty
  bool proved = false;
  bool findable = false;
  std::string title;  // the findable switch's title, not empty
  std::string sub;    // the line under it, not empty
  std::optional<SameDomainConfirm> confirm;
  std::optional<std::string> words;

  // The standing as given. Precondition "a domain, and the switch's words" (domain, title
  // and sub not empty) is reported when broken.
  [[nodiscard]] static SameDomainStanding make(std::string domain, bool proved, bool findable,
                                               std::string title, std::string sub,
                                               std::optional<SameDomainConfirm> confirm,
                                               std::optional<std::string> words);

  // An answer whose "domain", "title" and "sub" read as display text; "proved" and
  // "findable" when booleans, else false; the offer of "confirm"; the text of "words".
  [[nodiscard]] static std::optional<SameDomainStanding> read(JSONValueRef answer);

  friend bool operator==(const SameDomainStanding&, const SameDomainStanding&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_SAME_DOMAIN_RECORDS_H_
