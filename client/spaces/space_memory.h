// SpaceMemory and SpaceMemoryAsk: whether the person's memory is in a space and whose memory
// is there besides, and an agent's ask for memory in a space with the scope it asks for.
//
// Not the operations (SpacesAPI::memory, setMemory and memoryAsk in spaces_api.h,
// space_memory_operations.cpp) and not deciding an ask (SpacesAPI::decideMemoryAsk).
#ifndef VELTO_CLIENT_SPACES_SPACE_MEMORY_H_
#define VELTO_CLIENT_SPACES_SPACE_MEMORY_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// The person's memory in a space. A value; equality member by member.
struct SpaceMemory {
  // Whether the person's memory is in the space. Read from what the server last answered,
  // for showing; the server decides what agents may read.
  bool inSpace = false;
  // The label of the person's memory in the space.
  std::optional<std::string> label{};
  // The names of the other people whose memory is in the space, in answer order, repeats
  // kept.
  std::vector<std::string> others{};

  // The picture of a memory answer; never fails. `inSpace` when "memory" is an object with
  // a "capId" member (any value) whose "state" is not the string "revoked"; `label` the text
  // of "memory"."label"; `others` the names of the "people" objects whose "inMemory" is true
  // and whose "you" is not true (elements without a name text dropped).
  [[nodiscard]] static SpaceMemory read(JSONValueRef answer);

  friend bool operator==(const SpaceMemory&, const SpaceMemory&) = default;
};

// An agent's ask for memory in a space. A value; equality member by member; identified by
// `id`.
struct SpaceMemoryAsk {
  // What an ask covers: lists of things, each under the kind it lists. A value; equality
  // member by member.
  struct Scope {
    // The things of one kind.
    struct List {
      // The kind of thing listed (the key it came from).
      std::string name;
      // The things; never empty when read from an answer.
      std::vector<std::string> items;

      friend bool operator==(const List&, const List&) = default;
    };

    // The lists, in ascending order of their names.
    std::vector<List> lists;

    // The keys of a scope that are not lists of things to show.
    static constexpr std::string_view notListed[] = {"originals", "sources", "keys",
                                                     "conversations", "views"};

    // Whether the scope lists nothing.
    [[nodiscard]] bool isEmpty() const { return lists.empty(); }

    // The scope of an object; never fails. Anything but an object reads as an empty one.
    // Every key but those of notListed, in ascending order, gives a list of its array's
    // element texts (elements without text dropped); a key with no texts gives no list.
    [[nodiscard]] static Scope read(JSONValueRef json);

    friend bool operator==(const Scope&, const Scope&) = default;
  };

  // The ask's id (the request id).
  std::string id{};
  // The space the ask belongs to.
  std::string spaceID{};
  // The space's name to show; "the space" when the server gives none.
  std::string spaceName{};
  // The asking agent's name to show; "An agent of yours" when the server gives none.
  std::string agentName{};
  // Whether the ask must be reviewed on the web.
  bool requiresWebReview = false;
  // The scope asked for.
  Scope scope{};
  // The current scope, when the answer gives one.
  std::optional<Scope> current{};
  // What the ask adds to the current scope.
  Scope adds{};
  // The ask's status as the server words it.
  std::string status{};
  // Whether the ask has lapsed.
  bool lapsed = false;
  // When the ask was made.
  std::optional<Date> askedAt{};

  // The words the reader gives where the answer gives none.
  static constexpr std::string_view unnamedSpace = "the space";
  static constexpr std::string_view unnamedAgent = "An agent of yours";

  // Whether the ask still waits: `status` is exactly "waiting" and it has not lapsed.
  [[nodiscard]] bool waiting() const { return status == "waiting" && !lapsed; }

  // One ask: the texts of "id", "spaceId" and "status" are required (none without them).
  // It requires a web review when "review" is present and not null, or else when "scope"
  // has a "projectContexts" member (null included). "current" absent or null gives none;
  // any other value a scope (empty for a non-object).
  [[nodiscard]] static std::optional<SpaceMemoryAsk> read(JSONValueRef json);

  friend bool operator==(const SpaceMemoryAsk&, const SpaceMemoryAsk&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_MEMORY_H_
