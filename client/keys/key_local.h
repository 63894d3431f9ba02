// KeyLocal: the report of a computer's folder key (the state of reading on that computer and
// its folders), with KeyFolder and KeyChanger, the person or agent that changed something.
// All three are read leniently from JSON on demand.
//
// Not the key record that carries the report (key_record.h). Readers never throw: a value
// without the required shape gives none, long texts are cut and extra folders ignored.
#ifndef VELTO_CLIENT_KEYS_KEY_LOCAL_H_
#define VELTO_CLIENT_KEYS_KEY_LOCAL_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// Who did something to a local key or a folder: a person or an agent, by name. A value.
struct KeyChanger {
  // True for an agent, false for a person.
  bool agent = false;
  // 1 to 200 characters, trimmed.
  std::string name;

  // The changer of a JSON object whose "name" is a string not empty once trimmed of white
  // space and newlines; the name kept is the trimmed text cut to 200 characters; `agent` is
  // whether "kind" is the string "agent". None otherwise.
  [[nodiscard]] static std::optional<KeyChanger> read(JSONValueRef json);

  friend bool operator==(const KeyChanger&, const KeyChanger&) = default;
};

// One folder of a computer's folder key; identified by `path`. A value; times compare as
// instants.
struct KeyFolder {
  // 1 to 1,040 characters.
  std::string path;
  std::optional<std::string> foundBy;
  // Never negative.
  std::optional<std::int64_t> sessions;
  std::optional<Date> lastReadAt;
  std::optional<std::string> state;
  bool excluded = false;
  std::optional<KeyChanger> excludedBy;
  std::optional<Date> excludedAt;
  std::optional<KeyChanger> addedBy;
  std::optional<Date> addedAt;

  // Whether the folder is read: the negation of `excluded`.
  [[nodiscard]] bool included() const { return !excluded; }

  // The folder of a JSON object whose "path" is a non-empty string of at most 1,040
  // characters; none otherwise. "foundBy" and "state" are kept when strings; "sessions" a
  // whole number, negatives as 0; "lastReadAt" a time (VeltoTime::date). The folder is
  // excluded exactly when "excluded" is an object (a boolean true does not exclude), whose
  // "by" and "at" give who and when; an "added" object gives `addedBy` and `addedAt`.
  [[nodiscard]] static std::optional<KeyFolder> read(JSONValueRef json);

  friend bool operator==(const KeyFolder&, const KeyFolder&) = default;
};

// The report of a computer's folder key. A value; equality field by field.
struct KeyLocal {
  // The state of reading on the computer.
  enum class Health { reading, off, runningNotRead, disabled, unreported };

  // The largest number of folders a report holds.
  static constexpr std::int64_t maximumFolders = 500;

  std::optional<std::string> source;
  // The computer's name as shown, at most 80 characters.
  std::optional<std::string> device;
  // The computer's id, a lower-cased UUID.
  std::optional<std::string> deviceID;
  Health health = Health::unreported;
  std::optional<Date> at;
  std::optional<Date> lastReadAt;
  std::optional<KeyChanger> by;
  // At most 2,000 characters, as sent.
  std::optional<std::string> detail;
  // At most 500, each path once.
  std::vector<KeyFolder> folders;
  bool honours = false;
  bool mine = false;

  // The report of a JSON object whose "health" is a string naming a Health; none
  // otherwise. "device": a non-empty string's first 80 characters; "deviceId": a UUID,
  // lower-cased; "at", "lastReadAt": times; "by": a KeyChanger; "detail": a string not
  // blank once trimmed, its first 2,000 characters as sent; "folders": of the first 500
  // elements those that read, the first of each path; "honours", "mine": true only for
  // the boolean true. Postcondition "each folder once" (holds by construction; reported
  // only).
  [[nodiscard]] static std::optional<KeyLocal> read(JSONValueRef json);

  friend bool operator==(const KeyLocal&, const KeyLocal&) = default;
};

template <>
struct RawValues<KeyLocal::Health> {
  using T = KeyLocal::Health;
  static constexpr std::array values{
      RawCase{T::reading, "reading"}, RawCase{T::off, "off"},
      RawCase{T::runningNotRead, "running_not_read"}, RawCase{T::disabled, "disabled"},
      RawCase{T::unreported, "unreported"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_KEY_LOCAL_H_
