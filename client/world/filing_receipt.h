// The receipts of the filing writes: what naming a space's projects did
// (SpaceProjectsReceipt) and what filing a conversation or one burst did (FilingReceipt).
//
// Not the writes themselves (WorldFilingAPI in world_filing_api.h).
#ifndef VELTO_CLIENT_WORLD_FILING_RECEIPT_H_
#define VELTO_CLIENT_WORLD_FILING_RECEIPT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace velto {

// The answer to naming a space's projects. A value; equality member by member.
struct SpaceProjectsReceipt {
  std::vector<std::string> projects;  // the project place ids the space now names
  std::string mode;                   // "named", "classify" or "drifted"
  bool recorded = true;

  // Keeps every value as given. Precondition "a known mode", reported only.
  SpaceProjectsReceipt(std::vector<std::string> projects, std::string mode, bool recorded);

  friend bool operator==(const SpaceProjectsReceipt&, const SpaceProjectsReceipt&) = default;
};

// The answer to filing a scope. A value; equality member by member.
struct FilingReceipt {
  std::string scope;                  // the filed scope
  std::vector<std::string> projects;  // the project place ids it is now filed under
  bool none = false;                  // filed under no project
  std::int64_t decided = 0;
  bool recorded = true;

  // Keeps every value as given. Preconditions, reported only: "a scope" (not empty) and "a
  // count that is not negative".
  FilingReceipt(std::string scope, std::vector<std::string> projects, bool none,
                std::int64_t decided, bool recorded);

  friend bool operator==(const FilingReceipt&, const FilingReceipt&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_FILING_RECEIPT_H_
