// Test support for setup drafts: the JSON of a readable draft, with members that tests
// replace or add to make the case they need.
#ifndef VELTO_TESTS_CLIENT_AGENTS_SETUP_DRAFT_FIXTURE_H_
#define VELTO_TESTS_CLIENT_AGENTS_SETUP_DRAFT_FIXTURE_H_

#include <string>

namespace velto::testing {

// A review hash of the right shape.
inline const std::string kReviewHash(64, 'a');

// The nine parts of a setup, as sections, with `extra` after them (a leading comma needed).
inline std::string setupSections(const std::string& extra = "") {
  std::string sections = "[";
  const char* parts[] = {"org", "job", "caps", "accounts", "cadence", "advanced", "computerAccess", "spaces", "names"};
  for (const char* part : parts) {
    if (sections.size() > 1) sections += ",";
    sections += std::string(R"({"part":")") + part + R"(","title":"T","text":"")" + "}";
  }
  return sections + extra + "]";
}

// A readable draft object: id "d1", version 3, the hash above, the nine sections, no caps,
// "fields" {"name": "Scout"}, no needs, and `members` (each with a leading comma) after
// them; a member given twice is read as the last one.
inline std::string setupDraft(const std::string& members = "") {
  return R"({"id":"d1","version":3,"reviewHash":")" + kReviewHash + R"(","sections":)" + setupSections() +
         R"(,"caps":[],"fields":{"name":"Scout"},"needs":[])" + members + "}";
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_AGENTS_SETUP_DRAFT_FIXTURE_H_
