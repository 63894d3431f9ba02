// The readers of the first-run session and its parts.
#include "client/home/first_session.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/web_link.h"
#include "client/home/home_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

// Turns the server's JSON for the first-run session into typed records, from the whole session
// down to single links and answer choices. FirstSession::read calls the readers of the parts, and
// these call the readers of their own parts. A reader gives none when a required member is
// missing, and its caller then decides what that costs: a list drops the element, an optional part
// stays empty, and a required link takes its block with it. The readers share no state.
constexpr std::string_view kAppScheme = "velto://";
constexpr std::size_t kLongestMark = 20'000;  // bytes

// The member `key` when it is a text, as sent.
std::optional<std::string> textOf(JSONValueRef json, std::string_view key) {
  return reading::string(json[key]);
}

// Reads every member of `keys` into `out` in order; false when one is not a text.
template <std::size_t N>
bool texts(JSONValueRef json, const std::array<std::string_view, N>& keys,
           const std::array<std::string*, N>& out) {
  for (std::size_t i = 0; i < N; ++i) {
    auto text = textOf(json, keys[i]);
    if (!text) return false;
    *out[i] = std::move(*text);
  }
  return true;
}

}  // namespace

// A link is read whole or not at all: a good "href" with a bad "app" gives none. Callers differ in
// what they do then: a colleague is kept without a link, while the unconfirmed, connect and next
// blocks are dropped.
std::optional<FirstSessionLink> FirstSessionLink::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  // The web link is one the host opens, so it must pass the link rule (https with a host).
  auto href = webLink(json["href"].string());
  auto app = textOf(json, "app");
  // The app link is opened by the host too: the app's own link, through the same rule.
  if (!href || !app || !app->starts_with(kAppScheme) || !webLink(*app, links::httpsOrApp)) {
    return std::nullopt;
  }
  return FirstSessionLink{std::move(*href), std::move(*app)};
}

// One missing text loses the whole welcome, but an empty text still counts as present.
std::optional<FirstSessionWelcome> FirstSessionWelcome::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  FirstSessionWelcome welcome;
  if (!texts<9>(json,
                {"title", "lead", "reads", "disclosure", "warning", "action", "skip", "privacy",
                 "terms"},
                {&welcome.title, &welcome.lead, &welcome.reads, &welcome.disclosure,
                 &welcome.warning, &welcome.action, &welcome.skip, &welcome.privacy,
                 &welcome.terms})) {
    return std::nullopt;
  }
  return welcome;
}

// The link is part of the id so that two colleagues with the same name but different links stay
// apart. Two of the same name without links share an id.
std::string FirstSessionTeam::Here::id() const { return link ? name + link->app : name; }

std::optional<FirstSessionTeam> FirstSessionTeam::read(JSONValueRef json) {
  if (json.object() == nullptr || json["here"].array() == nullptr) return std::nullopt;
  FirstSessionTeam team;
  // A colleague whose name does not read is dropped alone; the rest of the list stays. An empty
  // array still gives a team, with nobody in it.
  team.here = reading::records(
      json["here"], home_reading::kListBound, [](const JSONValue& item) -> std::optional<Here> {
        if (!reading::isFilledObject(item)) return std::nullopt;
        auto name = reading::string(item["name"]);
        if (!name) return std::nullopt;
        return Here{std::move(*name), FirstSessionLink::read(item["link"])};
      });
  const JSONValueRef unconfirmed = json["unconfirmed"];
  auto action = textOf(unconfirmed, "action");
  auto rest = textOf(unconfirmed, "rest");
  auto link = FirstSessionLink::read(unconfirmed["link"]);
  // The block stays unset unless all three parts read, and its absence does not affect the
  // colleagues already gathered.
  if (action && rest && link) {
    team.unconfirmed = Unconfirmed{std::move(*action), std::move(*rest), std::move(*link)};
  }
  return team;
}

std::optional<FirstSessionInvite> FirstSessionInvite::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  FirstSessionInvite invite;
  // "here" is a text in this object and goes to hereLabel, unlike the team's "here", which is an
  // array.
  if (!texts<6>(json, {"title", "lead", "placeholder", "action", "here", "onward"},
                {&invite.title, &invite.lead, &invite.placeholder, &invite.action,
                 &invite.hereLabel, &invite.onward})) {
    return std::nullopt;
  }
  // Read after the required texts because neither of these two can make the form fail.
  invite.leftWords = textOf(json, "leftWords");
  invite.closed = reading::flag(json["closed"]);
  return invite;
}

std::optional<FirstAnswerChoice> FirstAnswerChoice::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto id = reading::stringOfLength(json["id"], 1, reading::kAnyLength);
  auto label = reading::stringOfLength(json["label"], 1, reading::kAnyLength);
  auto says = textOf(json, "says");
  if (!id || !label || !says) return std::nullopt;
  // Filled by position, so the order must follow the struct's fields. The mark starts as none and
  // evenOdd as false; both are set below.
  FirstAnswerChoice choice{std::move(*id), std::move(*label), std::move(*says), std::nullopt,
                           false, textOf(json, "letter")};
  // size() counts bytes, matching the limit: a path of 20,000 bytes is kept and one of 20,001 is
  // left out, with the choice itself still returned.
  if (auto path = textOf(json["mark"], "path"); path && !path->empty() && path->size() <= kLongestMark) {
    choice.mark = std::move(*path);
  }
  // Read whether or not the path was kept, so evenOdd can be true on a choice that has no mark.
  choice.evenOdd = reading::flag(json["mark"]["evenOdd"]);
  return choice;
}

std::optional<FirstQuestion> FirstQuestion::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  FirstQuestion question;
  // "answers" must be an array but may be empty, or hold nothing readable; the question is then
  // returned without choices.
  if (json["answers"].array() == nullptr ||
      !texts<3>(json, {"id", "asked", "begins"}, {&question.id, &question.asked, &question.begins})) {
    return std::nullopt;
  }
  question.answers =
      reading::records(json["answers"], home_reading::kListBound, &FirstAnswerChoice::read);
  return question;
}

std::optional<FirstSessionCard::Connect> FirstSessionCard::Connect::read(JSONValueRef json) {
  auto line = textOf(json, "line");
  auto action = textOf(json, "action");
  auto link = FirstSessionLink::read(json["link"]);
  // All three parts are required, so a card gets either a complete connect block or none.
  if (!line || !action || !link) return std::nullopt;
  return Connect{std::move(*line), std::move(*action), std::move(*link)};
}

std::optional<FirstQuestion> FirstSessionCard::question() const {
  // Gives a copy of the match. If two questions share the id the earlier one wins, and if the
  // question for `step` was dropped while reading the result is none.
  for (const FirstQuestion& question : questions) {
    if (question.id == step) return question;
  }
  return std::nullopt;
}

std::optional<FirstSessionCard> FirstSessionCard::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  FirstSessionCard card;
  auto conversationID = reading::stringOfLength(json["conversationId"], 1, reading::kAnyLength);
  // These are the members a card cannot do without; the parts read further down can each be absent
  // and the card is still returned.
  if (!conversationID || json["questions"].array() == nullptr ||
      !texts<3>(json, {"title", "step", "other"}, {&card.title, &card.step, &card.other})) {
    return std::nullopt;
  }
  card.conversationID = std::move(*conversationID);
  card.questions =
      reading::records(json["questions"], home_reading::kListBound, &FirstQuestion::read);
  const JSONValueRef readingPart = json["reading"];
  // "line" alone decides whether this part exists; a missing "read" stays none and a missing
  // "counted" becomes false.
  if (auto line = textOf(readingPart, "line")) {
    card.reading = Reading{std::move(*line), textOf(readingPart, "read"),
                           reading::flag(readingPart["counted"])};
  }
  card.connect = Connect::read(json["connect"]);
  const JSONValueRef next = json["next"];
  auto words = textOf(next, "words");
  // Read from the `next` object itself, since its "href" and "app" sit beside "words" and not
  // under a "link" member.
  auto link = FirstSessionLink::read(next);
  if (words && link) card.next = Next{std::move(*words), std::move(*link)};
  return card;
}

std::optional<FirstSession> FirstSession::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  const JSONValueRef empty = json["empty"];
  auto title = textOf(empty, "title");
  auto text = textOf(empty, "text");
  // The empty-state texts are the one hard requirement: without them even a complete welcome and
  // card are given up.
  if (!title || !text) return std::nullopt;
  FirstSession session;
  session.emptyTitle = std::move(*title);
  session.emptyText = std::move(*text);
  // Each part is read on its own, so an unreadable team, for example, leaves the welcome, invite
  // and card untouched.
  session.welcome = FirstSessionWelcome::read(json["welcome"]);
  session.team = FirstSessionTeam::read(json["team"]);
  session.invite = FirstSessionInvite::read(json["invite"]);
  session.card = FirstSessionCard::read(json["card"]);
  return session;
}

}  // namespace velto
