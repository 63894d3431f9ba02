// A space set up from the person's words: the draft as the client reads it
// (SpaceDraftReview), the edit the person sends (SpaceDraftEdit) and the result of making the
// space from one version of the draft (SpaceDraftMade), with their readers.
//
// Not for the operations (SpacesAPI in spaces_api.h), nor for a written draft of a space's
// settings (SpaceSecurityDraft in space_security_records.h).
#ifndef VELTO_CLIENT_SPACES_SPACE_DRAFT_H_
#define VELTO_CLIENT_SPACES_SPACE_DRAFT_H_

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// A space draft. A value; equality member by member; identified by `id`.
struct SpaceDraftReview {
  // How the space is set up.
  struct How {
    // "none" when the answer gives none.
    std::string kind;
    std::optional<std::string> presetID;
    std::optional<std::string> presetName;
    // The id of a written draft of the space's settings (SpaceSecurityDraft).
    std::optional<std::string> securityDraft;
    struct Difference {
      std::string label;
      bool on = false;
      friend bool operator==(const Difference&, const Difference&) = default;
    };
    std::vector<Difference> differences;
    // "Not chosen yet" when the answer gives none.
    std::string line;
    friend bool operator==(const How&, const How&) = default;
  };
  using Difference = How::Difference;
  // A person to bring into the space.
  struct Person {
    std::string userID;
    std::string name;
    friend bool operator==(const Person&, const Person&) = default;
  };
  // Who said a part of the draft.
  enum class Mark { words, velto, you };

  // An identifier.
  std::string id;
  // At least 1.
  std::int64_t version = 1;
  // "drafting" when the answer gives none.
  std::string status;
  // The words the draft was made from, as sent; not blank.
  std::string said;
  // False only when "saidBy" is exactly "agent".
  bool saidByYou = true;
  // "your org" when the answer gives none.
  std::string orgName;
  std::optional<std::string> orgID;
  std::optional<std::string> name;
  std::optional<std::string> about;
  How how;
  std::vector<Person> people;
  std::vector<std::string> emails;
  std::vector<std::string> agents;
  bool withVelto = true;
  bool askFirst = true;
  std::map<std::string, Mark> marks;
  std::optional<std::string> veltoConversation;
  std::optional<std::string> veltoProblem;
  std::optional<std::string> spaceID;
  std::vector<std::string> needs;

  // One draft object; none unless it has an identifier "id", a "version" that is a whole
  // JSON number of at least 1 (not a string) and a "said" string that is not blank.
  [[nodiscard]] static std::optional<SpaceDraftReview> read(JSONValueRef json);

  // Whether the draft is still being written (`status` is "drafting").
  [[nodiscard]] bool drafting() const { return status == "drafting"; }

  friend bool operator==(const SpaceDraftReview&, const SpaceDraftReview&) = default;
};

template <>
struct RawValues<SpaceDraftReview::Mark> {
  static constexpr std::array values{RawCase{SpaceDraftReview::Mark::words, "words"},
                                     RawCase{SpaceDraftReview::Mark::velto, "velto"},
                                     RawCase{SpaceDraftReview::Mark::you, "you"}};
};

// The changes the person asks of a draft; every field unset by default. A set field is sent
// unchanged, an unset one left out. A value; equality member by member.
struct SpaceDraftEdit {
  std::optional<std::string> name{};
  std::optional<std::string> about{};
  // A preset's id.
  std::optional<std::string> preset{};
  std::optional<std::vector<std::string>> people{};
  std::optional<std::vector<std::string>> emails{};
  std::optional<std::vector<std::string>> agents{};
  std::optional<bool> withVelto{};
  std::optional<bool> askFirst{};
  std::optional<std::string> org{};

  // Whether no field is set.
  [[nodiscard]] bool isEmpty() const { return *this == SpaceDraftEdit{}; }

  friend bool operator==(const SpaceDraftEdit&, const SpaceDraftEdit&) = default;
};

// The space made from a draft. A value; equality member by member.
struct SpaceDraftMade {
  std::string spaceID;
  // One line for each thing not made ("what: why", or "what"), in the server's order.
  std::vector<std::string> notMade;

  friend bool operator==(const SpaceDraftMade&, const SpaceDraftMade&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_DRAFT_H_
