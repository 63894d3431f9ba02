// The records of the org operations of AccountAPI: an org's mark as sent, the dry run of
// deleting an org, and what one org holds. The operations themselves are declared on
// AccountAPI (account_api.h) and defined in organisation_operations.cpp.
//
// Not the org page (OrgView, account_records.h) nor the org badge (row_org.h).
#ifndef VELTO_CLIENT_ACCOUNT_ORGANISATION_OPERATIONS_H_
#define VELTO_CLIENT_ACCOUNT_ORGANISATION_OPERATIONS_H_

#include <cstdint>
#include <string>

#include "client/account/row_org.h"
#include "client/core/stored_form.h"

namespace velto {

// The wire form of an org's mark: both members always sent, copied from an OrgMark
// unchanged (no trimming, no change of case).
struct MarkInput {
  std::string letter;
  std::string color;

  // The wire form of `mark`.
  [[nodiscard]] static MarkInput of(const OrgMark& mark) { return {mark.letter, mark.color}; }

  friend bool operator==(const MarkInput&, const MarkInput&) = default;
};
VELTO_STORED_FIELDS(MarkInput, letter, color)

// The answer of a dry run of deleting an org.
struct OrgDeletion {
  // What the deletion would do, in the server's words.
  std::string words;
  // The org cannot be deleted now.
  bool blocked = false;

  friend bool operator==(const OrgDeletion&, const OrgDeletion&) = default;
};

// What one org holds. All counts start at 0.
struct OrgHoldings {
  std::int64_t spaces = 0;
  std::int64_t connections = 0;
  std::int64_t caps = 0;

  friend bool operator==(const OrgHoldings&, const OrgHoldings&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_ORGANISATION_OPERATIONS_H_
