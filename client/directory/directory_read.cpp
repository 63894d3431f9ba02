// The directory read: velto_directory, for the chat list (as an attempt of the journey
// "chat.list") and for the caps area. The answer reader is Directory::read.
#include "client/caps/caps_api.h"
#include "client/conversations/chat_api.h"
#include "client/core/distinct_ids.h"
#include "client/core/tool_calls.h"
#include "client/directory/directory.h"
#include "client/telemetry/journey_reporter.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr double kTimeout = 30.0;
constexpr std::size_t kMaxTag = 40;

bool isTag(const std::string& tag) { return text::hasCharacterCount(tag, 1, kMaxTag); }

Directory readDirectory(const ToolClient& tools, const std::optional<std::string>& tag) {
  VELTO_REQUIRE(!tag || isTag(*tag), "a tag of 1 to 40 characters");
  JSONValue::Object input;
  if (tag) input.insertOrAssign("tag", JSONValue(*tag));
  const JSONValue answer =
      tools.call<JSONValue>("velto_directory", JSONValue(std::move(input)), kTimeout);
  Directory directory = Directory::read(answer);
  VELTO_ENSURE(idsAreDistinct(directory.people(), [](const DirectoryPerson& p) { return p.id(); }),
               "each person once");
  return directory;
}

}  // namespace

Directory ChatAPI::directory(const std::optional<std::string>& tag) const {
  return JourneyReporter::record(Journey::chatList, [&] { return readDirectory(tools, tag); });
}

Directory CapsAPI::directory() const { return readDirectory(tools, std::nullopt); }

}  // namespace velto
