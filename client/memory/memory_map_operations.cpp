// The operations of MemoryMapAPI: the map read, the decision details and the seen report.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/core/velto_instant.h"
#include "client/memory/internal/memory_map_wire.h"
#include "client/memory/memory_map_api.h"
#include "client/memory/memory_map_id.h"
#include "client/world/world_id.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr const char* kMapTool = "velto_memory_map";
constexpr const char* kSeenTool = "velto_memory_map_seen";
// The most decisions one details answer lists.
constexpr std::size_t kDecisions = 2000;

// The member names are the argument names the tool receives, hence spaceId here beside spaceID in
// the API; renaming one changes the request.
struct ReadInput {
  std::string tz;
  std::optional<bool> overview;
  std::optional<bool> decisionActors;
  std::optional<std::string> spaceId;
};
VELTO_STORED_FIELDS(ReadInput, tz, overview, decisionActors, spaceId)

struct DecisionsInput {
  std::string decisionScope;
  std::string revision;
  std::optional<std::string> spaceId;
};
VELTO_STORED_FIELDS(DecisionsInput, decisionScope, revision, spaceId)

struct SeenInput {
  std::string revision;
};
VELTO_STORED_FIELDS(SeenInput, revision)

struct SeenAnswer {
  std::string seenAt;
};
VELTO_STORED_FIELDS(SeenAnswer, seenAt)

bool spaceOrNone(const std::optional<std::string>& spaceID) {
  // None stands for the person's own memory and passes; an empty string is a given value and still
  // has to be a ULID.
  return !spaceID || WorldID::ulid(*spaceID);
}

// True, or none: the flags go out only when set.
std::optional<bool> onlyWhenSet(bool flag) { return flag ? std::optional<bool>(true) : std::nullopt; }

// Turns a defect of the answer into none, so that read has one place to raise the unreadable
// error.
std::optional<MemoryMapRead> readOf(std::string_view data) {
  const auto answer = JSONValue::tryParse(data);
  if (!answer) return std::nullopt;
  const auto text = (*answer)["text"].string();
  // The lower bound of 0 lets an empty text through, while an absent or non-string one is refused.
  // An overlong text fails here, unlike in fromWire, which cuts it.
  if (!text || !text::hasCharacterCount(*text, 0, MemoryMapRead::textCharacters)) {
    return std::nullopt;
  }
  const JSONValueRef map = (*answer)["map"];
  if (map.object() == nullptr) return std::nullopt;
  return memory_internal::mapRead(*map, std::string(*text));
}

std::optional<std::string> detailsOf(std::string_view data, std::string_view revision) {
  const auto answer = JSONValue::tryParse(data);
  if (!answer) return std::nullopt;
  const JSONValueRef details = (*answer)["details"];
  // One past the bound is enough to know the list is too long.
  const auto decisions = reading::items(details["decisions"], kDecisions + 1);
  // The revision must equal the one asked for, or details of another map state would reach the
  // page. The array test tells an empty list, which passes, from a missing one. With 2,000 items
  // the size test passes, with 2,001 it fails.
  if (details.object() == nullptr || details["revision"].string() != revision ||
      details["decisions"].array() == nullptr || decisions.size() > kDecisions) {
    return std::nullopt;
  }
  // The limit applies to the text as written again, so an answer within the call's 4,000,000 bytes
  // can still be refused here.
  std::string written = details->encoded();
  if (written.size() > static_cast<std::size_t>(MemoryMapAPI::mapBytes)) return std::nullopt;
  return written;
}

}  // namespace

MemoryMapRead MemoryMapAPI::read(std::string_view tz, bool overview, bool decisionActors,
                                 const std::optional<std::string>& spaceID) const {
  VELTO_REQUIRE(text::hasCharacterCount(tz, 1, 64), "an IANA zone");
  VELTO_REQUIRE(spaceOrNone(spaceID), "a space ULID when scoped");
  const ReadInput input{std::string(tz), onlyWhenSet(overview), onlyWhenSet(decisionActors),
                        spaceID};
  auto read = readOf(tools.callData(kMapTool, input, answerBytes, kTimeout));
  if (!read) throw VeltoError::unreadable(kMapTool);
  // mapRead has already refused a revision of another form, so bad server data ends in the
  // unreadable error above and this guards only the client's own code.
  VELTO_ENSURE(WorldID::hex64(read->revision), "the revision the map carries");
  // Moved out of the optional, because returning *read would copy a map of up to 3,000,000 bytes.
  return std::move(*read);
}

std::string MemoryMapAPI::decisions(std::string_view scope, std::string_view revision,
                                    const std::optional<std::string>& spaceID) const {
  VELTO_REQUIRE(MemoryMapID::decisionScope(scope) && WorldID::hex64(revision),
                "a scope at a map revision");
  VELTO_REQUIRE(spaceOrNone(spaceID), "a space ULID when scoped");
  const DecisionsInput input{std::string(scope), std::string(revision), spaceID};
  auto details = detailsOf(tools.callData(kMapTool, input, answerBytes, kTimeout), revision);
  if (!details) throw VeltoError::unreadable(kMapTool);
  return std::move(*details);
}

std::string MemoryMapAPI::seen(std::string_view revision) const {
  VELTO_REQUIRE(WorldID::hex64(revision), "the revision the page drew");
  auto answer = tools.call<SeenAnswer>(kSeenTool, SeenInput{std::string(revision)}, kTimeout);
  // Parsing serves only as a test; the caller gets the server's own text, so its form and
  // precision stay as they were.
  if (!VeltoInstant::parse(answer.seenAt)) throw VeltoError::unreadable(kSeenTool);
  return std::move(answer.seenAt);
}

}  // namespace velto
