// CapChangeWaiting: a proposed new version of a cap that waits until the person applies or
// discards it, and the lenient reader of the list of them (the member "changes" of a cap as
// velto_cap_show shows it).
//
// Not the review of one proposed version.
#ifndef VELTO_CLIENT_CAPS_CAP_CHANGE_WAITING_H_
#define VELTO_CLIENT_CAPS_CAP_CHANGE_WAITING_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// One waiting version. A value; equality member by member; safe to share between threads.
struct CapChangeWaiting {
  // The most elements of "changes" read; later ones are never read.
  static constexpr std::int64_t maxRead = 200;
  // The title of a version that has none.
  static constexpr std::string_view untitled = "A change";

  // Never empty.
  std::string versionID;
  std::string title;
  std::optional<std::string> request;
  bool byAgent = false;

  // Stores the four values unchanged. Precondition "a change is a version" (`versionID` not
  // empty) is reported when broken; the record is made all the same.
  CapChangeWaiting(std::string versionID, std::string title, std::optional<std::string> request,
                   bool byAgent);

  // The identity of the version in a list.
  [[nodiscard]] const std::string& id() const& { return versionID; }
  const std::string& id() const&& = delete;  // would dangle

  // The waiting versions of a "changes" value: for each object element whose "versionId"
  // reads as display text and was not seen before (the first wins), a version with its
  // "title" (display text, else "A change"), "request" (display text) and "byAgent" (a JSON
  // boolean, else false). None or a value that is not an array gives the empty list.
  [[nodiscard]] static std::vector<CapChangeWaiting> list(JSONValueRef changes);

  friend bool operator==(const CapChangeWaiting&, const CapChangeWaiting&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAP_CHANGE_WAITING_H_
