#include "client/waiting/stream_event.h"

#include "client/core/date_time_text.h"

namespace velto {

namespace {

constexpr date_time_text::DateTimeForm kWithFraction{.minFractionDigits = 1,
                                                     .maxFractionDigits = 9};
constexpr date_time_text::DateTimeForm kWhole{};
constexpr std::string_view kUseRequest = "useRequestId";

}  // namespace

std::optional<Date> StreamTimes::date(std::string_view text) {
  if (auto date = date_time_text::readDateTime(text, kWithFraction)) return date;
  return date_time_text::readDateTime(text, kWhole);
}

StreamParty StoredCoding<StreamParty>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader reader(value, path);
  StreamParty party;
  party.id = reader.required<std::string>("id");
  party.name = reader.optional<std::string>("name");
  party.label = reader.optional<std::string>("label");
  party.picture = PersonPicture::read(value["picture"]);
  return party;
}

bool StreamEvent::isWaiting() const { return outcome == "waiting"; }

std::optional<std::string> StreamEvent::useRequestID() const {
  for (const auto* source : {&waiting, &ref}) {
    if (!*source) continue;
    if (const auto id = (**source)[kUseRequest].string()) return std::string(*id);
  }
  return std::nullopt;
}

std::optional<Date> StreamEvent::date() const { return StreamTimes::date(at); }

}  // namespace velto
