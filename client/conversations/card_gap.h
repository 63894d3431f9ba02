// CardGap: what one of the person's computers lacks before a card's work can go
// on (a macOS permission for the app doing the work, or a thread to open in the
// Codex app), with the words for the person and at most one link to where it
// can be granted. Only a small fixed set of links is ever kept.
//
// Not for reading the rest of a card; the card reader hands "gaps" to readList.
#ifndef VELTO_CLIENT_CONVERSATIONS_CARD_GAP_H_
#define VELTO_CLIENT_CONVERSATIONS_CARD_GAP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One gap of a card, identified by `id`; compared field by field. A plain
// value.
struct CardGap {
  // Where the person can grant a gap; compared field by field.
  struct Link {
    std::string url;   // an allowed link text (CardGap::allowed)
    std::string label; // the button's words
    std::optional<std::string>
        deviceID; // the device to open it on, a lowercased UUID

    // The link of a gap's "link" object: its "url" string as sent, kept only
    // when allowed; the "label" text of at most 80 characters, else a fallback
    // label; the link's own device id, else `gapDevice`. None for anything
    // else. Never throws.
    [[nodiscard]] static std::optional<Link>
    read(JSONValueRef json, std::optional<std::string> gapDevice);

    friend bool operator==(const Link &, const Link &) = default;
  };

  std::int64_t id = 0; // position among the gap objects of its card
  std::string need;    // e.g. "computer_use"; "unknown" when not named
  std::optional<std::string>
      machine; // the computer's name, at most 80 characters
  std::optional<std::string>
      deviceID;                   // the computer's device id, a lowercased UUID
  std::optional<std::string> app; // the app needing the permission, at most 40
  std::string words; // what the person is told, 1 to 600 characters
  std::optional<Link> link;

  // The most gaps read from one card.
  static constexpr std::size_t maximumGaps = 32;
  // The longest link text allowed.
  static constexpr std::size_t maximumLinkLength = 2000;

  // Stores every argument as it comes. Preconditions, reported and changing
  // nothing: "a gap has words" and "a link a needs card may open".
  // An empty gap; what a stored form is decoded into.
  CardGap() = default;

  CardGap(std::int64_t id, std::string need, std::optional<std::string> machine,
          std::optional<std::string> deviceID, std::optional<std::string> app,
          std::string words, std::optional<Link> link);

  // Whether `text` has at most 2000 characters and is one of the allowed links:
  // the Accessibility or Screen Recording pane of System Settings, a Codex
  // thread by UUID, or a new Codex thread at a percent-encoded path. Pure.
  [[nodiscard]] static bool allowed(std::string_view text);

  // The sentence naming the missing permission ("<app> needs <permission>"),
  // only for the need "computer_use" with a System Settings link that has a
  // "?". Pure.
  [[nodiscard]] static std::optional<std::string>
  grant(std::string_view need, std::optional<std::string_view> app,
        std::optional<std::string_view> url);

  // grant() of this gap's need, app and link.
  [[nodiscard]] std::optional<std::string> grant() const;

  // The gaps of a card's "gaps": the first 32 objects of an array, each read
  // with read() at its position among them; unreadable ones dropped, leaving a
  // hole in the ids. Never throws.
  [[nodiscard]] static std::vector<CardGap> readList(JSONValueRef json);

  // One gap object at `index`: none without words of 1 to 600 characters. Never
  // throws.
  [[nodiscard]] static std::optional<CardGap> read(JSONValueRef json,
                                                   std::int64_t index);

  friend bool operator==(const CardGap &, const CardGap &) = default;
};

VELTO_STORED_FIELDS(CardGap::Link, url, label, deviceID)
VELTO_STORED_FIELDS(CardGap, id, need, machine, deviceID, app, words, link)

} // namespace velto

#endif // VELTO_CLIENT_CONVERSATIONS_CARD_GAP_H_
