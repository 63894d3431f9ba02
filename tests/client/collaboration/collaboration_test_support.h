// Test support for the collaboration area: answers built from JSON texts with single
// members replaced or removed, a readable participant, and the unreadable failure a reader
// throws.
#ifndef VELTO_TESTS_CLIENT_COLLABORATION_COLLABORATION_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_COLLABORATION_COLLABORATION_TEST_SUPPORT_H_

#include <gmock/gmock.h>

#include <string>
#include <string_view>
#include <utility>

#include "client/core/json_value.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto::testing {

inline constexpr const char* kContextID = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
inline constexpr const char* kOwnerID = "0f8fad5b-d9cb-469f-a165-70867728950e";
inline constexpr const char* kSpaceID = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
inline constexpr const char* kCapID = "01ARZ3NDEKTSV4RRFFQ69G5FAV";

// `base` with the member `key` set to `value` (a JSON text), at the top or inside the
// member `parent` when given.
inline JSONValue with(JSONValue base, std::string_view key, std::string_view value,
                      std::string_view parent = {}) {
  JSONValue::Object* object = base.object();
  if (!parent.empty()) object = (*object)[parent].object();
  object->insertOrAssign(key, JSONValue::parse(value));
  return base;
}

// `base` without the member `key`.
inline JSONValue without(JSONValue base, std::string_view key) {
  (void)base.object()->erase(key);
  return base;
}

// A readable participant of context `id` with no resources and empty records.
inline JSONValue participantJSON(std::string_view id = kContextID) {
  return JSONValue::parse(R"({"contextId":")" + std::string(id) + R"(","ownerId":")" + kOwnerID +
                          R"(","agentId":")" + kOwnerID +
                          R"(","generation":1,"name":"Scout","nameSource":"","resources":[],)"
                          R"("resourceRead":{"complete":true,"knownTotal":0,"remaining":0,)"
                          R"("overflow":false},"execution":{},"support":{}})");
}

// Matches a body that throws the unreadable failure naming `name`.
inline auto unreadableAs(const std::string& name) { return throwsUnreadable(name); }

// Runs `read` on each case's `value`: it must throw the unreadable failure naming the case's
// `failure`. `cases` is any range of records with `name`, `value` and `failure`.
template <typename Cases, typename Read>
void expectEachUnreadable(const Cases& cases, Read read) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT([&] { (void)read(c.value); }, unreadableAs(c.failure));
  }
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_COLLABORATION_COLLABORATION_TEST_SUPPORT_H_
