// TakeawayChoice: how the person reviews a line Velto wrote (withdraw it, or correct its
// words), the rule for words acceptable as a line, and TakeawayReviewed, Core's receipt of a
// review (velto_takeaway_review). The about-you card's review uses the same rule and receipt.
//
// Not the lines themselves (takeaways_page.h).
#ifndef VELTO_CLIENT_PROJECTS_TAKEAWAY_CHOICE_H_
#define VELTO_CLIENT_PROJECTS_TAKEAWAY_CHOICE_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// A review of a line; the raw value is the action sent.
enum class TakeawayChoice { withdraw, correct };

template <>
struct RawValues<TakeawayChoice> {
  static constexpr std::array values{
      RawCase{TakeawayChoice::withdraw, "withdraw"},
      RawCase{TakeawayChoice::correct, "correct"},
  };
};

// The static members of TakeawayChoice (an enumeration holds none in C++): the rule of a
// line's words.
struct TakeawayLineRule {
  // The most Unicode scalars a line may have.
  static constexpr std::size_t longest = 2000;
  // Whether `text` is not blank once trimmed, has at most 2,000 Unicode scalars untrimmed, and
  // holds no scalar below U+0020 nor U+007F anywhere (tabs and line breaks fail, also at
  // either end).
  [[nodiscard]] static bool isLine(std::string_view text);
};

// The receipt of a review. A value compared field by field.
struct TakeawayReviewed {
  // "applied"."status" as sent (any string).
  std::optional<std::string> status;
  // "applied"."refused" as sent (any string).
  std::optional<std::string> refused;
  // Core had already recorded a review under this idempotency key.
  bool duplicate = false;
  friend bool operator==(const TakeawayReviewed&, const TakeawayReviewed&) = default;
};

// Reads a receipt; fails only for an answer that is not an object. Never encoded.
template <>
struct StoredCoding<TakeawayReviewed> {
  static TakeawayReviewed decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_PROJECTS_TAKEAWAY_CHOICE_H_
