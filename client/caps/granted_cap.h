// GrantedCap: a cap another person granted to the person (in a conversation with them, in a
// space, or directly), which the person may call but does not own, and the reading of one
// element of the "granted" list of velto_held_cap_list.
//
// Not the person's own caps (cap_summary.h) nor the caps kept by link (held_cap.h); running a
// granted cap is SharedAPI (shared_api.h).
#ifndef VELTO_CLIENT_CAPS_GRANTED_CAP_H_
#define VELTO_CLIENT_CAPS_GRANTED_CAP_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// One cap granted to the person. Texts are trimmed where the reader says so, else as sent.
// A value; equality member by member; safe to share between threads.
struct GrantedCap {
  // Who granted it.
  struct From {
    // Their Velto user id; never empty.
    std::optional<std::string> userId{};
    // Their name; never empty.
    std::string name{};
    // Their org's name; "another org" when the server names none.
    std::string org{};
    friend bool operator==(const From&, const From&) = default;
  };

  // One operation the person may run.
  struct Operation {
    // Never empty.
    std::string name{};
    // May be empty.
    std::string summary{};
    friend bool operator==(const Operation&, const Operation&) = default;
  };

  // Where the cap was granted: in a conversation (its id and the other party's name), in a
  // space (its id and name), or to the person directly. Equal when the same case with equal
  // texts.
  struct Where {
    struct Conversation {
      std::string id{};
      std::string name{};
      friend bool operator==(const Conversation&, const Conversation&) = default;
    };
    struct Space {
      std::string id{};
      std::string name{};
      friend bool operator==(const Space&, const Space&) = default;
    };
    struct Person {
      friend bool operator==(const Person&, const Person&) = default;
    };

    std::variant<Conversation, Space, Person> place{Person{}};

    [[nodiscard]] static Where conversation(std::string id, std::string name) {
      return {Conversation{std::move(id), std::move(name)}};
    }
    [[nodiscard]] static Where space(std::string id, std::string name) {
      return {Space{std::move(id), std::move(name)}};
    }
    [[nodiscard]] static Where person() { return {Person{}}; }

    friend bool operator==(const Where&, const Where&) = default;
  };

  // The most elements of "granted", of a cap's "operations" and of one array of "covers"
  // that are read; the rest are cut before reading.
  static constexpr std::int64_t maxGrantedRead = 1000;
  static constexpr std::int64_t maxOperationsRead = 200;
  static constexpr std::int64_t maxCoverItemsRead = 200;
  // The longest cap id and space id, in characters.
  static constexpr std::size_t maxCapID = 40;
  static constexpr std::size_t maxSpaceID = 200;

  // Stores every argument unchanged. Rules, reported and the value made all the same: "a
  // granted cap has its id and label" (capId and label not empty) and "a space, by its id"
  // (space none or not empty).
  GrantedCap(std::string capId, std::string label, std::string title, std::string summary,
             std::string kind, From from, std::vector<std::string> covers,
             std::vector<Operation> operations, Where place, std::optional<std::string> space,
             std::optional<std::string> expiresAt, std::optional<std::string> grantedAt);

  // The cap's id; trimmed, 1 to 40 characters.
  std::string capId;
  // What the cap is called; never empty.
  std::string label;
  // The server's title; the label when the server sends none.
  std::string title;
  // May be empty.
  std::string summary;
  // The kind as the server names it ("memory" for a memory cap); "cap" when none is sent.
  std::string kind;
  From from;
  // One line for each thing the grant covers ("folders: /a, /b", "a space", ...).
  std::vector<std::string> covers;
  // The operations the person may run, in the server's order.
  std::vector<Operation> operations;
  Where place;
  // The space named by the cap's run when it does not run through velto_cap_run; never empty.
  std::optional<std::string> space;
  // When the grant ends and when it was made, the server's time texts as sent.
  std::optional<std::string> expiresAt;
  std::optional<std::string> grantedAt;

  // The identity: capId.
  [[nodiscard]] const std::string& id() const& noexcept { return capId; }
  const std::string& id() const&& = delete;  // would dangle
  // Whether SharedAPI's sources, recall and show read this cap: kind exactly "memory" and no
  // space.
  [[nodiscard]] bool readsHere() const noexcept;
  // "In your conversation with <name>", "In the space <name>" or "Granted to you".
  [[nodiscard]] std::string whereWords() const;

  // One element of "granted", or none when a required part is missing or wrong: an object
  // whose "capId" is text of 1 to 40 characters once trimmed, with a non-blank
  // "from"."name" and a text "run"."tool"; a tool other than velto_cap_run also needs a
  // "run"."spaceId" of 1 to 200 characters once trimmed. Everything else has a default.
  // Never throws.
  [[nodiscard]] static std::optional<GrantedCap> read(JSONValueRef element);

  friend bool operator==(const GrantedCap&, const GrantedCap&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_GRANTED_CAP_H_
