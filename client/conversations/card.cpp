/*
 * Checks and reads the pieces of a conversation card: the outcome of an agent's setup, the
 * sections of a setup presentation, and the consent path or space id held in an action or
 * reference text. Each reader is a chain of refusals that gives none, or an empty presentation, at
 * the first broken rule. AgentSetupOutcome::read leans on isReviewPath for its link, and
 * Card::setupPresentation on PresentedSection::read for each section. The readers keep no state,
 * so they can be called in any order.
 */
#include "client/conversations/card.h"

#include "client/conversations/card_run.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/url_parts.h"
#include "contract/check.h"

namespace velto {
namespace {

// "/agents/add/review/<ULID>?change=<ULID>", optionally followed by
// "#first-run".
bool isReviewPath(std::string_view href) {
  constexpr std::string_view prefix = "/agents/add/review/";
  constexpr std::string_view change = "?change=";
  if (!href.starts_with(prefix))
    return false;
  href.remove_prefix(prefix.size());
  // The length is tested before each cut because remove_prefix past the end of a view is
  // undefined.
  if (href.size() < 26 || !isSpaceULID(href.substr(0, 26)))
    return false;
  href.remove_prefix(26);
  if (!href.starts_with(change))
    return false;
  href.remove_prefix(change.size());
  if (href.size() < 26 || !isSpaceULID(href.substr(0, 26)))
    return false;
  href.remove_prefix(26);
  // Compares all that is left, so anything else after the second ULID, such as "&x=1", refuses the
  // path.
  return href.empty() || href == "#first-run";
}

} // namespace

std::optional<AgentSetupOutcome> AgentSetupOutcome::read(JSONValueRef json) {
  if (!reading::isFilledObject(json))
    return std::nullopt;
  const auto status = json["status"].string();
  auto message = reading::stringOfLength(json["message"], 1, 2000);
  const auto href = json["href"].string();
  const auto label = json["label"].string();
  if (!status || (*status != "failed" && *status != "applied"))
    return std::nullopt;
  if (!message)
    return std::nullopt;
  if (!href || !isReviewPath(*href))
    return std::nullopt;
  if (!label || (*label != "Fix setup" && *label != "Open first run" &&
                 *label != "View setup")) {
    return std::nullopt;
  }
  // Only "failed" and "applied" get this far, so a false first member means "applied".
  return AgentSetupOutcome{*status == "failed", std::move(*message),
                           std::string(*href), std::string(*label)};
}

std::optional<Card::PresentedSection>
Card::PresentedSection::read(JSONValueRef json) {
  if (!reading::isFilledObject(json))
    return std::nullopt;
  auto part = JSONValue::readText(json["part"]);
  auto title = JSONValue::readText(json["title"]);
  const auto state = json["state"].string();
  // "after" must be present but may be empty. "before" is optional: when it is missing or longer
  // than 4000 characters, the section is kept without it.
  auto after = reading::stringOfLength(json["after"], 0, 8000);
  if (!part || !title || !state || !after)
    return std::nullopt;
  if (*state != "changed" && *state != "kept" && *state != "default")
    return std::nullopt;
  return PresentedSection{
      std::move(*part),    std::move(*title),
      std::string(*state), reading::displayText(json["before"], 4000),
      std::move(*after),   reading::flag(json["decisionBearing"])};
}

Card::SetupPresentation Card::setupPresentation(JSONValueRef json) {
  if (!reading::isFilledObject(json) || json["schema"].string() != setupSchema)
    return {};
  auto headline = reading::displayText(json["headline"], 200);
  if (!headline)
    return {};
  // Sections past the bound are refused whole; one past it is enough to tell.
  const auto changes = reading::items(json["changes"], maximumSections + 1);
  const auto unchanged = reading::items(json["unchanged"], maximumSections + 1);
  // The bound covers both lists together, so two lists that each fit can still be refused.
  if (changes.size() + unchanged.size() > maximumSections)
    return {};
  SetupPresentation result;
  // Changed sections come first, then unchanged ones, each in the order received. One unreadable
  // section empties the whole presentation, so a partial list is never returned.
  for (const auto list : {changes, unchanged}) {
    for (const JSONValue &item : list) {
      auto section = PresentedSection::read(item);
      if (!section)
        return {};
      result.sections.push_back(std::move(*section));
    }
  }
  result.headline = std::move(headline);
  result.why = reading::displayText(json["why"], 8000);
  result.effect = reading::displayText(json["effect"], 1000);
  return result;
}

std::optional<std::string> Card::consentPath(std::string_view action,
                                             std::string_view cardID) {
  for (const std::string_view prefix :
       {std::string_view("/integrations/auth/google/link?wait="),
        std::string_view("/connections/github/access/")}) {
    if (!action.starts_with(prefix))
      continue;
    // Once a prefix matches, the answer is settled here and the other prefix is not tried. Exactly
    // 36 characters must follow, the length of a UUID with its hyphens.
    if (action.size() != prefix.size() + 36)
      return std::nullopt;
    const std::string_view rest = action.substr(prefix.size());
    // The card's id is lower-cased but the action is not, so an action with upper-case letters in
    // its id is refused.
    if (rest != text::lowercased(cardID))
      return std::nullopt;
    // Matching the card's id does not show that the id is a UUID; this checks the form as well.
    if (lowercasedUUID(rest) != rest)
      return std::nullopt;
    return std::string(action);
  }
  return std::nullopt;
}

std::optional<std::string> Card::driftSpace(std::string_view ref) {
  constexpr std::string_view prefix = "world-filing-drift:";
  if (!ref.starts_with(prefix) || text::characterCount(ref) > 400)
    return std::nullopt;
  std::string_view rest = ref.substr(prefix.size());
  // "space:" is optional and must go before the cut at the next colon, or the cut would leave just
  // "space". For "world-filing-drift:space:", 26 characters and ":notes", the 26 characters
  // remain. Without a further colon, find gives npos and the whole rest is kept.
  if (rest.starts_with("space:"))
    rest.remove_prefix(6);
  rest = rest.substr(0, rest.find(':'));
  if (rest.size() != 26)
    return std::nullopt;
  for (const char c : rest) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
      return std::nullopt;
  }
  std::string space(rest);
  VELTO_POST(space.size() == 26, "a Space's ULID");
  return space;
}

std::optional<std::string> Card::proposalSpaceIn(std::string_view action) {
  if (action.size() > 2000)
    return std::nullopt;
  const auto parts = URLParts::split(action);
  if (!parts)
    return std::nullopt;
  // Splits the path at slashes and skips empty pieces, so "/spaces/ab-1" and "/spaces//ab-1/" both
  // give "spaces" and "ab-1". The pieces are views into parts, which has to stay alive until the
  // id is copied.
  std::vector<std::string_view> pieces;
  std::string_view path = parts->path;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view piece = path.substr(0, slash);
    if (!piece.empty())
      pieces.push_back(piece);
    if (slash == std::string_view::npos)
      break;
    path.remove_prefix(slash + 1);
  }
  // Exactly two pieces are allowed, so a deeper path such as "/spaces/ab-1/files" gives none.
  if (pieces.size() != 2 || pieces[0] != "spaces")
    return std::nullopt;
  const std::string_view id = pieces[1];
  if (id.size() > 200)
    return std::nullopt;
  for (const char c : id) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                       (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
    if (!plain)
      return std::nullopt;
  }
  std::string space(id);
  // The id cannot be empty, because empty pieces were never collected.
  VELTO_POST(!space.empty() && space.size() <= 200, "a plain space id");
  return space;
}

} // namespace velto
