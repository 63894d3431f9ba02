// Test support for the operations of the waiting area: the WaitingAPI, StreamAPI and SyncAPI
// made from a tool client that talks to the loopback fake Core server over plain HTTP, with a
// contract recorder installed for each test.
#ifndef VELTO_TESTS_CLIENT_WAITING_WAITING_API_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_WAITING_WAITING_API_TEST_SUPPORT_H_

#include "client/waiting/stream_api.h"
#include "client/waiting/sync_api.h"
#include "client/waiting/waiting_api.h"
#include "tests/support/tool_api_fixture.h"

namespace velto::testing {

class WaitingAreaTest : public ToolClientTest {
 protected:
  WaitingAPI waiting{tools};
  StreamAPI stream{tools};
  SyncAPI sync{tools};
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_WAITING_WAITING_API_TEST_SUPPORT_H_
