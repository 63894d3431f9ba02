/*
 * Decodes the activity stream's answers and interprets the events in them. A page decodes its
 * events, and each event decodes the parties it names, with the path handed down along the way.
 * Times and the waiting and ref values are stored as sent; the event's methods read them only when
 * asked.
 */
#include "client/waiting/stream_event.h"

#include "client/core/answer_reader.h"
#include "client/core/answer_reading.h"
#include "client/core/date_time_text.h"

namespace velto {

namespace {

constexpr date_time_text::DateTimeForm kWithFraction{.minFractionDigits = 1,
                                                     .maxFractionDigits = 9};
constexpr date_time_text::DateTimeForm kWhole{};
constexpr std::string_view kUseRequest = "useRequestId";

}  // namespace

std::optional<Date> StreamTimes::date(std::string_view text) {
  // The first form demands a fraction digit, so "2024-05-01T10:20:30Z" fails it and is read by the
  // second, while "10:20:30.5Z" at the end succeeds at once.
  if (auto date = date_time_text::readDateTime(text, kWithFraction)) return date;
  return date_time_text::readDateTime(text, kWhole);
}

StreamParty StoredCoding<StreamParty>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader reader(value, path);
  StreamParty party;
  party.id = reader.required<std::string>("id");
  party.name = reader.optional<std::string>("name");
  party.label = reader.optional<std::string>("label");
  // Read from the raw value, not through the reader, so a picture that is refused costs the party
  // only its picture.
  party.picture = PersonPicture::read(value["picture"]);
  return party;
}

StreamEvent StoredCoding<StreamEvent>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  StreamEvent event;
  event.id = in.required<std::string>("id");
  // Kept as text, so a time that does not read leaves the event intact and only makes `date` give
  // none.
  event.at = in.required<std::string>("at");
  event.source = in.optional<std::string>("source");
  event.person = in.optional<StreamParty>("person");
  event.agent = in.optional<StreamParty>("agent");
  event.cap = in.optional<StreamParty>("cap");
  event.key = in.optional<StreamParty>("key");
  event.space = in.optional<StreamParty>("space");
  event.what = in.required<std::string>("what");
  event.outcome = in.required<std::string>("outcome");
  event.handles = in.optionalList<std::string>("handles", StreamEvent::maxHandles);
  event.waiting = in.optional<JSONValue>("waiting");
  event.ref = in.optional<JSONValue>("ref");
  event.turnsLeft = in.optional<std::int64_t>("turnsLeft");
  event.forPerson = in.optional<StreamParty>("forPerson");
  event.org = in.optional<RowOrgField>("org");
  return event;
}

StreamPage StoredCoding<StreamPage>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  StreamPage page;
  page.events = in.list<StreamEvent>("events", StreamPage::maxEvents);
  page.cursor = in.optional<std::string>("cursor");
  page.latest = in.optional<std::string>("latest");
  return page;
}

bool StreamEvent::isWaiting() const { return outcome == "waiting"; }

std::optional<std::string> StreamEvent::useRequestID() const {
  // The order sets the precedence. A `waiting` that is present but has no string id does not end
  // the search: with {"useRequestId": 7} there and "u1" in `ref`, the result is "u1".
  for (const auto* source : {&waiting, &ref}) {
    if (!*source) continue;
    if (auto id = reading::string((**source)[kUseRequest])) return id;
  }
  return std::nullopt;
}

std::optional<Date> StreamEvent::date() const { return StreamTimes::date(at); }

}  // namespace velto
