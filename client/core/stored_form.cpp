/*
 * Turns failures met while decoding a stored form into DecodingErrors that carry the path to the
 * bad value, and converts points in time to and from ISO-8601 text. The reader and the helper
 * functions all end in StoredPath::fail, which copies the steps pushed so far into coding keys. A
 * step must therefore still be on the path when the error is raised. The date functions keep no
 * state, and the reading one reports bad text by an empty result, leaving the error to its caller.
 */
#include "client/core/stored_form.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "client/core/json_writer.h"

namespace velto {

std::vector<CodingKey> StoredPath::keys() const {
  std::vector<CodingKey> out;
  // The spare slot is for the key that the second fail() appends.
  out.reserve(steps_.size() + 1);
  for (const Step& step : steps_) {
    // The key's text is copied here because a step only views it, while the error outlives the
    // decoding that pushed it.
    out.push_back(step.isIndex ? CodingKey{{}, step.index} : CodingKey{std::string(step.key), std::nullopt});
  }
  return out;
}

void StoredPath::fail(DecodingError::Kind kind, std::string description) const {
  throw DecodingError(kind, keys(), std::move(description));
}

void StoredPath::fail(DecodingError::Kind kind, std::string_view key,
                      std::string description) const {
  auto path = keys();
  path.push_back(CodingKey{std::string(key), std::nullopt});
  throw DecodingError(kind, std::move(path), std::move(description));
}

StoredKeyedReader::StoredKeyedReader(const JSONValue& value, StoredPath& path)
    : object_(&storedObject(value, path)), path_(path) {}

// Never returns null: a missing key throws, so callers may dereference the result. A member
// holding JSON null is still returned.
const JSONValue* StoredKeyedReader::found(std::string_view key) const {
  const JSONValue* member = object_->find(key);
  if (member == nullptr) stored_form_internal::missingKey(path_, key);
  return member;
}

const JSONValue& StoredKeyedReader::present(std::string_view key) const {
  const JSONValue* member = found(key);
  if (member->isNull()) {
    // Puts the key on the path before the throw, so the error names the null member and not the
    // object around it. The step is popped as the exception unwinds.
    const StoredPathStep step(path_, key);
    stored_form_internal::foundNull(path_);
  }
  return *member;
}

namespace stored_form_internal {

std::string_view kindPhrase(const JSONValue& value) {
  switch (value.kind()) {
    case JSONValue::Kind::boolean:
      return "a boolean";
    case JSONValue::Kind::number:
      return "a number";
    case JSONValue::Kind::string:
      return "a string";
    case JSONValue::Kind::array:
      return "an array";
    case JSONValue::Kind::object:
      return "an object";
    case JSONValue::Kind::null:
      return "null";
  }
  return "null";
}

void mismatch(const StoredPath& path, std::string_view expected, const JSONValue& found) {
  path.fail(DecodingError::Kind::typeMismatch, "Expected to decode " + std::string(expected) +
                                                   " but found " +
                                                   std::string(kindPhrase(found)) + " instead.");
}

// The path stays that of the enclosing object; the absent key appears in the description alone.
void missingKey(const StoredPath& path, std::string_view key) {
  path.fail(DecodingError::Kind::keyNotFound,
            "No value associated with key \"" + std::string(key) + "\".");
}

void foundNull(const StoredPath& path) {
  path.fail(DecodingError::Kind::valueNotFound, "Expected a value but found null instead.");
}

// Truncation leaves infinity equal to itself, so it counts as whole and range checks must exclude
// it; NaN compares unequal even to itself and gives false.
bool isWhole(double number) noexcept { return std::trunc(number) == number; }

void integerRange(const StoredPath& path, double number, std::string_view type) {
  std::string text;
  try {
    JSONWriter::appendNumber(text, number);
  } catch (const EncodingError&) {
    // The writer refuses numbers that JSON cannot express, so they are spelled out here. NaN is
    // tested first because it would fail the sign comparison and read as "inf".
    text = std::isnan(number) ? "nan" : (number < 0 ? "-inf" : "inf");
  }
  path.fail(DecodingError::Kind::dataCorrupted,
            "Parsed JSON number <" + text + "> does not fit in " + std::string(type) + ".");
}

}  // namespace stored_form_internal

// ---------------------------------------------------------------------------------------
// Points in time

std::string storedDateText(Date date) {
  using namespace std::chrono;
  const auto nanos = time_point_cast<nanoseconds>(date);
  // Rounds down, not toward zero, so times before 1970 keep a non-negative time of day: half a
  // second before the epoch falls on 1969-12-31 at 23:59:59.5.
  const auto day = floor<days>(nanos);
  const year_month_day ymd{day};
  const hh_mm_ss<nanoseconds> time{nanos - day};
  const auto fraction = time.subseconds().count();
  char buffer[48];
  int length = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02lld",
                             static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                             static_cast<unsigned>(ymd.day()),
                             static_cast<int>(time.hours().count()),
                             static_cast<int>(time.minutes().count()),
                             static_cast<long long>(time.seconds().count()));
  if (fraction != 0) {
    // Milliseconds, microseconds or nanoseconds: as many digits as the value needs.
    if (fraction % 1'000'000 == 0) {
      // Zero-padded to a fixed width, since the position of a digit sets its value: 5 ms must give
      // ".005", not ".5".
      length += std::snprintf(buffer + length, sizeof buffer - length, ".%03lld",
                              static_cast<long long>(fraction / 1'000'000));
    } else if (fraction % 1'000 == 0) {
      length += std::snprintf(buffer + length, sizeof buffer - length, ".%06lld",
                              static_cast<long long>(fraction / 1'000));
    } else {
      length += std::snprintf(buffer + length, sizeof buffer - length, ".%09lld",
                              static_cast<long long>(fraction));
    }
  }
  std::string out(buffer, static_cast<std::size_t>(length));
  out += 'Z';
  return out;
}

namespace {

// Reads exactly `count` decimal digits starting at `at`. Signs and spaces are refused, and `out`
// is written only on success.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

}  // namespace

std::optional<Date> storedDateFromText(std::string_view text) {
  using namespace std::chrono;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // The length test comes before the separators are indexed. Twenty characters is the shortest
  // form, 19 for date and time plus a zone of at least "Z".
  if (!digits(text, 0, 4, y) || text.size() < 20 || text[4] != '-' || !digits(text, 5, 2, mo) ||
      text[7] != '-' || !digits(text, 8, 2, d) || text[10] != 'T' || !digits(text, 11, 2, h) ||
      text[13] != ':' || !digits(text, 14, 2, mi) || text[16] != ':' ||
      !digits(text, 17, 2, s)) {
    return std::nullopt;
  }
  // A seconds value of 60 is refused, so a leap second does not read.
  if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)},
                           day{static_cast<unsigned>(d)}};
  // Refuses days the calendar lacks, such as 2023-02-29, which pass the digit checks.
  if (!ymd.ok()) return std::nullopt;

  std::size_t at = 19;
  long long nanos = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    int count = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Nine digits reach whole nanoseconds; a tenth is refused, not rounded away.
      if (++count > 9) return std::nullopt;
      nanos = nanos * 10 + (text[at] - '0');
      ++at;
    }
    if (count == 0) return std::nullopt;
    // Scales to nanoseconds: ".12" gives 12 after two digits, and seven more tens make
    // 120,000,000.
    for (int i = count; i < 9; ++i) nanos *= 10;
  }
  int offsetMinutes = 0;
  const std::string_view zone = text.substr(at);
  if (zone == "Z") {
    offsetMinutes = 0;
  } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
    int oh = 0, om = 0;
    if (!digits(zone, 1, 2, oh) || !digits(zone, 4, 2, om) || oh > 23 || om > 59) {
      return std::nullopt;
    }
    // The sign covers hours and minutes together: "-05:30" gives -330.
    offsetMinutes = (oh * 60 + om) * (zone[0] == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  // The result must fit the clock's nanosecond range (about the years 1678 to 2261).
  const auto local = sys_days(ymd).time_since_epoch();
  // Local time minus its offset is UTC: 10:00 at "+02:00" subtracts 120 minutes and gives 08:00.
  const long long secondsSinceEpoch = duration_cast<seconds>(local).count() + h * 3600LL +
                                      mi * 60LL + s - offsetMinutes * 60LL;
  // One second short of the 64-bit nanosecond maximum, 9,223,372,035, so that adding a fraction of
  // up to 999,999,999 ns cannot overflow.
  constexpr long long limit = std::numeric_limits<std::int64_t>::max() / 1'000'000'000 - 1;
  if (secondsSinceEpoch > limit || secondsSinceEpoch < -limit) return std::nullopt;
  return Date(duration_cast<Date::duration>(seconds(secondsSinceEpoch) + nanoseconds(nanos)));
}

}  // namespace velto
