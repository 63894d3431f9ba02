// FirstRead: what the first read of the person's sources took in, as velto_first_read
// answers: the sources read, the ones still arriving, the missing ones (each possibly with a
// ready request to connect it, FirstRead::KeyAdd) and the evidence per channel with what
// stands in the way.
//
// Not the operations that ask and approve (MemoryAPI::firstRead, MemoryAPI::approve). The
// answer, its read, arriving and evidence records are read strictly with exact camelCase
// keys (a value of another JSON kind fails the whole answer); a missing source and a channel
// are read leniently, member by member, and a key-add that breaks its bounds is left out.
#ifndef VELTO_CLIENT_MEMORY_FIRST_READ_H_
#define VELTO_CLIENT_MEMORY_FIRST_READ_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// The answer of velto_first_read. Every record here is a value compared field by field;
// texts are kept as sent (timestamps unparsed), lists in the answer's order.
struct FirstRead {
  // The keys of the answer.
  static constexpr std::array<std::string_view, 4> Keys{"read", "arriving", "missing",
                                                        "evidence"};

  // A source that was read.
  struct Read {
    std::optional<std::string> source;
    std::optional<std::int64_t> originals;
    std::optional<std::string> firstAt;
    std::optional<std::string> lastAt;
    friend bool operator==(const Read&, const Read&) = default;
  };

  // A source still arriving.
  struct Arriving {
    std::optional<std::string> source;
    std::optional<std::string> kind;
    std::optional<std::string> status;
    friend bool operator==(const Arriving&, const Arriving&) = default;
  };

  // The request that would connect a missing source: the whole input of velto_key_add.
  struct KeyAdd {
    // The most extras, and the longest text of each field, in characters.
    static constexpr std::size_t mostExtras = 32;
    static constexpr std::size_t longest = 40;

    // 1 to 40 characters.
    std::string service;
    // 1 to 40 characters.
    std::optional<std::string> keyId;
    // At most 32, each 1 to 40 characters.
    std::optional<std::vector<std::string>> extras;

    // The key-add of a JSON value: an object whose "service" is a string of 1 to 40
    // characters; a string "keyId" is taken and any other kept absent; an array "extras"
    // gives its string items in order (others skipped). None when the taken key id or an
    // extra is not 1 to 40 characters, or there are more than 32 extras. Never trims.
    [[nodiscard]] static std::optional<KeyAdd> read(JSONValueRef json);

    friend bool operator==(const KeyAdd&, const KeyAdd&) = default;
  };

  // A source memory lacks.
  struct Missing {
    // The keys of a missing source.
    static constexpr std::array<std::string_view, 4> Keys{"key", "name", "reported", "keyAdd"};
    // The longest `reported` kept, in characters.
    static constexpr std::size_t longestReported = 200;

    std::optional<std::string> key;
    std::optional<std::string> name;
    // Only with a key-add: at most 200 characters.
    std::optional<std::string> reported;
    std::optional<KeyAdd> keyAdd;
    friend bool operator==(const Missing&, const Missing&) = default;
  };

  // What is known of one channel.
  struct Channel {
    // The keys of a channel.
    static constexpr std::array<std::string_view, 7> Keys{
        "channel",       "reachable",      "recordsRead",   "firstLandedAt",
        "lastActivityAt", "reportedError", "declinedScopes"};

    std::string channel;
    std::optional<bool> reachable;
    // A whole number below 9e15 in magnitude, as sent.
    std::optional<std::int64_t> recordsRead;
    std::optional<std::string> firstLandedAt;
    std::optional<std::string> lastActivityAt;
    // "reportedError" is a string that is not blank.
    bool reportsError = false;
    // The string items of "declinedScopes".
    std::optional<std::vector<std::string>> declinedScopes;
    friend bool operator==(const Channel&, const Channel&) = default;
  };

  // Something that stands in the way.
  struct Impediment {
    std::string key;
    std::optional<std::string> channel;
    friend bool operator==(const Impediment&, const Impediment&) = default;
  };

  // The evidence per channel; an absent list and an empty one differ.
  struct Evidence {
    std::optional<std::vector<Channel>> channels;
    std::optional<std::vector<Impediment>> impediments;
    friend bool operator==(const Evidence&, const Evidence&) = default;
  };

  // Absent or null in the answer gives an empty list.
  std::vector<Read> read;
  std::vector<Arriving> arriving;
  std::vector<Missing> missing;
  std::optional<Evidence> evidence;

  friend bool operator==(const FirstRead&, const FirstRead&) = default;
};
VELTO_STORED_FIELDS(FirstRead::Read, source, originals, firstAt, lastAt)
VELTO_STORED_FIELDS(FirstRead::Arriving, source, kind, status)
VELTO_STORED_FIELDS(FirstRead::Impediment, key, channel)
// Encodes "service", and "keyId" and "extras" when present. Decoded only through read().
VELTO_STORED_FIELDS(FirstRead::KeyAdd, service, keyId, extras)

// Reads a missing source: it must be an object; "key" and "name" when strings; the key-add
// by KeyAdd::read, and with it only, "reported" when a string of at most 200 characters.
template <>
struct StoredCoding<FirstRead::Missing> {
  static FirstRead::Missing decode(const JSONValue& value, StoredPath& path);
};

// Reads a channel: it must be an object with a string "channel"; every other member is
// taken when of the expected kind.
template <>
struct StoredCoding<FirstRead::Channel> {
  static FirstRead::Channel decode(const JSONValue& value, StoredPath& path);
};

// Reads the evidence: "channels" and "impediments", optional lists (the first 1,000 read).
template <>
struct StoredCoding<FirstRead::Evidence> {
  static FirstRead::Evidence decode(const JSONValue& value, StoredPath& path);
};

// Reads the answer: "read", "arriving" and "missing" are lists (the first 1,000 read), empty
// when absent or null. Never encoded.
template <>
struct StoredCoding<FirstRead> {
  static FirstRead decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_FIRST_READ_H_
