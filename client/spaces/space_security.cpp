// The settings of a space: the ask input, rows, groups, panel, facts, match, unapplied change
// and state, and their readers.
#include "client/spaces/space_security.h"

#include <algorithm>
#include <array>
#include <map>
#include <type_traits>
#include <utility>
#include <variant>

#include "client/core/answer_reading.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

using space_reading::listBound;

// Turns the JSON answer about a space's settings into plain values, and one chosen change back
// into request input. SpaceSecurityState::read drives the reading: it insists on the "now" text
// and a groups array, then hands nested members to the group, panel, match, fact and
// unapplied-change readers. Groups must be read before facts, because facts the answer doesn't
// state are worked out from the rows that are on. In the other direction, a row builds a
// SpaceSecurityAsk with flip() or putBack(), and SecurityAskInput::make maps it onto the input
// members for its kind.
constexpr std::string_view kStateTool = "velto_space_security";

// The words the readers give where an answer gives none, and the labels and values of the
// facts; byte for byte as the host shows them.
namespace words {
constexpr std::string_view thisSpace = "this space";
constexpr std::string_view noTone = "none";
constexpr std::string_view joinsIn = "Joins in";
constexpr std::string_view reaches = "Reaches";
constexpr std::string_view acts = "Acts";
constexpr std::string_view comesIn = "Comes in";
constexpr std::string_view followsAlong = "Follows along";
constexpr std::string_view whenMentioned = "When mentioned";
constexpr std::string_view staysOut = "Stays out";
constexpr std::string_view workAndMemory = "Your work and memory";
// The space at the end here, and the full stop that opens asksForTheRest, belong to the texts:
// facts() joins them to other words without adding anything between.
constexpr std::string_view thisSpaceAnd = "This space, and ";
constexpr std::string_view thisSpaceOnly = "This space only";
constexpr std::string_view nothingOfYours = "Nothing of yours";
constexpr std::string_view cannotAct = "Can't act for anyone";
constexpr std::string_view asksFirst = "Asks you first";
constexpr std::string_view asksForTheRest = ". Asks you for anything else";
}  // namespace words

// The texts of a list member, in order.
std::vector<std::string> texts(JSONValueRef json) { return reading::displayTexts(json, listBound); }

bool isAsksEachTimeID(std::string_view id) {
  return std::find(SpaceSecurityRow::asksEachTimeIDs.begin(),
                   SpaceSecurityRow::asksEachTimeIDs.end(),
                   id) != SpaceSecurityRow::asksEachTimeIDs.end();
}

// The words a derived fact shows for each key that is on, in the order they are collected.
struct KeyWords {
  std::string_view key;
  std::string_view words;
};
constexpr std::array<KeyWords, 5> kReachWords{{{"calendar", "your calendar"},
                                               {"files", "your files"},
                                               {"notes", "your notes"},
                                               {"messages", "your messages"},
                                               {"mail", "your mail"}}};
constexpr std::array<KeyWords, 2> kActWords{{{"calendar_add", "adds to your calendar"},
                                             {"files_save", "saves files"}}};

std::string joined(const std::vector<std::string_view>& parts, std::string_view separator) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

// `text` with its first character upper-cased; the words it is used on are ASCII.
std::string capitalised(std::string text) {
  // ASCII capitals lie 32 below their small letters, so 'a' (97) becomes 'A' (65).
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

}  // namespace

SecurityAskInput SecurityAskInput::make(std::string spaceID, const SpaceSecurityAsk& ask) {
  SecurityAskInput input;
  input.spaceId = std::move(spaceID);
  std::visit(
      [&input](const auto& payload) {
        using Payload = std::decay_t<decltype(payload)>;
        // The branch is picked at compile time for each alternative of the variant. The final else
        // takes whatever is left, so a new alternative needs its own branch above it, or it would
        // be sent as dismissing the unapplied change.
        if constexpr (std::is_same_v<Payload, SpaceSecurityAsk::Entry>) {
          input.entry = payload.id;
        } else if constexpr (std::is_same_v<Payload, SpaceSecurityAsk::Set>) {
          input.set = std::map<std::string, bool>{{payload.rowID, payload.on}};
        } else if constexpr (std::is_same_v<Payload, SpaceSecurityAsk::Account>) {
          input.account = Account{payload.reach, payload.keyID, payload.on};
        } else if constexpr (std::is_same_v<Payload, SpaceSecurityAsk::Reset>) {
          input.reset = payload.rowID;
        } else if constexpr (std::is_same_v<Payload, SpaceSecurityAsk::Draft>) {
          input.draftId = payload.id;
          input.draftVersion = payload.version;
        } else {
          input.dismissUnapplied = true;
        }
      },
      ask.value);
  return input;
}

std::optional<SpaceSecurityRow> SpaceSecurityRow::read(JSONValueRef json) {
  auto id = JSONValue::readText(json["id"]);
  auto label = JSONValue::readText(json["label"]);
  if (!id || !label) return std::nullopt;
  SpaceSecurityRow row;
  row.id = std::move(*id);
  row.label = std::move(*label);
  // Stays none when the answer gives no boolean. Both on == true and on == false then fail, so an
  // unknown switch counts as off nowhere, and asksEachTime() is false for it.
  row.on = json["on"].boolValue();
  row.value = JSONValue::readText(json["value"]).value_or("");
  row.words = JSONValue::readText(json["words"]).value_or("");
  row.editable = reading::flag(json["editable"]);
  row.differs = reading::flag(json["differs"]);
  row.was = JSONValue::readText(json["was"]);
  row.reach = JSONValue::readText(json["account"]["reach"]);
  row.keyID = JSONValue::readText(json["account"]["keyId"]);
  row.flipOpens = json["flip"]["opens"].boolValue();
  row.flipTo = json["flip"]["to"].boolValue();
  row.flipWords = JSONValue::readText(json["flip"]["words"]);
  row.laterLabel = JSONValue::readText(json["later"]["label"]);
  row.laterWords = JSONValue::readText(json["later"]["words"]);
  row.backTo = json["back"]["to"].boolValue();
  row.backOpens = reading::flag(json["back"]["opens"]);
  return row;
}

SpaceSecurityAsk SpaceSecurityRow::flip(bool to) const {
  // The dereferences rely on isAccount() being true only when reach and keyID are both set;
  // putBack() relies on the same rule.
  if (isAccount()) return SpaceSecurityAsk::account(*reach, *keyID, to);
  return SpaceSecurityAsk::set(id, to);
}

SpaceSecurityAsk SpaceSecurityRow::putBack() const {
  if (!isAccount()) return SpaceSecurityAsk::reset(id);
  // Without a "back" value from the answer, the opposite of the present switch is asked for: on
  // gives false, off gives true, and an unknown switch gives true.
  return SpaceSecurityAsk::account(*reach, *keyID, backTo.value_or(on != true));
}

bool SpaceSecurityRow::asksEachTime() const {
  return isAsksEachTimeID(id) && on == false && !editable;
}

std::optional<SpaceSecurityGroup> SpaceSecurityGroup::read(JSONValueRef json) {
  auto id = JSONValue::readText(json["id"]);
  auto title = JSONValue::readText(json["title"]);
  if (!id || !title) return std::nullopt;
  auto rows = reading::records(json["rows"], listBound, &SpaceSecurityRow::read);
  space_reading::keepFirstOfEachID(rows, [](const SpaceSecurityRow& row) { return row.id; });
  // The mere presence of such a row, whatever its switch says, removes the row "acts" from the
  // same group. Rows of other groups are not looked at, so an "acts" row there stays.
  const bool asksEachTime = std::any_of(rows.begin(), rows.end(), [](const SpaceSecurityRow& row) {
    return isAsksEachTimeID(row.id);
  });
  if (asksEachTime) {
    std::erase_if(rows, [](const SpaceSecurityRow& row) { return row.id == "acts"; });
  }
  return SpaceSecurityGroup{std::move(*id), std::move(*title), JSONValue::readText(json["note"]),
                            std::move(rows)};
}

SpaceSecurityPanel SpaceSecurityPanel::read(JSONValueRef json) {
  return SpaceSecurityPanel{
      JSONValue::readText(json["title"]).value_or(std::string(defaultTitle)),
      texts(json["withoutAsking"]),
      texts(json["onceYouSayYes"]),
      texts(json["cant"]),
      texts(json["limits"]),
      texts(json["different"])};
}

SpaceSecurityFact SpaceSecurityFact::make(std::string label, std::string value) {
  VELTO_PRE(!label.empty() && !value.empty(), "a fact says what and how");
  return SpaceSecurityFact{std::move(label), std::move(value)};
}

std::vector<SpaceSecurityFact> SpaceSecurityFact::facts(JSONValueRef json) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 4> stated{
      {{words::joinsIn, "joins"},
       {words::reaches, "reaches"},
       {words::acts, "acts"},
       {words::comesIn, "comesIn"}}};
  std::vector<SpaceSecurityFact> out;
  // The empty list is a signal: SpaceSecurityState::read then derives the facts from the groups
  // instead.
  if (!json.object()) return out;
  for (const auto& [label, member] : stated) {
    if (auto value = JSONValue::readText(json[member])) {
      out.push_back(make(std::string(label), std::move(*value)));
    }
  }
  return out;
}

std::vector<SpaceSecurityFact> SpaceSecurityFact::facts(
    const std::vector<SpaceSecurityGroup>& groups) {
  const auto isOn = [&groups](std::string_view key) {
    for (const auto& group : groups) {
      for (const auto& row : group.rows) {
        // A row answers to its own id or to the reach of its account, so an account row with reach
        // "mail" that is on counts for "mail". One match in any group is enough, even if another
        // row for the same key is off.
        if (row.on == true && (row.id == key || (row.reach && *row.reach == key))) {
          return true;
        }
      }
    }
    return false;
  };
  const bool mention = isOn("mention");

  // "follow" wins over "mention" when both are on. The other two facts still test mention by
  // itself, so with only "follow" on the space reads "Follows along" but "Can't act for anyone".
  const std::string_view joins = isOn("follow") ? words::followsAlong
                                 : mention        ? words::whenMentioned
                                                  : words::staysOut;

  std::vector<std::string_view> reached;
  for (const auto& [key, reachWords] : kReachWords) {
    if (isOn(key)) reached.push_back(reachWords);
  }
  std::string reaches;
  // With "calendar" and "mail" on, the text is "This space, and your calendar, your mail"; with
  // "beyond" on as well, it is "Your work and memory, your calendar, your mail". The order comes
  // from kReachWords, not from the order of the rows.
  if (isOn("beyond")) {
    reached.insert(reached.begin(), words::workAndMemory);
    reaches = joined(reached, ", ");
  } else if (!reached.empty()) {
    reaches = std::string(words::thisSpaceAnd) + joined(reached, ", ");
  } else {
    reaches = mention ? words::thisSpaceOnly : words::nothingOfYours;
  }

  std::string acts;
  // Without mention the action rows are ignored, even when on. With mention and both actions on,
  // the text is "Adds to your calendar and saves files. Asks you for anything else"; with neither,
  // "Asks you first".
  if (!mention) {
    acts = words::cannotAct;
  } else {
    std::vector<std::string_view> done;
    for (const auto& [key, actWords] : kActWords) {
      if (isOn(key)) done.push_back(actWords);
    }
    acts = done.empty() ? std::string(words::asksFirst)
                        : capitalised(joined(done, " and ")) + std::string(words::asksForTheRest);
  }
  // Each branch above leaves a non-empty text, which keeps make()'s precondition. "Comes in" has
  // no derived form, so this list has three facts where a stated one can have four.
  return {make(std::string(words::joinsIn), std::string(joins)),
          make(std::string(words::reaches), std::move(reaches)),
          make(std::string(words::acts), std::move(acts))};
}

SpaceSecurityMatch SpaceSecurityMatch::read(JSONValueRef json) {
  SpaceSecurityMatch match;
  match.entryID = JSONValue::readText(json["entry"]["id"]);
  match.entryName = JSONValue::readText(json["entry"]["name"]);
  match.exact = reading::flag(json["exact"]);
  match.near = reading::flag(json["near"]);
  match.closestID = JSONValue::readText(json["closest"]["id"]);
  match.closestDifferences = reading::countOrDigits(json["closest"]["differences"]);
  return match;
}

std::optional<SpaceUnapplied> SpaceUnapplied::read(JSONValueRef json) {
  auto name = JSONValue::readText(json["name"]);
  if (!name) return std::nullopt;
  SpaceUnapplied unapplied;
  unapplied.name = std::move(*name);
  // An entry takes precedence when the answer holds both an entry and a draft id. With neither,
  // ask keeps its initial value and the name and items are still returned.
  if (auto entry = JSONValue::readText(json["ask"]["entry"])) {
    unapplied.ask = SpaceSecurityAsk::entry(std::move(*entry));
  } else if (auto draft = JSONValue::readText(json["ask"]["draftId"])) {
    unapplied.ask = SpaceSecurityAsk::draft(std::move(*draft));
  }
  // Counts the elements gone through, not the items kept, so it also advances past one without a
  // label. If the second of three has no label, the kept items carry positions 0 and 2.
  std::int64_t position = 0;
  for (const JSONValue& element : reading::items(json["items"], listBound)) {
    if (auto label = JSONValue::readText(element["label"])) {
      unapplied.items.push_back(
          Item{position, std::move(*label),
               JSONValue::readText(element["message"]).value_or(std::string(didNotHappen))});
    }
    ++position;
  }
  return unapplied;
}

SpaceSecurityState SpaceSecurityState::read(JSONValueRef json, const std::string& spaceID) {
  auto now = JSONValue::readText(json["now"]);
  // These are the only two members whose absence fails the whole read; the others fall back or
  // stay empty. An empty groups array is accepted, and with no stated facts it gives "Stays out",
  // "Nothing of yours" and "Can't act for anyone".
  if (!now || !json["groups"].array()) throw VeltoError::unreadable(kStateTool);

  SpaceSecurityState state;
  state.spaceID = JSONValue::readText(json["spaceId"]).value_or(spaceID);
  state.name = JSONValue::readText(json["name"]).value_or(std::string(words::thisSpace));
  state.now = std::move(*now);
  state.match = SpaceSecurityMatch::read(json["match"]);
  const JSONValueRef banner = json["banner"];
  state.tone = JSONValue::readText(banner["tone"]).value_or(std::string(words::noTone));
  state.status = JSONValue::readText(banner["status"]).value_or("");
  state.lead = JSONValue::readText(banner["lead"]).value_or("");
  state.plain = JSONValue::readText(banner["plain"]);
  state.admin = reading::flag(json["admin"]);
  state.beyondSwitchable = reading::flag(json["beyondSwitchable"], true);

  state.groups = reading::records(json["groups"], listBound, &SpaceSecurityGroup::read);
  // A later group with a repeated id is dropped along with its rows, so those rows no longer count
  // when facts are derived below.
  space_reading::keepFirstOfEachID(state.groups,
                                   [](const SpaceSecurityGroup& group) { return group.id; });
  state.panel = SpaceSecurityPanel::read(json["panel"]);
  for (const JSONValue& element : reading::items(json["givenToYou"], listBound)) {
    if (auto words = JSONValue::readText(element["words"])) state.given.push_back(std::move(*words));
  }
  state.always = texts(json["always"]);
  state.facts = SpaceSecurityFact::facts(json["facts"]);
  // Derived facts replace an empty list but never complete a partial one: an answer that states
  // only "joins" yields that single fact. This has to follow the reading of state.groups, or each
  // switch would count as off.
  if (state.facts.empty()) state.facts = SpaceSecurityFact::facts(state.groups);
  state.unapplied = SpaceUnapplied::read(json["unapplied"]);
  return state;
}

}  // namespace velto
