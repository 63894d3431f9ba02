/*
 * Reads scenes, the map and focus documents from the Core server through the tool client, and
 * reports back what the page drew. Most arguments are checked before the call; afterwards the
 * answer is held against the request, so an answer about another audience or subject is refused.
 * Map and focus answers arrive as text under a byte limit and are parsed once into two forms: a
 * decoded record, which the rules are tested on, and the JSON, from which the documents handed to
 * the caller are written. The area keeps no state of its own between calls.
 */
#include "client/world/world_api.h"

#include <algorithm>
#include <utility>

#include "client/core/decode_answer.h"
#include "client/core/json_value.h"
#include "client/core/server_refusal.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_api.h"
#include "client/core/velto_error.h"
#include "client/core/velto_instant.h"
#include "client/world/world_bridge.h"
#include "client/world/world_id.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr const char* kRead = "velto_world_read";
constexpr const char* kSeen = "velto_world_seen";
// This limit covers the whole map answer, scene and layers included. An answer within it can still
// lose its edition to the smaller WorldBridge::editionBytes in editionOf.
constexpr std::int64_t kMapAnswerBytes = 6'000'000;
constexpr std::int64_t kFocusAnswerBytes = 2'000'000;
constexpr std::string_view kFocusSchema = "velto.world.focus/1";
// A kind outside this list makes focus() refuse the whole answer as unreadable, so a new kind has
// to be added here before the server may send it.
constexpr std::string_view kFocusKinds[] = {"capital", "project", "space",   "person",
                                            "agent",   "machine", "coast",   "mooring"};

struct SceneInput {
  std::optional<std::string> spaceId;
};
VELTO_STORED_FIELDS(SceneInput, spaceId)

struct SceneAnswer {
  WorldScene scene;
};
VELTO_STORED_FIELDS(SceneAnswer, scene)

struct MapInput {
  std::string tz;
  std::optional<std::string> known;
  std::optional<std::string> since;
  bool land = true;
};
VELTO_STORED_FIELDS(MapInput, tz, known, since, land)

struct FocusInput {
  std::string subject;
  std::optional<std::string> cursor;
  std::string tz;
};
VELTO_STORED_FIELDS(FocusInput, subject, cursor, tz)

struct SeenInput {
  std::string revision;
  std::optional<WorldPositions> positions;
};
VELTO_STORED_FIELDS(SeenInput, revision, positions)

// An answer decoded as `Answer`, with the parsed JSON it was decoded from.
template <typename Answer>
struct Parsed {
  // Kept beside the record because the documents passed on are written from this JSON, not from
  // the decoded fields.
  JSONValue raw;
  Answer answer;
};

// The answer `data` parsed once and decoded as `Answer`; VeltoError unreadable naming
// velto_world_read when it does not parse or decode.
template <typename Answer>
Parsed<Answer> parsed(std::string_view data) {
  return decodeAnswer(
      data,
      [](std::string_view text) {
        JSONValue raw = JSONValue::parse(text);
        // Decoding has to come before the return, which moves `raw` away.
        Answer answer = StoredForm::decodeAnswer<Answer>(raw);
        return Parsed<Answer>{std::move(raw), std::move(answer)};
      },
      kRead);
}

// Counts characters only: an empty name fails, and the name is not looked up in a zone list.
bool zone(const std::string& tz) { return text::hasCharacterCount(tz, 1, 64); }

// The JSON text of `value` when it is an object: keys sorted, slashes as they are.
std::optional<std::string> writtenObject(JSONValueRef value) {
  // The object test comes before the dereference below. Each caller decides what none means: a map
  // without an edition or text object is dropped, one without a land object is kept.
  if (value.object() == nullptr) return std::nullopt;
  return value->encoded();
}

// The drawable edition of a map answer, when every rule of one holds.
std::optional<WorldEdition> editionOf(const WorldMapAnswer& answer, const JSONValue& raw) {
  // Dereferences twice without a test, so the caller must have checked both `answer.edition` and
  // its value, as readMap does.
  const WorldEditionHead& head = *answer.edition->value;
  if (!answer.text || !answer.text->value || !head.admitted() || !answer.text->value->admitted()) {
    return std::nullopt;
  }
  auto edition = writtenObject(raw["edition"]);
  auto text = writtenObject(raw["text"]);
  // The size is that of the text written here, not of the bytes received: 1,500,000 bytes pass,
  // and 1,500,001 leave the read without an edition.
  if (!edition || !text || edition->size() > static_cast<std::size_t>(WorldBridge::editionBytes)) {
    return std::nullopt;
  }
  return WorldEdition{head, std::move(*edition), std::move(*text), writtenObject(raw["land"])};
}

}  // namespace

WorldScene WorldAPI::read(const std::optional<std::string>& spaceId) const {
  const auto answer = tools.call<SceneAnswer>(kRead, SceneInput{spaceId}, kTimeout);
  const WorldScene& scene = answer.scene.validated();
  // Comparing the optionals covers both cases: when no space was asked for, a scope that carries
  // an id fails even if its kind is "private".
  const bool audience = scene.scope.kind == (spaceId ? "space" : "private") &&
                        scene.scope.id == spaceId;
  if (!audience) throw reading::refuse(kRead, "scene.scope", "the requested audience");
  return scene;
}

WorldMapRead WorldAPI::readMap(const std::optional<std::string>& known,
                               const std::optional<std::string>& since,
                               const std::string& tz) const {
  VELTO_REQUIRE(zone(tz), "an IANA zone");
  VELTO_REQUIRE(!known || WorldID::hex64(*known), "a revision the map holds");
  VELTO_REQUIRE(!since || VeltoInstant::parse(*since), "the since layer's instant");
  const std::string data =
      tools.callData(kRead, MapInput{tz, known, since, true}, kMapAnswerBytes, kTimeout);
  const auto [raw, answer] = parsed<WorldMapAnswer>(data);
  WorldMapRead read{answer.scene.validated(), std::nullopt};
  // A scene of the wrong scope fails the whole read, whereas an edition or lease that breaks a
  // rule below only leaves the map out.
  if (read.scene.scope.kind != "private" || read.scene.scope.id) {
    throw reading::refuse(kRead, "scene.scope", "the private scene");
  }
  // An edition member that is present but has no usable value still takes this branch, so the
  // lease beside it is not consulted.
  if (answer.edition) {
    if (answer.edition->value) {
      if (auto edition = editionOf(answer, raw)) read.map = std::move(*edition);
    }
  } else if (answer.editionUnchanged && answer.editionUnchanged->value) {
    const WorldLease& lease = *answer.editionUnchanged->value;
    // With `known` none the comparison is false, so a caller that holds no map is never told that
    // its map is unchanged.
    if (lease.admitted() && known == lease.revision) read.map = lease;
  }
  VELTO_ENSURE(read.scene.scope.kind == "private", "the private scene");
  return read;
}

WorldFocusRead WorldAPI::focus(const std::string& subject,
                               const std::optional<std::string>& cursor,
                               const std::string& tz) const {
  VELTO_REQUIRE(WorldID::subject(subject), "a focus subject");
  VELTO_REQUIRE(!cursor || text::hasCharacterCount(*cursor, 1, 400), "a cursor from a focus page");
  VELTO_REQUIRE(zone(tz), "an IANA zone");
  const std::string data =
      tools.callData(kRead, FocusInput{subject, cursor, tz}, kFocusAnswerBytes, kTimeout);
  const auto [raw, answer] = parsed<WorldFocusAnswer>(data);
  const WorldFocusAnswer::Head& head = answer.focus;
  const bool kind = std::find(std::begin(kFocusKinds), std::end(kFocusKinds), head.kind) !=
                    std::end(kFocusKinds);
  auto document = writtenObject(raw["focus"]);
  // An absent label or text passes, but an empty one fails. `document` is tested before its size
  // is read, since it is none when "focus" is not an object.
  const bool holds =
      head.schema == kFocusSchema && head.subject == subject && kind &&
      (!head.label || text::hasCharacterCount(*head.label, 1, 160)) &&
      (!answer.text ||
       text::hasCharacterCount(answer.text->about, 1, WorldBridge::textAnswer)) &&
      document && document->size() <= static_cast<std::size_t>(WorldBridge::focusBytes);
  // Also part of `holds`, but thrown first so that an answer about another subject is reported as
  // that and not as merely unreadable.
  if (head.subject != subject) {
    throw reading::refuse(kRead, "focus.subject", "the subject asked for");
  }
  if (!holds) throw VeltoError::unreadable(kRead);
  std::optional<std::string> about;
  if (answer.text) about = answer.text->about;
  // `subject` equals the answer's own here. Only the locals `document` and `about` can be moved;
  // the structured binding is const, so the head's fields are copied.
  return WorldFocusRead{subject, head.kind, head.label, std::move(*document), std::move(about)};
}

WorldSeen WorldAPI::seen(const std::string& revision,
                         const std::optional<WorldPositions>& positions) const {
  VELTO_REQUIRE(WorldID::hex64(revision), "the revision the page drew");
  // The count is checked before sending; a report without positions passes, and so does one with
  // an empty list.
  VELTO_REQUIRE(!positions || positions->places.size() <=
                                  static_cast<std::size_t>(WorldBridge::positions),
                "at most the positions a map holds");
  auto receipt = tools.call<WorldSeen>(kSeen, SeenInput{revision, positions}, kTimeout);
  // The receipt needs a readable time and no negative count. The counts are not compared with the
  // number of places sent.
  const bool holds = VeltoInstant::parse(receipt.seenAt) && receipt.positionsStored >= 0 &&
                     receipt.positionsDropped >= 0;
  if (!holds) throw VeltoError::unreadable(kSeen);
  return receipt;
}

// The API root's getter of this area, defined here so that the root includes no area.
WorldAPI VeltoAPI::world() const { return {tools}; }

}  // namespace velto
