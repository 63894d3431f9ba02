/*
 * Formats dates for people through ICU's C interface and reports the process's locale and time
 * zone. ICU works in UTF-16, so the texts cross through toUTF16 on the way in and toUTF8 on the
 * way out. A format call runs in stages, from skeleton to locale pattern, then to a formatter
 * bound to the zone, then to text. The stages share one status variable, and a failure at any of
 * them ends the call with an empty string.
 */
#include "client/core/localized_date.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velto {
namespace {

// Lets unique_ptr close the ICU handle on every return path of format, the early ones included.
struct PatternGeneratorClose {
  void operator()(UDateTimePatternGenerator* generator) const noexcept { udatpg_close(generator); }
};
struct DateFormatClose {
  void operator()(UDateFormat* format) const noexcept { udat_close(format); }
};

std::u16string toUTF16(std::string_view text) {
  // UTF-16 never needs more units than UTF-8 has bytes (a four-byte character becomes two units),
  // so one extra unit for the terminator is enough room.
  std::u16string out(text.size() + 1, u'\0');
  std::int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<std::int32_t>(out.size()),
                       &length, text.data(), static_cast<std::int32_t>(text.size()), 0xFFFD,
                       nullptr, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string toUTF8(const UChar* units, std::int32_t count) {
  // One unit takes at most three bytes; a surrogate pair takes four for its two units, so count *
  // 3 covers any mix.
  std::string out(static_cast<std::size_t>(count) * 3 + 1, '\0');
  std::int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<std::int32_t>(out.size()), &length, units, count,
                     0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace

std::string LocalizedDate::currentLocale() {
  const char* locale = uloc_getDefault();
  return locale != nullptr ? std::string(locale) : std::string("en_US_POSIX");
}

bool LocalizedDate::isKnownTimeZone(std::string_view timeZone) {
  // At most 200 bytes become at most 200 units, well inside the 32-bit lengths ICU takes.
  if (timeZone.empty() || timeZone.size() > 200) return false;
  const std::u16string id = toUTF16(timeZone);
  std::u16string canonical(256, u'\0');
  UBool isSystemID = false;
  UErrorCode status = U_ZERO_ERROR;
  ucal_getCanonicalTimeZoneID(reinterpret_cast<const UChar*>(id.data()), static_cast<std::int32_t>(id.size()),
                              reinterpret_cast<UChar*>(canonical.data()),
                              static_cast<std::int32_t>(canonical.size()), &isSystemID, &status);
  // Success alone is not enough: ICU also normalizes custom offsets such as "GMT+05:00" without an
  // error, and only the flag tells them from database zones.
  return U_SUCCESS(status) && isSystemID;
}

std::string LocalizedDate::currentTimeZone() {
  UChar zone[128];
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t length = ucal_getDefaultTimeZone(zone, 128, &status);
  // A length of exactly 128 is accepted although no terminator fits, because toUTF8 goes by the
  // count.
  if (U_FAILURE(status) || length <= 0 || length > 128) return "Etc/Unknown";
  return toUTF8(zone, length);
}

std::string LocalizedDate::format(Date date, std::string_view skeleton, std::string_view locale,
                                  std::string_view timeZone) {
  // ICU wants a terminated C string, which a string_view does not promise.
  const std::string localeID(locale);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UDateTimePatternGenerator, PatternGeneratorClose> generator(
      udatpg_open(localeID.c_str(), &status));
  if (U_FAILURE(status) || !generator) return {};

  const std::u16string skeletonUnits = toUTF16(skeleton);
  std::vector<UChar> pattern(64);
  std::int32_t patternLength = udatpg_getBestPattern(
      generator.get(), reinterpret_cast<const UChar*>(skeletonUnits.data()),
      static_cast<std::int32_t>(skeletonUnits.size()), pattern.data(),
      static_cast<std::int32_t>(pattern.size()), &status);
  // On overflow ICU returns the length it needs, so a second call with that size fits. The status
  // must be cleared first, since ICU functions do nothing when handed a failed one.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    pattern.resize(static_cast<std::size_t>(patternLength) + 1);
    status = U_ZERO_ERROR;
    patternLength = udatpg_getBestPattern(
        generator.get(), reinterpret_cast<const UChar*>(skeletonUnits.data()),
        static_cast<std::int32_t>(skeletonUnits.size()), pattern.data(),
        static_cast<std::int32_t>(pattern.size()), &status);
  }
  if (U_FAILURE(status)) return {};

  const std::u16string zone = toUTF16(timeZone);
  // UDAT_PATTERN in both style positions makes ICU use the pattern passed here instead of a
  // predefined style.
  std::unique_ptr<UDateFormat, DateFormatClose> formatter(
      udat_open(UDAT_PATTERN, UDAT_PATTERN, localeID.c_str(),
                reinterpret_cast<const UChar*>(zone.data()), static_cast<std::int32_t>(zone.size()),
                pattern.data(), patternLength, &status));
  if (U_FAILURE(status) || !formatter) return {};

  // UDate is a count of milliseconds from the epoch; anything finer is dropped toward zero.
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  std::vector<UChar> out(64);
  std::int32_t length = udat_format(formatter.get(), static_cast<UDate>(milliseconds), out.data(),
                                    static_cast<std::int32_t>(out.size()), nullptr, &status);
  // Same retry as for the pattern: long month or weekday names can exceed 64 units.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(static_cast<std::size_t>(length) + 1);
    status = U_ZERO_ERROR;
    length = udat_format(formatter.get(), static_cast<UDate>(milliseconds), out.data(),
                         static_cast<std::int32_t>(out.size()), nullptr, &status);
  }
  if (U_FAILURE(status)) return {};
  return toUTF8(out.data(), length);
}

}  // namespace velto
