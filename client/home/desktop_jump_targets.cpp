// DesktopAPI: registering the push token and gathering the places a quick jump can open.
#include <array>
#include <set>
#include <string>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/no_input.h"
#include "client/core/task.h"
#include "client/core/tool_calls.h"
#include "client/home/desktop_api.h"
#include "client/home/home_reading.h"
#include "contract/cancellation_error.h"
#include "contract/check.h"
#include "contract/raw_value.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

// Sends a push token to the server, and builds one list of jump targets from tool calls run side
// by side. jumpTargets spawns a task for each row of kJumpLists; each task has jumpList turn an
// answer into targets or a failure value, and writes it to its own slot of a shared array. After
// the wait the slots are merged in table order, so one failing list does not cost the others their
// targets.
constexpr double kTimeout = 30;
constexpr std::size_t kLongestToken = 500;

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether `token` is 1 to kLongestToken hexadecimal digits (one byte each, so bytes count
// characters here).
bool isHexToken(std::string_view token) {
  if (token.empty() || token.size() > kLongestToken) return false;
  for (const char c : token) {
    if (!isHexDigit(c)) return false;
  }
  return true;
}

struct JumpList {
  const char* tool;
  std::string_view key;
  JumpTarget::Kind kind;
};
// Row order matters: it sets the order of the gathered targets and which list's failure is
// reported when several fail.
constexpr std::array<JumpList, 3> kJumpLists{{
    {"velto_conversation_list", "conversations", JumpTarget::Kind::conversation},
    {"velto_agent_list", "agents", JumpTarget::Kind::agent},
    {"velto_list", "caps", JumpTarget::Kind::cap},
}};

// The kind goes in front of the id, so a conversation and an agent that share the id "7" get
// different keys and both stay.
std::string keyOf(const JumpTarget& target) {
  return std::string(rawValue(target.kind)) + ":" + target.id;
}

}  // namespace

JSONValue DesktopAPI::registerPush(std::string_view token,
                                   std::optional<std::string_view> environment,
                                   bool clear) const {
  // Both checks come before the input is built, so a refused token or environment throws without
  // any call to the server.
  if (!VELTO_PRE(isHexToken(token), "an APNs token in hex") ||
      !VELTO_PRE(!environment || *environment == "sandbox" || *environment == "production",
                 "one of Apple's two gateways")) {
    throw UnexpectedFailure();
  }
  JSONValue::Object input{{"provider", "apns"}, {"token", token}};
  if (clear) input.insertOrAssign("clear", true);
  if (environment) input.insertOrAssign("environment", *environment);
  return tools.call<JSONValue>(Tool("velto_push_register"), JSONValue(std::move(input)), kTimeout);
}

// Failures come back inside the result, because jumpTargets merges the three reads and must not
// lose two for the third.
JumpTargets DesktopAPI::jumpList(const Tool& tool, std::string_view key,
                                 JumpTarget::Kind kind) const {
  VELTO_PRE(!key.empty(), "a list is under a key");
  JumpTargets read;
  try {
    const JSONValue answer = tools.call<JSONValue>(tool, NoInput{}, kTimeout);
    for (const JSONValue& item : reading::items(answer[key], home_reading::kListBound)) {
      if (kind == JumpTarget::Kind::agent && home_reading::revoked(item)) continue;
      if (auto target = JumpTarget::read(item, kind)) read.targets.push_back(std::move(*target));
    }
  } catch (const VeltoError& error) {
    // Replaces the whole result, so targets read before the error are dropped and a failed list
    // comes back empty.
    read = JumpTargets{{}, error};
  } catch (const CancellationError&) {
    read = JumpTargets{};
  } catch (...) {
    VELTO_FAILED(std::current_exception());
    read = JumpTargets{{}, VeltoError::unexpected()};
  }
  return read;
}

JumpTargets DesktopAPI::jumpTargets() const {
  // Declared outside the try block, so the slots outlive the task group that writes to them and
  // can still be read after a cancellation.
  std::array<JumpTargets, kJumpLists.size()> reads;
  try {
    TaskGroup group;
    for (std::size_t i = 0; i < kJumpLists.size(); ++i) {
      // The index is captured by value because the loop moves on while tasks run; distinct slots
      // mean the tasks need no lock.
      group.spawn([this, &reads, i] {
        const JumpList& list = kJumpLists[i];
        reads[i] = jumpList(Tool(list.tool), list.key, list.kind);
      });
    }
    group.waitAll();
  } catch (const CancellationError&) {
    // A cancelled caller keeps what had been read, with no failure of its own.
  }
  JumpTargets gathered;
  std::set<std::string, std::less<>> keys;
  for (JumpTargets& read : reads) {
    for (JumpTarget& target : read.targets) {
      if (keys.insert(keyOf(target)).second) gathered.targets.push_back(std::move(target));
    }
    // The first failure in table order wins, whichever task failed first in time.
    if (!gathered.failure && read.failure) gathered.failure = std::move(read.failure);
  }
  VELTO_POST(keys.size() == gathered.targets.size(), "each target once");
  return gathered;
}

}  // namespace velto
