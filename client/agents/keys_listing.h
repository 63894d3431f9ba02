// KeysListing: the person's keys as the keys listing gives them, with their computers when
// the listing has them.
//
// Not the reading of the listing's answer (KeysAPI::list in client/keys/) nor its records
// (client/keys/key_summary.h, computer_connection.h).
#ifndef VELTO_CLIENT_AGENTS_KEYS_LISTING_H_
#define VELTO_CLIENT_AGENTS_KEYS_LISTING_H_

#include <optional>
#include <vector>

#include "client/agents/computer_connection.h"
#include "client/keys/key_summary.h"

namespace velto {

// The keys, each handle once, and the computers, each device once (none when the listing
// has none to give). A value; equality field by field; safe to share between threads.
struct KeysListing {
  std::vector<KeySummary> keys;
  std::optional<std::vector<ComputerConnection>> computers;

  // Stores the arguments unchanged; preconditions "each key once, by its handle" and, when
  // computers are given, "each computer once" (by device) are reported when broken.
  KeysListing(std::vector<KeySummary> keys,
              std::optional<std::vector<ComputerConnection>> computers);

  friend bool operator==(const KeysListing&, const KeysListing&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_KEYS_LISTING_H_
