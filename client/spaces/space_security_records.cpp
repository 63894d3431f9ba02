// The presets, previews, drafts, apply results and verdicts of a space's settings, and their
// readers.
#include "client/spaces/space_security_records.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"

namespace velto {
namespace {

using space_reading::listBound;

// These names go into the unreadable errors. The operations spell the same names out in their
// calls, so a renamed tool has to be changed in both places.
constexpr std::string_view kCatalogTool = "velto_space_security_catalog";
constexpr std::string_view kCheckTool = "velto_space_security_check";

// The words the readers give where an answer gives none, and the offer of full access.
namespace words {
constexpr std::string_view yours = "yours";
constexpr std::string_view draft = "draft";
constexpr std::string_view ownSettings = "Your own settings";
constexpr std::string_view person = "person";
constexpr std::string_view fullAccess = "full-computer-access";
}  // namespace words

// The entries of a list member that read, first of each id.
std::vector<SpaceSecurityEntry> entriesOf(JSONValueRef json) {
  // Unreadable entries go before repeated ids do. If the first "a" lacks its "plain" text and a
  // second "a" is complete, the second is kept.
  auto entries = reading::records(json, listBound, &SpaceSecurityEntry::read);
  space_reading::keepFirstOfEachID(entries, [](const SpaceSecurityEntry& e) { return e.id; });
  return entries;
}

// Each object of a list member with an `asked` text, read with its `why` text.
std::vector<SpaceSecurityDraft::Declined> declinedOf(JSONValueRef json, std::string_view asked,
                                                     std::string_view why) {
  std::vector<SpaceSecurityDraft::Declined> out;
  // The member names are parameters so that one reader serves both a draft's "declined" ("asked",
  // "why") and a preview's "noAccount" ("label", "words"). An element without the first text is
  // skipped; one without the second is kept with an empty `why`.
  for (const JSONValue& element : reading::items(json, listBound)) {
    if (auto text = JSONValue::readText(element[asked])) {
      out.push_back({std::move(*text), JSONValue::readText(element[why]).value_or("")});
    }
  }
  return out;
}

}  // namespace

// The three texts are checked before anything is built, so a half-filled entry never leaves here.
// The other members have fallbacks or stay absent.
std::optional<SpaceSecurityEntry> SpaceSecurityEntry::read(JSONValueRef json) {
  auto id = JSONValue::readText(json["id"]);
  auto name = JSONValue::readText(json["name"]);
  auto plain = JSONValue::readText(json["plain"]);
  if (!id || !name || !plain) return std::nullopt;
  SpaceSecurityEntry entry;
  entry.id = std::move(*id);
  entry.name = std::move(*name);
  entry.kind = JSONValue::readText(json["kind"]).value_or(std::string(words::yours));
  entry.pitch = JSONValue::readText(json["pitch"]);
  entry.plain = std::move(*plain);
  entry.more = JSONValue::readText(json["more"]);
  entry.joins = JSONValue::readText(json["joins"]).value_or("");
  entry.reaches = JSONValue::readText(json["reaches"]).value_or("");
  entry.acts = JSONValue::readText(json["acts"]).value_or("");
  entry.setsBeyond = reading::flag(json["sets"]["beyond"]);
  const auto offers = reading::items(json["offers"]);
  // The match is exact and case-sensitive. An offer that is not a string gives an empty optional,
  // which compares unequal.
  entry.offersFullAccess = std::any_of(offers.begin(), offers.end(), [](const JSONValue& offer) {
    return offer.string() == std::optional<std::string_view>(words::fullAccess);
  });
  return entry;
}

std::vector<std::string> SpaceSecurityEntry::facts() const {
  std::vector<std::string> out;
  // The order of this list is the order of the result. With `joins` "A", `reaches` empty and
  // `acts` "B", the result is "A", "B", so a position in it does not tell which fact it is.
  for (const std::string* fact : {&joins, &reaches, &acts}) {
    if (!fact->empty()) out.push_back(*fact);
  }
  return out;
}

SpaceSecurityCatalog SpaceSecurityCatalog::read(JSONValueRef json) {
  // Only "entries" is required to be an array. An empty array passes and gives an empty catalog,
  // and "yours" or "kinds" may be missing without an error.
  if (!json["entries"].array()) throw VeltoError::unreadable(kCatalogTool);
  SpaceSecurityCatalog catalog;
  // Each list drops its own repeats, so the same id may stand once in `entries` and once in
  // `yours`; a lookup by id has to say which list it means.
  catalog.entries = entriesOf(json["entries"]);
  catalog.yours = entriesOf(json["yours"]);
  for (const JSONValue& element : reading::items(json["kinds"], listBound)) {
    auto id = JSONValue::readText(element["id"]);
    auto name = JSONValue::readText(element["name"]);
    if (id && name) catalog.kinds.push_back(Kind{std::move(*id), std::move(*name)});
  }
  // Holds because entriesOf has already dropped the repeats; it covers `entries` alone.
  VELTO_ENSURE(space_reading::idsAreDistinct(catalog.entries,
                                             [](const SpaceSecurityEntry& e) { return e.id; }),
               "each entry once");
  return catalog;
}

bool SpaceSecurityCatalog::knowsNewSpace() const {
  // False only for a catalog that has entries but no pitch among them. One pitch in three entries
  // is enough, and entries in `yours` do not count.
  return entries.empty() || std::any_of(entries.begin(), entries.end(),
                                        [](const SpaceSecurityEntry& e) { return e.pitch.has_value(); });
}

// The label identifies the line, so a change without one is left out of the preview; missing
// `words` only leave an empty text.
std::optional<SpaceSecurityChange> SpaceSecurityChange::read(JSONValueRef json) {
  auto label = JSONValue::readText(json["label"]);
  if (!label) return std::nullopt;
  return SpaceSecurityChange{std::move(*label), reading::flag(json["to"]),
                             reading::flag(json["opens"]),
                             JSONValue::readText(json["words"]).value_or("")};
}

SpaceSecurityDraft SpaceSecurityDraft::read(JSONValueRef json, std::string id) {
  SpaceSecurityDraft draft;
  draft.id = std::move(id);
  // A whole number or a decimal string: this draft's version may come either way.
  const auto version = JSONValue::readInt(json["version"]);
  // A version out of range is dropped, not clamped, and the draft is still read: 1000 is kept,
  // while 0 and 1001 leave `version` absent.
  if (version && *version >= 1 && *version <= maxVersion) draft.version = version;
  auto spaceID = JSONValue::readText(json["spaceId"]);
  if (spaceID && SpacesAPI::isID(*spaceID)) draft.spaceID = std::move(spaceID);
  draft.status = JSONValue::readText(json["status"]).value_or(std::string(words::draft));
  draft.title = JSONValue::readText(json["title"]).value_or(std::string(words::ownSettings));
  draft.summary = JSONValue::readText(json["summary"]).value_or("");

  std::int64_t position = 0;
  for (const JSONValue& element : reading::items(json["said"], listBound)) {
    // The words are read by length rather than with readText because they are kept as sent, spaces
    // included.
    auto words = element.object() ? reading::stringOfLength(element["words"], 1, reading::kAnyLength)
                                  : std::nullopt;
    if (words) {
      draft.said.push_back(Said{position, JSONValue::readText(element["by"]).value_or(std::string(words::person)),
                                JSONValue::readText(element["agent"]), std::move(*words)});
    }
    // Counts skipped elements too, so an id stays the place in "said". Of three elements whose
    // second has no words, the ids are 0 and 2; moving this into the branch above would make them
    // 0 and 1.
    ++position;
  }
  // Being an array decides, not having content: an empty "lines" gives no lines even when "words"
  // has some.
  draft.lines = reading::displayTexts(json["lines"].array() != nullptr ? json["lines"] : json["words"],
                                      listBound);
  draft.declined = declinedOf(json["declined"], "asked", "why");
  draft.question = JSONValue::readText(json["question"]["ask"]);
  for (auto& choice : reading::displayTexts(json["question"]["choices"], listBound)) {
    // A choice that is too long is dropped whole, not cut. The limit is the one startSecurityDraft
    // puts on a request, so a kept choice is not too long to be sent back as one.
    if (reading::hasCharacters(choice, 1, 4000)) draft.choices.push_back(std::move(choice));
  }
  return draft;
}

SpaceSecurityPreview SpaceSecurityPreview::read(JSONValueRef json) {
  SpaceSecurityPreview preview;
  preview.entryName = JSONValue::readText(json["entry"]["name"]);
  preview.plain = JSONValue::readText(json["entry"]["plain"]);
  preview.changes = reading::records(json["changes"], listBound, &SpaceSecurityChange::read);
  preview.needsYou = reading::flag(json["needsYou"]);
  preview.blocked = JSONValue::readText(json["blocked"]);
  preview.leftToAdmins = reading::flag(json["leftToAdmins"]);
  preview.panel = SpaceSecurityPanel::read(json["panel"]);
  const JSONValueRef draft = json["draft"];
  // A "draft" object without an id text does not end the search. For an empty "draft" beside
  // "draftId" of "d1", the draft gets the id "d1" and its title, lines and the rest are read from
  // the top level of the answer.
  if (auto id = draft.object() ? JSONValue::readText(draft["id"]) : std::nullopt) {
    preview.draft = SpaceSecurityDraft::read(draft, std::move(*id));
  } else if (auto answerID = JSONValue::readText(json["draftId"])) {
    preview.draft = SpaceSecurityDraft::read(json, std::move(*answerID));
  }
  preview.facts = SpaceSecurityFact::facts(json["facts"]);
  preview.noAccount = declinedOf(json["noAccount"], "label", "words");
  return preview;
}

// Elements without a label are skipped in both lists, since the line would not say what it is
// about. An answer with neither list reads as two empty ones.
SpaceSecurityApplied SpaceSecurityApplied::read(JSONValueRef json) {
  SpaceSecurityApplied applied;
  for (const JSONValue& element : reading::items(json["notApplied"], listBound)) {
    if (auto label = JSONValue::readText(element["label"])) {
      applied.notApplied.push_back(
          *label + ": " +
          JSONValue::readText(element["message"]).value_or(std::string(SpaceUnapplied::didNotHappen)));
    }
  }
  for (const JSONValue& element : reading::items(json["noAccount"], listBound)) {
    if (auto label = JSONValue::readText(element["label"])) {
      const auto words = JSONValue::readText(element["words"]);
      // With label "Mail" and words "Connect it first" the line is "Mail. Connect it first";
      // without words it is "Mail", with no full stop added.
      applied.noAccount.push_back(words ? *label + ". " + *words : std::move(*label));
    }
  }
  return applied;
}

// The verdict text is not compared with a set of known values, so a caller has to be ready for one
// it does not know.
SpaceSecurityVerdict SpaceSecurityVerdict::read(JSONValueRef json) {
  auto verdict = JSONValue::readText(json["verdict"]);
  auto words = JSONValue::readText(json["words"]);
  if (!verdict || !words) throw VeltoError::unreadable(kCheckTool);
  return SpaceSecurityVerdict{std::move(*verdict), std::move(*words),
                              JSONValue::readText(json["why"]).value_or("")};
}

}  // namespace velto
