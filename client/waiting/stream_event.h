// StreamEvent: one event of the person's activity stream (who was involved, what happened,
// with which outcome, and what may wait on the person), with the parties it names
// (StreamParty), a page of events with its cursors (StreamPage), one event with its context
// (StreamDetail) and the reader of the stream's times (StreamTimes). Decoded as a whole from
// the answers of velto_stream_list and velto_stream_show, under the exact member names.
//
// Not the calls (stream_api.h) nor the approvals an event may lead to (use_review.h).
#ifndef VELTO_CLIENT_WAITING_STREAM_EVENT_H_
#define VELTO_CLIENT_WAITING_STREAM_EVENT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/account/row_org.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/people/person_picture.h"

namespace velto {

// Reading the times the activity stream writes. Pure and thread-safe.
struct StreamTimes {
  StreamTimes() = delete;

  // The instant of an internet date-time ("2024-05-01T10:20:30.123Z", "...30+02:00"): date
  // with "-", "T", time with ":", then "Z" or an offset with a colon; with 1 to 9 fraction
  // digits or none. The text is neither trimmed nor bounded; anything else is none.
  [[nodiscard]] static std::optional<Date> date(std::string_view text);
};

// A party an event names: a person, an agent, a cap, a key or a space. A value; equality
// member by member.
struct StreamParty {
  std::string id;
  std::optional<std::string> name;
  std::optional<std::string> label;
  // The party's picture; none when the member is absent or PersonPicture::read refuses it.
  std::optional<PersonPicture> picture;

  friend bool operator==(const StreamParty&, const StreamParty&) = default;
};

// The decoded form of a party: "id" a required string, "name" and "label" optional strings,
// "picture" any JSON value read with PersonPicture::read, never failing.
template <>
struct StoredCoding<StreamParty> {
  static StreamParty decode(const JSONValue& value, StoredPath& path);
};

// One event of the stream; identified by `id`. A value; equality member by member.
struct StreamEvent {
  // The most handles read; later ones are never read.
  static constexpr std::size_t maxHandles = 1000;

  std::string id;
  // An ISO-8601 time, as sent.
  std::string at;
  std::optional<std::string> source;
  std::optional<StreamParty> person;
  std::optional<StreamParty> agent;
  std::optional<StreamParty> cap;
  std::optional<StreamParty> key;
  std::optional<StreamParty> space;
  // What happened, in the server's words.
  std::string what;
  // How it ended; "waiting" when something waits on the person.
  std::string outcome;
  std::optional<std::vector<std::string>> handles;
  // What waits, as the server describes it.
  std::optional<JSONValue> waiting;
  // What the event refers to, as the server describes it.
  std::optional<JSONValue> ref;
  std::optional<std::int64_t> turnsLeft;
  std::optional<StreamParty> forPerson;
  std::optional<RowOrgField> org;

  // Whether `outcome` is exactly "waiting".
  [[nodiscard]] bool isWaiting() const;
  // The use request the event points to: "waiting"."useRequestId" when it is a string, else
  // "ref"."useRequestId" when it is a string, else none. Neither trimmed nor bounded.
  [[nodiscard]] std::optional<std::string> useRequestID() const;
  // `at` read with StreamTimes::date; none when it does not read.
  [[nodiscard]] std::optional<Date> date() const;

  friend bool operator==(const StreamEvent&, const StreamEvent&) = default;
};

// The decoded form of an event: its members under exactly the names of its fields; "id",
// "at", "what" and "outcome" required; "handles" cut to maxHandles before it is read.
template <>
struct StoredCoding<StreamEvent> {
  static StreamEvent decode(const JSONValue& value, StoredPath& path);
};

// One page of events, with the server's opaque cursors: `cursor` to page back from (as
// `before`), `latest` to follow from (as `after`). A value; equality member by member.
struct StreamPage {
  // The most events read of one page; later ones are never read.
  static constexpr std::size_t maxEvents = 1000;

  // In the order the server sent them.
  std::vector<StreamEvent> events;
  std::optional<std::string> cursor;
  std::optional<std::string> latest;

  friend bool operator==(const StreamPage&, const StreamPage&) = default;
};

// The decoded form of a page: "events" required and cut to maxEvents before it is read;
// "cursor" and "latest" optional.
template <>
struct StoredCoding<StreamPage> {
  static StreamPage decode(const JSONValue& value, StoredPath& path);
};

// One event with its context, each part as the server sent it. A value; equality member by
// member.
struct StreamDetail {
  StreamEvent event;
  std::optional<JSONValue> cap;
  std::optional<JSONValue> agent;
  std::optional<JSONValue> conversation;
  std::optional<JSONValue> run;

  friend bool operator==(const StreamDetail&, const StreamDetail&) = default;
};

VELTO_STORED_FIELDS(StreamDetail, event, cap, agent, conversation, run)

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_STREAM_EVENT_H_
