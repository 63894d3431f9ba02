// PrivateWorkResult: the result of delegated work that was kept private, and the words on
// how it may be shared.
//
// Not for results that were shared; those arrive as messages.
#ifndef VELTO_CLIENT_CONVERSATIONS_PRIVATE_WORK_RESULT_H_
#define VELTO_CLIENT_CONVERSATIONS_PRIVATE_WORK_RESULT_H_

#include <string>

namespace velto {

// A private result; compared field by field. A plain value, safe to share between threads
// when not modified.
struct PrivateWorkResult {
  std::string text;     // the result, 1 to 60,000 Unicode scalars, not trimmed
  std::string sharing;  // how it may be shared, 1 to 300 characters, not trimmed

  friend bool operator==(const PrivateWorkResult&, const PrivateWorkResult&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_PRIVATE_WORK_RESULT_H_
