// Must not compile: the server of the tool client of a chat record that is gone at the end
// of the statement.
#include "client/conversations/chat_api.h"
#include "client/core/velto_api.h"

const velto::VeltoServer& serverOf(const velto::VeltoAPI& api) {
  const velto::VeltoServer& s = api.chat().tools.server();
  return s;
}
