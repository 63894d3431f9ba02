/*
 * Checks when a stored sign-in session is complete enough to use, how it is written as JSON, and
 * when two sessions belong to the same holder. The tests start from one valid session and change a
 * field or two, so a result can be put down to that change. No server or shared state is involved.
 */
#include "client/account/kept_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/json_value.h"

namespace velto {
namespace {

// A whole session owned by an account; the agent and the name are absent, which is not the same as
// empty.
KeptSession person() {
  return {.origin = "https://core.velto.app",
          .accessToken = "a",
          .refreshToken = "r",
          .deviceID = "d",
          .installID = "i",
          .account = "u",
          .agentID = std::nullopt,
          .name = std::nullopt};
}

TEST(KeptSession, IsWholeWithItsTokensDeviceAndAnOwner) {
  struct Case {
    const char* name;
    // A plain function pointer, so the changes must be lambdas without captures.
    void (*change)(KeptSession&);
    bool whole;
  };
  // Either owner is enough, but an optional field that is present must not be empty: a blank agent
  // spoils a session that has a good account. Names may have 80 characters, not 81.
  const Case cases[] = {
      {"a person's session", [](KeptSession&) {}, true},
      {"an agent's session",
       [](KeptSession& s) {
         s.account.reset();
         s.agentID = "g";
         s.name = "Siri on Mac";
       },
       true},
      {"no owner", [](KeptSession& s) { s.account.reset(); }, false},
      {"an empty account", [](KeptSession& s) { s.account = ""; }, false},
      {"an empty agent beside an account", [](KeptSession& s) { s.agentID = ""; }, false},
      {"an empty name", [](KeptSession& s) { s.name = ""; }, false},
      {"a name of 81 characters", [](KeptSession& s) { s.name = std::string(81, 'n'); }, false},
      {"a name of 80 characters", [](KeptSession& s) { s.name = std::string(80, 'n'); }, true},
      {"no refresh token", [](KeptSession& s) { s.refreshToken.clear(); }, false},
      {"no installation", [](KeptSession& s) { s.installID.clear(); }, false},
      {"plain http off loopback", [](KeptSession& s) { s.origin = "http://core.velto.app"; },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, because the change edits it in place.
    KeptSession session = person();
    c.change(session);
    EXPECT_EQ(session.isWhole(), c.whole);
  }
}

TEST(KeptSession, ItsJSONFormLeavesOutWhatItDoesNotName) {
  const KeptSession session = person();
  // Both sides are parsed, so key order doesn't matter. The absent agent and name must be left
  // out, not written as null.
  EXPECT_EQ(JSONValue::parse(StoredForm::encodeJSON(session)),
            JSONValue::parse(R"({"origin":"https://core.velto.app","accessToken":"a",)"
                             R"("refreshToken":"r","deviceID":"d","installID":"i","account":"u"})"));
  EXPECT_EQ(StoredForm::decodeJSON<KeptSession>(StoredForm::encodeJSON(session)), session);
}

// Renewed tokens don't change the holder. Adding an agent does, even when the account stays the
// same.
TEST(KeptSession, TheSameHolderIsTheSameServerDeviceAndOwner) {
  KeptSession renewed = person();
  renewed.accessToken = "a2";
  renewed.refreshToken = "r2";
  EXPECT_TRUE(renewed.sameHolder(person()));
  KeptSession other = person();
  other.account = "u2";
  EXPECT_FALSE(other.sameHolder(person()));
  other = person();
  other.agentID = "g";
  EXPECT_FALSE(other.sameHolder(person()));
}

}  // namespace
}  // namespace velto
