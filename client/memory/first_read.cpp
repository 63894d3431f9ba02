/*
 * Reads the first-read answer with two degrees of strictness. The keyed reader handles the outer
 * lists, the evidence and a channel's name, while loose lookups leave an unfit detail, such as a
 * reachable that is no boolean, empty. KeyAdd::read lies between the two: a text outside its
 * bounds drops the whole key-add, yet the Missing entry around it is kept.
 */
#include "client/memory/first_read.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/memory/internal/memory_reading.h"

namespace velto {

namespace {

using memory_internal::listBound;

// Whether `text` has 1 to 40 characters, as a key-add's texts must.
bool fitsKeyAdd(std::string_view text) {
  return reading::hasCharacters(text, 1, FirstRead::KeyAdd::longest);
}

// The list under `key`, empty when it is absent or null.
template <typename T>
std::vector<T> listOrEmpty(const StoredKeyedReader& keys, std::string_view key) {
  auto list = keys.optionalList<T>(key, listBound);
  return list ? std::move(*list) : std::vector<T>{};
}

}  // namespace

std::optional<FirstRead::KeyAdd> FirstRead::KeyAdd::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  const auto service = json["service"].string();
  if (!service || !fitsKeyAdd(*service)) return std::nullopt;
  KeyAdd add;
  add.service = std::string(*service);
  add.keyId = reading::string(json["keyId"]);
  // A keyId that is absent or no string is simply left out, but a string of the wrong length
  // refuses the key-add.
  if (add.keyId && !fitsKeyAdd(*add.keyId)) return std::nullopt;
  if (json["extras"].array() != nullptr) {
    // Created only for an array, so extras that were not sent stay distinct from an empty list.
    add.extras.emplace();
    for (const JSONValue& item : reading::items(json["extras"])) {
      const auto extra = item.string();
      // Items that are no strings are passed over and do not count towards mostExtras.
      if (!extra) continue;
      // One past the most is enough to refuse the whole key-add.
      if (add.extras->size() == mostExtras || !fitsKeyAdd(*extra)) return std::nullopt;
      add.extras->emplace_back(*extra);
    }
  }
  return add;
}

FirstRead::Missing StoredCoding<FirstRead::Missing>::decode(const JSONValue& value,
                                                            StoredPath& path) {
  (void)storedObject(value, path);
  FirstRead::Missing missing;
  missing.key = reading::string(value["key"]);
  missing.name = reading::string(value["name"]);
  missing.keyAdd = FirstRead::KeyAdd::read(value["keyAdd"]);
  // The reported text is kept only beside a key-add that could be read; if that was refused, this
  // stays empty too. A length of 0 is allowed.
  if (missing.keyAdd) {
    missing.reported =
        reading::stringOfLength(value["reported"], 0, FirstRead::Missing::longestReported);
  }
  return missing;
}

FirstRead::Channel StoredCoding<FirstRead::Channel>::decode(const JSONValue& value,
                                                            StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  FirstRead::Channel channel;
  channel.channel = keys.required<std::string>("channel");
  channel.reachable = value["reachable"].boolValue();
  channel.recordsRead = value["recordsRead"].intValue();
  channel.firstLandedAt = reading::string(value["firstLandedAt"]);
  channel.lastActivityAt = reading::string(value["lastActivityAt"]);
  if (const auto error = value["reportedError"].string()) {
    // Only the fact of an error is kept, not its words. A text of spaces counts as no error, and a
    // value that is no string leaves the field at its default.
    channel.reportsError = !text::trimmed(*error).empty();
  }
  if (value["declinedScopes"].array() != nullptr) {
    channel.declinedScopes = reading::records(
        value["declinedScopes"], listBound, [](const JSONValue& item) { return reading::string(item); });
  }
  return channel;
}

FirstRead::Evidence StoredCoding<FirstRead::Evidence>::decode(const JSONValue& value,
                                                              StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  FirstRead::Evidence evidence;
  // Both lists stay optional here, unlike those of FirstRead, which turn a missing list into an
  // empty one.
  evidence.channels = keys.optionalList<FirstRead::Channel>("channels", listBound);
  evidence.impediments = keys.optionalList<FirstRead::Impediment>("impediments", listBound);
  return evidence;
}

FirstRead StoredCoding<FirstRead>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  FirstRead read;
  read.read = listOrEmpty<FirstRead::Read>(keys, "read");
  read.arriving = listOrEmpty<FirstRead::Arriving>(keys, "arriving");
  read.missing = listOrEmpty<FirstRead::Missing>(keys, "missing");
  read.evidence = keys.optional<FirstRead::Evidence>("evidence");
  return read;
}

}  // namespace velto
