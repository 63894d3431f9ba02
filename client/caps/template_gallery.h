// The template library read leniently from velto_cap_gallery: one template as a card
// (`TemplateCard`), a card with a start page (`TemplateOffer`), a page of the gallery
// (`TemplateGallery`), what one key makes possible (`TemplateMadeWith`), and `jsonStrings`,
// the lenient reader of a JSON list of texts.
//
// Not the operations that search the library (CapsAPI, cap_library.cpp) and not the
// conversation that turns a template into a cap.
#ifndef VELTO_CLIENT_CAPS_TEMPLATE_GALLERY_H_
#define VELTO_CLIENT_CAPS_TEMPLATE_GALLERY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// The texts of a JSON list: strings trimmed and kept when not empty, whole numbers below
// 9e15 in magnitude as their digits (7.0 gives "7"), everything else skipped; order kept,
// nothing cut or made unique.
//   jsonStrings([" a ", 2, 2.5, true, null, "", "   ", 1e16]) == {"a", "2"}
[[nodiscard]] std::vector<std::string> jsonStrings(std::span<const JSONValue> items);

// One template as a card. A value; equality member by member.
struct TemplateCard {
  // The most cards of one list and the most texts of one list read.
  static constexpr std::int64_t maxCardsRead = 500;
  static constexpr std::int64_t maxTextsRead = 200;

  std::string id;
  std::string title;
  std::optional<std::string> pitch;
  std::optional<std::string> category;
  // The server marks the template ready to be made ("ready" a JSON true).
  bool ready = false;
  std::vector<std::string> keys;
  std::vector<std::string> needs;
  // A page that shows the template; only a link the host may open (CapLink).
  std::optional<std::string> previewURL;

  // The card of a non-empty object whose "id" and "title" read as display text; none for
  // anything else.
  [[nodiscard]] static std::optional<TemplateCard> read(JSONValueRef json);

  friend bool operator==(const TemplateCard&, const TemplateCard&) = default;
};

// A card with the page where the person starts. A value; equality member by member.
struct TemplateOffer {
  TemplateCard card;
  // A link the host may open (CapLink).
  std::string openURL;

  // The identity of the offer: its card's id.
  [[nodiscard]] const std::string& id() const& { return card.id; }
  const std::string& id() const&& = delete;  // would dangle

  // The offer of an object that reads as a card and whose "startUrl" is a link the host may
  // open; none for anything else.
  [[nodiscard]] static std::optional<TemplateOffer> read(JSONValueRef json);

  friend bool operator==(const TemplateOffer&, const TemplateOffer&) = default;
};

// One page of the gallery. A value; equality member by member.
struct TemplateGallery {
  // The words searched for; may be empty.
  std::string query;
  std::optional<std::string> category;
  std::vector<std::string> categories;
  // Matches ready to be made, then matches that first need a connection; no id twice across
  // the two.
  std::vector<TemplateCard> ready;
  std::vector<TemplateCard> connect;
  // The number of all matches; never less than the cards shown.
  std::int64_t total = 0;
  // The answer lists every match.
  bool all = false;

  // Whether there are more matches than cards shown.
  [[nodiscard]] bool more() const {
    return static_cast<std::int64_t>(ready.size() + connect.size()) < total;
  }

  // The gallery of an answer; an answer that is not an object gives the empty gallery.
  [[nodiscard]] static TemplateGallery read(JSONValueRef answer);

  friend bool operator==(const TemplateGallery&, const TemplateGallery&) = default;
};

// What one of the person's keys makes possible. A value; equality member by member.
struct TemplateMadeWith {
  // The service named when the answer names none.
  static constexpr std::string_view unnamedService = "this connection";

  std::string service;
  // Ready cards only, at most three.
  std::vector<TemplateCard> cards;
  std::vector<TemplateOffer> offers;

  // Stores the three values unchanged. Precondition "a service, and ready cards" (`service`
  // not empty, every card ready) is reported when broken.
  TemplateMadeWith(std::string service, std::vector<TemplateCard> cards,
                   std::vector<TemplateOffer> offers);

  friend bool operator==(const TemplateMadeWith&, const TemplateMadeWith&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_TEMPLATE_GALLERY_H_
