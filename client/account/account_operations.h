// The records that the account and device operations of AccountAPI give beside the answer
// records: the export link of the account. The operations themselves are declared on
// AccountAPI (account_api.h) and defined in account_operations.cpp.
//
// Not the answer records read from the tools (account_records.h).
#ifndef VELTO_CLIENT_ACCOUNT_ACCOUNT_OPERATIONS_H_
#define VELTO_CLIENT_ACCOUNT_ACCOUNT_OPERATIONS_H_

#include <optional>
#include <string>

#include "client/core/date.h"

namespace velto {

// Where the export of the account can be fetched, and until when. A value; equality member
// by member.
struct AccountExport {
  // Never empty.
  std::string downloadURL;
  // When the link stops working, when the server said so in a readable time.
  std::optional<Date> expiresAt;

  friend bool operator==(const AccountExport&, const AccountExport&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_ACCOUNT_OPERATIONS_H_
