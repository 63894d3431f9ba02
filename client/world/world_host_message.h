// WorldHostMessage: the builders of the host's messages to the world map page (the scene to
// draw, unchanged, withheld, a focus answer or failure, a selection, a step back, the
// appearance and the insets) and the string writer every bridge shares (quote).
//
// Not the page's messages (world_page_message.h). Every text is written member by member in a
// fixed order without white space, so the same inputs give the same bytes. A builder whose
// rule breaks reports it and still builds the text.
#ifndef VELTO_CLIENT_WORLD_WORLD_HOST_MESSAGE_H_
#define VELTO_CLIENT_WORLD_WORLD_HOST_MESSAGE_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "client/world/world_focus_error.h"
#include "client/world/world_insets.h"
#include "client/world/world_insets_body_request.h"
#include "client/world/world_scene_message.h"
#include "client/world/world_scene_state.h"
#include "client/world/world_theme.h"
#include "contract/raw_value.h"

namespace velto {

// The builders of the world map's host messages, whose bridge key is "veltoWorld". Stateless
// and thread-safe. Each takes the message's id (1 to 64 characters) first.
struct WorldHostMessage {
  // Why a scene is withheld.
  enum class Withheld { expired, signedOut, unavailable };

  // The platforms a scene message may name.
  static constexpr std::array<std::string_view, 4> platforms{"ios", "macos", "android", "web"};
  // The codes of a focus failure.
  static constexpr std::array<std::string_view, 4> focusErrors{"not_found", "memory_unavailable",
                                                               "conflict", "unavailable"};

  // `text` as a JSON string literal that is also safe inside a script: tab, line feed and
  // carriage return as \t \n \r, the quote and backslash escaped, U+2028 and U+2029 as
  // \u2028 and \u2029, other controls as \u00xx; everything else, "/" and DEL included, as
  // it is.
  //   quote("a\"b\u2028") == R"("a\"b\u2028")"
  [[nodiscard]] static std::string quote(std::string_view text);

  // "scene" of the message `id`: the edition, text and land documents of a drawn edition as
  // they are, the state and the host (platform, app version cut to 40 characters, locale cut
  // to 35). Every member but the land is required. None when the edition or text is not
  // UTF-8 or not one JSON value, or the message would pass 4,000,000 bytes; a land that is
  // not UTF-8 or not one JSON value is written as null. Precondition "a host platform the
  // contract names".
  [[nodiscard]] static std::optional<std::string> scene(const WorldSceneMessage& message);
  // "scene.unchanged": the lease of an unchanged map. Precondition "a revision".
  [[nodiscard]] static std::string unchanged(std::string_view id, std::string_view revision,
                                             std::string_view observedAt,
                                             std::string_view expiresAt);
  // "scene.withheld": the reason and the words cut to 300 characters. Precondition "withheld
  // says why" (words are left).
  [[nodiscard]] static std::string withheld(std::string_view id, Withheld reason,
                                            std::string_view words);
  // "focus.answer": the page's request id, the focus document as it is and the about text
  // (null without). None when the focus is not UTF-8 or not one JSON value, or the message
  // would pass 4,000,000 bytes. Precondition "the page's request id".
  [[nodiscard]] static std::optional<std::string> focusAnswer(
      std::string_view id, std::string_view requestId, std::string_view focus,
      const std::optional<std::string>& about);
  // "focus.error" of the message `id`: the page's request id, the code, the words cut to 300
  // characters and whether trying again may help (`retryable`); every member is required.
  // Preconditions, in order: "a focus error the contract names", "the page's request id", "a
  // failure says what happened".
  [[nodiscard]] static std::string focusError(const WorldFocusError& error);
  // "select": the subject, or null. Precondition "a selection the page can name".
  [[nodiscard]] static std::string select(std::string_view id,
                                          const std::optional<std::string>& subject);
  // "back", with an empty body.
  [[nodiscard]] static std::string back(std::string_view id);
  // "theme": scheme, contrast, reduced motion and the text scale to two decimals.
  [[nodiscard]] static std::string theme(std::string_view id, const WorldTheme& theme);
  // "insets": top, right, bottom, left and sheet.
  [[nodiscard]] static std::string insets(std::string_view id, const WorldInsets& insets);
};

template <>
struct RawValues<WorldHostMessage::Withheld> {
  using W = WorldHostMessage::Withheld;
  static constexpr std::array values{RawCase{W::expired, "expired"},
                                     RawCase{W::signedOut, "signed_out"},
                                     RawCase{W::unavailable, "unavailable"}};
};

// The body of a withheld message, shared by the bridges that send one: {"reason":...,
// "words":...}, with the words as given (each bridge cuts them to its own bound).
[[nodiscard]] std::string withheldBody(WorldHostMessage::Withheld reason, std::string_view words);

// The body of a theme message, shared by the bridges that send one: {"scheme":...,
// "contrast":...,"reducedMotion":...,"textScale":...}.
[[nodiscard]] std::string themeBody(const WorldTheme& theme);

// The body of an insets message of `insets` (required), shared by the bridges that send one:
// {"top":...,"right":...,"bottom":...,"left":...,"sheet":...}, without "sheet" when `sheet`
// is false.
[[nodiscard]] std::string insetsBody(const WorldInsetsBodyRequest& request);

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_HOST_MESSAGE_H_
