// Reading a page's message from the answer's text: the common members and shapes, by the
// rules the JSONValue readers of ThreadMessage apply to them.
#include "client/conversations/internal/message_text_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "client/conversations/internal/block_kinds.h"
#include "client/conversations/internal/json_lookup.h"
#include "client/conversations/message_facts.h"
#include "client/conversations/thread_image.h"
#include "client/core/answer_reading.h"
#include "client/core/internal/answer_walk.h"
#include "client/core/json_value.h"
#include "client/core/velto_time.h"

namespace velto::conversations_internal {

namespace {

using Kind = AnswerCursor::Kind;
using answer_walk::InPlaceValue;
using answer_walk::MemberOrder;

// The place of a key in a list, found while compiling. Reaching the throw is not allowed in a
// constant expression, so a key missing from the list stops the build.
constexpr std::size_t placeIn(std::span<const std::string_view> keys, std::string_view key) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return i;
  }
  throw "a listed key";
}

// The members of a message read here; any other listed member is rare, and a message that
// holds one is read from its JSONValue.
enum class Member : std::uint8_t {
  id, reactions, agent, blocks, text, at, seq, author, role, createdAt, messageSeq, rare
};

// Gives each key its Member, at the same place as in `keys`, so a place reported by the walk
// indexes both tables. The two spellings of the blocks key share one Member; a key not named here
// becomes rare, which sends its message to the JSONValue reader.
template <std::size_t N>
constexpr std::array<Member, N> membersOf(const std::array<std::string_view, N>& keys) {
  std::array<Member, N> members{};
  for (std::size_t i = 0; i < N; ++i) {
    const std::string_view key = keys[i];
    members[i] = key == "id"                                       ? Member::id
                 : key == "reactions"                              ? Member::reactions
                 : key == "agent"                                  ? Member::agent
                 : key == "content_blocks" || key == "contentBlocks" ? Member::blocks
                 : key == "text"                                   ? Member::text
                 : key == "at"                                     ? Member::at
                 : key == "seq"                                    ? Member::seq
                 : key == "author"                                 ? Member::author
                 : key == "role"                                   ? Member::role
                 : key == "createdAt"                              ? Member::createdAt
                 : key == "messageSeq"                             ? Member::messageSeq
                                                                   : Member::rare;
  }
  return members;
}

constexpr std::array kSharedMembers = membersOf(kSharedMessageKeys);
constexpr std::array kOwnMembers = membersOf(kOwnMessageKeys);
// Whether the members from place `first` on are the rare ones, and only they.
constexpr bool rareFrom(std::span<const Member> members, std::size_t first) {
  for (std::size_t i = 0; i < members.size(); ++i) {
    if ((i >= first) != (members[i] == Member::rare)) return false;
  }
  return true;
}
// Ties the key list to membersOf: a key added on the wrong side of kFirstRareSharedKey, or one
// that membersOf does not name, fails the build.
static_assert(rareFrom(kSharedMembers, placeIn(kSharedMessageKeys, kFirstRareSharedKey)));

constexpr KeyIndex kSharedIndex{kSharedMessageKeys};
constexpr KeyIndex kOwnIndex{kOwnMessageKeys};
constexpr const AnswerCursor::KeyPlaces& kSharedPlaces =
    kCursorKeys<kSharedMessageKeys, kSharedIndex>;
constexpr const AnswerCursor::KeyPlaces& kOwnPlaces = kCursorKeys<kOwnMessageKeys, kOwnIndex>;

// The places in these lists are the case numbers of the switches in readText, so a list and its
// switch have to change together.
constexpr std::array<std::string_view, 5> kSharedAuthorKeys{"coreUserId", "core_user_id",
                                                            "userId", "name", "guest"};
constexpr std::array<std::string_view, 3> kOwnAuthorKeys{"displayName", "display_name", "kind"};
constexpr std::array<std::string_view, 8> kRowKeys{"emoji",   "userId", "user_id",
                                                   "agentId", "agent_id", "name",
                                                   "agentName", "agent_name"};
constexpr std::array<std::string_view, 2> kBlockKeys{"type", "source"};
constexpr std::array<std::string_view, 4> kSourceKeys{"type", "data", "media_type", "mediaType"};

// The members of `object` under `keys`, each met once, looked for in the order `order`
// learnt; calls `take(place, value)` for each. False, with the rest of the object taken, for
// a key met twice.
template <std::size_t N, typename Take>
bool eachMember(InPlaceValue& object, const std::array<std::string_view, N>& keys,
                MemberOrder& order, Take&& take) {
  static_assert(N <= MemberOrder::kStart);
  std::uint64_t seen = 0;
  bool once = true;
  // A repeated value is skipped rather than just ignored, because the walk can go on only after
  // the value's text has been consumed. The first value has already gone to `take`, so a caller
  // must heed the false result.
  object.eachMember(keys, order, [&](std::size_t place, auto& value) {
    const std::uint64_t bit = std::uint64_t{1} << place;
    if ((seen & bit) != 0) {
      once = false;
      value.skip();
      return;
    }
    seen |= bit;
    take(place, value);
  });
  return once;
}

// Takes `value` unread, clearing `plain`: the message holds something read here only by its
// JSONValue reader.
void leave(InPlaceValue& value, bool& plain) {
  plain = false;
  value.skip();
}

// Whether `value` is of `kind`; a value of another kind is left (leave()).
bool holds(InPlaceValue& value, Kind kind, bool& plain) {
  if (value.kind() == kind) return true;
  leave(value, plain);
  return false;
}

// A string member's text; none, with the value left, for another kind.
MemberText stringOf(InPlaceValue& value, bool& plain) {
  return holds(value, Kind::string, plain) ? MemberText(value.string()) : MemberText();
}

// JSONValue::readInt of a number or a string; none, with the value left, for another kind.
std::optional<std::int64_t> intOf(InPlaceValue& value, bool& plain) {
  switch (value.kind()) {
    case Kind::number: return value.wholeNumber();
    case Kind::string: return JSONValue::readInt(value.string());
    default:
      leave(value, plain);
      return std::nullopt;
  }
}

// None stays none; a text that is there still has to pass JSONValue::readText.
std::optional<std::string> textOf(MemberText text) {
  return text ? JSONValue::readText(*text) : std::nullopt;
}

std::optional<Date> timeOf(MemberText text) {
  return text ? VeltoTime::date(*text) : std::nullopt;
}

// The deepest nesting the walk reads a value of in a page; JSONValue::parse, which allows
// a little more, decides about deeper text.
constexpr std::size_t kMostNesting = 1000;

// How deep `value` nests: 0 for a scalar, 1 for an array or object of scalars.
std::size_t nestingOf(const JSONValue& value) {
  // For [[1], 2] the inner array gives 1, the number 0, and the outer array 2. An empty array or
  // object gives 1.
  std::size_t deepest = 0;
  if (const auto* elements = value.array()) {  // walked whole: the depth of every element
    for (const JSONValue& element : *elements) deepest = std::max(deepest, nestingOf(element));
    return deepest + 1;
  }
  if (const JSONValue::Object* object = value.object()) {
    for (const JSONValue::Object::Member& member : *object) {
      deepest = std::max(deepest, nestingOf(member.value()));
    }
    return deepest + 1;
  }
  return 0;
}

}  // namespace

JSONValue valueOfText(std::string_view text, std::size_t depth) {
  JSONValue value = JSONValue::parse(text);
  // `depth` is how deep the text already sits in the page, so the sum is the nesting seen from the
  // page's start. A value nesting 3 deep at depth 997 makes 1000 and is kept; at depth 998 it
  // makes 1001 and Unsure is thrown.
  if (nestingOf(value) + depth > kMostNesting) throw AnswerCursor::Unsure{};
  return value;
}

// Tries the in-place walk first and falls back to a parsed JSONValue when the walk met something
// it does not decide. False means the message was refused; `out` may then already hold some
// reactions and must be dropped.
bool MessageTextReader::read(AnswerCursor& in, bool shared, ThreadMessage& out) {
  // Noted before the walk moves the cursor: the fallback parses the text from here to where the
  // walk ended. This is why the walk consumes every member, even after it knows that it cannot
  // finish the message.
  const char* const start = in.valueStart();
  InPlaceValue message(in);
  const Outcome outcome = readText(message, shared, out);
  if (outcome != Outcome::needsValue) return outcome == Outcome::read;
  const JSONValue value = valueOfText(in.textFrom(start), in.depth());
  return shared ? ThreadMessage::readSharedInto(value, out) : ThreadMessage::readOwnInto(value, out);
}

// Works in two stages. The walk only gathers members into locals, rows_ and images_, in whatever
// order they come; the rules are then applied in a fixed order and fill `out`. needsValue is
// returned only between the stages, while `out` is still untouched, so the fallback starts from
// the same `out`.
MessageTextReader::Outcome MessageTextReader::readText(InPlaceValue& message, bool shared,
                                                       ThreadMessage& out) {
  // Cleared by anything the walk cannot decide and never set again. It does not stop the walk,
  // which still has to reach the end of the message.
  bool plain = true;
  MemberText id, role, text, at, createdAt, agent;
  std::optional<std::int64_t> seq, messageSeq;
  MemberText coreUserID, coreUserIDSnake, userID, name, displayName, displayNameSnake;
  std::optional<bool> guest;
  bool reactionsListed = false;
  bool blocksSeen = false;
  BlockKinds kinds;
  // These lists belong to the reader and outlive a call, so what an earlier message left in them
  // has to go first.
  rows_.clear();
  images_.clear();

  const auto readAuthor = [&](InPlaceValue& author) {
    if (!holds(author, Kind::object, plain)) return;
    if (shared) {
      plain &= eachMember(
          author, kSharedAuthorKeys, authorOrder_, [&](std::size_t place, auto& value) {
            switch (place) {
              case 0: coreUserID = stringOf(value, plain); break;
              case 1: coreUserIDSnake = stringOf(value, plain); break;
              case 2: userID = stringOf(value, plain); break;
              case 3: name = stringOf(value, plain); break;
              default:
                if (holds(value, Kind::boolean, plain)) guest = value.boolean();
            }
          });
    } else {
      plain &= eachMember(
          author, kOwnAuthorKeys, authorOrder_, [&](std::size_t place, auto& value) {
            switch (place) {
              case 0: displayName = stringOf(value, plain); break;
              case 1: displayNameSnake = stringOf(value, plain); break;
              default:  // a kind of author is read by the whole reader
                leave(value, plain);
            }
          });
    }
  };

  // A row that is no object, or one past maximumReactions, is not judged here: it clears `plain`,
  // and the JSONValue reader decides about the whole message.
  const auto readRow = [&](InPlaceValue& element) {
    if (element.kind() != Kind::object ||
        rows_.size() >= ThreadMessageReaction::maximumReactions) {
      leave(element, plain);
      return;
    }
    ReactionRowMembers& row = rows_.emplace_back();
    // Of two spellings of one member, the camelCase one wins wherever it stands.
    bool camelAgent = false;
    plain &= eachMember(element, kRowKeys, rowOrder_, [&](std::size_t place, auto& value) {
      switch (place) {
        case 0: row.emoji = stringOf(value, plain); break;
        case 1: row.user = stringOf(value, plain); break;
        case 2: {
          // "user_id" fills the user only if none is there yet, while "userId" above assigns
          // regardless, so the result is the same in either order.
          const auto user = stringOf(value, plain);
          if (!row.user) row.user = user;
          break;
        }
        case 3:
        case 4:
          // Once "agentId" was met, "agent_id" is skipped whatever its kind. In the other order
          // "agentId" overwrites all three agent fields: {"agent_id": "a", "agentId": null} ends
          // as present, null and without text.
          if (place == 4 && camelAgent) {
            value.skip();
            break;
          }
          camelAgent = place == 3;
          row.agentPresent = true;
          // Null is recorded apart from a missing member: agentPresent with agentNull says that
          // the row named no agent explicitly, while neither is set when the row has no agent key.
          row.agentNull = value.takeNull();
          row.agent = row.agentNull ? MemberText() : stringOf(value, plain);
          break;
        case 5: row.name = stringOf(value, plain); break;
        case 6: row.agentName = stringOf(value, plain); break;
        default: {
          const auto snake = stringOf(value, plain);
          if (!row.agentName) row.agentName = snake;
        }
      }
    });
  };

  const auto readReactions = [&](InPlaceValue& list) {
    if (!holds(list, Kind::array, plain)) return;
    // Set for an empty list too; it tells a list that was sent from a message without one.
    reactionsListed = true;
    list.eachElement(readRow);
  };

  std::size_t blockCount = 0;
  const auto readBlock = [&](InPlaceValue& element) {
    // Counts each element, objects or not, so a list longer than kListBound goes to the JSONValue
    // reader even if the extra elements hold nothing of use.
    if (++blockCount > static_cast<std::size_t>(reading::kListBound)) plain = false;
    if (element.kind() != Kind::object) {
      element.skip();
      return;
    }
    MemberText type, sourceType;
    ImageSource source;
    bool typed = true;
    plain &= eachMember(element, kBlockKeys, blockOrder_, [&](std::size_t place, auto& value) {
      if (place == 0) {
        type = stringOf(value, typed);
        return;
      }
      if (!holds(value, Kind::object, plain)) return;
      plain &= eachMember(value, kSourceKeys, sourceOrder_, [&](std::size_t member, auto& part) {
        switch (member) {
          case 0: sourceType = stringOf(part, plain); break;
          case 1: source.data = stringOf(part, plain); break;
          case 2: source.mediaType = stringOf(part, plain); break;
          default: source.camelType = stringOf(part, plain);
        }
      });
    });
    plain &= typed;
    if (!type) return;
    // Done after the whole block was walked, since "source" may stand before or after "type". A
    // block without a type was left out just above and adds neither a kind nor an image.
    kinds.see(*type, [&sourceType] { return sourceType; });
    // Images are gathered for own messages only; the shared branch below fills neither photos nor
    // images.
    if (!shared && *type == "image") images_.push_back(source);
  };

  const auto readBlocks = [&](InPlaceValue& list) {
    // The two spellings of the blocks key have different places, so the `seen` bits would let both
    // through. This flag catches the second list and leaves the choice between them to the
    // JSONValue reader.
    if (blocksSeen) {
      leave(list, plain);
      return;
    }
    if (!holds(list, Kind::array, plain)) return;
    blocksSeen = true;
    list.eachElement(readBlock);
  };

  static_assert(kSharedMessageKeys.size() <= MemberOrder::kStart &&
                kOwnMessageKeys.size() <= MemberOrder::kStart);
  const std::span<const Member> members =
      shared ? std::span<const Member>(kSharedMembers) : std::span<const Member>(kOwnMembers);
  const AnswerCursor::KeyPlaces& places = shared ? kSharedPlaces : kOwnPlaces;
  std::uint64_t seen = 0;
  message.eachMember(places, messageOrder_, [&](std::size_t place, auto& value) {
    const std::uint64_t bit = std::uint64_t{1} << place;
    const Member member = members[place];
    // A repeated key is left, not overwritten, because which of the two counts is for the
    // JSONValue reader to say. A rare member goes the same way, so the rare case of the switch is
    // not reached.
    if ((seen & bit) != 0 || member == Member::rare) {
      leave(value, plain);
      return;
    }
    seen |= bit;
    switch (member) {
      case Member::id: id = stringOf(value, plain); break;
      case Member::reactions: readReactions(value); break;
      case Member::blocks: readBlocks(value); break;
      case Member::text: text = stringOf(value, plain); break;
      case Member::at: at = stringOf(value, plain); break;
      case Member::seq: seq = intOf(value, plain); break;
      case Member::author: readAuthor(value); break;
      case Member::agent:
        // A null agent counts as no agent and keeps the message plain; any other value that is not
        // a string clears `plain`.
        if (!value.takeNull()) agent = stringOf(value, plain);
        break;
      case Member::role: role = stringOf(value, plain); break;
      case Member::createdAt: createdAt = stringOf(value, plain); break;
      case Member::messageSeq: messageSeq = intOf(value, plain); break;
      case Member::rare: break;
    }
  });
  // An own message without a text member takes its text from its content or blocks.
  if (!shared && !text) plain = false;
  // The last point where the message can be handed over: below, `out` is written to, and the
  // outcome is either read or refused.
  if (!plain || kinds.beyondImages()) return Outcome::needsValue;

  // From here on, the rules of the readers, in their order.
  auto messageID = textOf(id);
  bool fromUser = false;
  if (!shared) {
    if (!messageID) return Outcome::refused;
    // An own message needs one of exactly these two roles, in lower case. A shared message's role
    // is not looked at.
    if (!role || (*role != "user" && *role != "assistant")) return Outcome::refused;
    fromUser = *role == "user";
  }
  // Read where the message keeps them, rather than into a list moved there: a refused
  // message is dropped whole.
  std::vector<ThreadMessageReaction>& reactions = out.reactions;
  // One row that does not read refuses the whole message rather than just dropping that row, and
  // so do two rows of the same actor.
  if (reactionsListed) {
    reactions.reserve(rows_.size());
    for (const ReactionRowMembers& row : rows_) {
      if (!readReactionRow(row, reactions.emplace_back())) return Outcome::refused;
    }
    if (!ThreadMessageReaction::distinctActors(reactions)) return Outcome::refused;
  }
  if (!messageID) return Outcome::refused;

  out.id = std::move(*messageID);
  if (shared) {
    out.role = ThreadMessage::Role::shared;
    if (text) out.text = std::string(*text);
    out.at = timeOf(at);
    out.seq = seq;
    // The first of "coreUserId", "core_user_id" and "userId" that gives a usable text wins, so a
    // present but unusable one does not block the next.
    out.authorID = textOf(coreUserID);
    if (!out.authorID) out.authorID = textOf(coreUserIDSnake);
    if (!out.authorID) out.authorID = textOf(userID);
    out.authorName = textOf(name);
    out.authorGuest = guest.value_or(false);
    if (agent) out.agent = std::string(*agent);
    out.settle({.reactionsListed = true});
    return Outcome::read;
  }

  auto authorName = textOf(displayName);
  if (!authorName) authorName = textOf(displayNameSnake);
  // Checked after the spelling was chosen: a displayName of "You" leaves no name, even if
  // display_name holds another one.
  if (authorName && *authorName == youWords) authorName.reset();
  out.role = fromUser ? ThreadMessage::Role::person : ThreadMessage::Role::assistant;
  // The text is present here, because an own message without one cleared `plain` and returned
  // needsValue.
  out.text = std::string(*text);
  out.at = timeOf(createdAt);
  // "at" stands in when "createdAt" is missing or does not read as a date. The sequence works
  // alike: messageSeq 12 with seq 4 gives 12, and seq is used only without a messageSeq.
  if (!out.at) out.at = timeOf(at);
  out.seq = messageSeq;
  if (!out.seq) out.seq = seq;
  out.agent = std::move(authorName);
  if (out.agent && *out.agent == "Velto") out.agent.reset();
  // photos is the number of images counted in the blocks, while images gets only those whose
  // source yields a media type. Three counted images with one unusable source give photos 3 and
  // two entries, so the two numbers need not agree.
  if (kinds.images > 0) {
    out.photos = static_cast<std::int64_t>(kinds.images);
    for (const ImageSource& source : images_) {
      const auto type = photoMediaType(source.data, source.mediaType, source.camelType);
      if (!type) continue;
      // Made where the message keeps it, rather than made and moved there.
      ThreadImage& image = out.images.emplace_back();
      image.mediaType = *type;
      image.data = *source.data;
    }
  }
  out.settle({.reactionsListed = true});
  return Outcome::read;
}

}  // namespace velto::conversations_internal
