// Arbitrary bytes through the readers of the world map: read as JSON, they are decoded as a
// scene and admitted or refused, decoded as an edition head and admitted or not with its
// lookups, and read as burst rows and as a filing answer; as they stand, they go through the
// page's envelope reader. A reader may refuse only as it says (DecodingError for a decoded
// record, VeltoError unreadable for the scene's rules and a filing answer, none for the
// lenient readers); it must never crash, throw anything else or report a broken rule, and
// what it admits must meet the rules its record states.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/world/burst_row.h"
#include "client/world/filing_read.h"
#include "client/world/world_edition_head.h"
#include "client/world/world_filing_id.h"
#include "client/world/world_id.h"
#include "client/world/world_page_message.h"
#include "client/world/world_scene.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace velto;
using fuzz::require;

void checkScene(const JSONValue& value) {
  WorldScene scene;
  try {
    scene = StoredForm::decode<WorldScene>(value);
  } catch (const DecodingError&) {
    return;
  }
  try {
    (void)scene.validated();
  } catch (const VeltoError& error) {
    require(error.code == VeltoError::Code::unreadable);
    return;
  }
  require(scene.items.size() <= 200 && scene.contexts.size() <= 24 && scene.links.size() <= 400);
  require(scene.coverage.displayed == static_cast<std::int64_t>(scene.items.size()));
  std::unordered_set<std::string> ids;
  for (const WorldItem& item : scene.items) {
    require(ids.insert(item.id).second);
    require(!item.href || (WorldID::sameSitePath(item.href->substr(0, 1)) &&
                           item.href->find('\\') == std::string::npos));
  }
}

void checkHead(const JSONValue& value) {
  WorldEditionHead head;
  try {
    head = StoredForm::decode<WorldEditionHead>(value);
  } catch (const DecodingError&) {
    return;
  }
  (void)head.admitted();
  (void)head.lease().admitted();
  for (const auto& place : head.places) {
    require(!place.href || WorldID::sameSitePath(place.href->substr(0, 1)));
    (void)head.label(place.id);
  }
  if (head.people) {
    for (const auto& person : head.people->direct) {
      if (const auto account = head.account(person.id)) require(WorldID::user(*account));
      if (person.userId) {
        if (const auto id = head.person(*person.userId)) require(WorldID::person(*id));
      }
    }
  }
  for (const auto& wait : head.waits.records) {
    if (const auto id = head.conversation(wait.id)) require(WorldID::conversation(*id));
  }
}

void checkFiling(const JSONValue& value) {
  if (const auto row = BurstRow::read(value)) {
    require(WorldFilingID::burst(row->key, row->conversationID));
    require(row->firstAt <= row->lastAt && row->messages >= 0);
  }
  try {
    const FilingRead read = FilingRead::read(value);
    for (const auto& space : read.spaces) require(WorldFilingID::space(space.spaceID));
  } catch (const VeltoError& error) {
    require(error.code == VeltoError::Code::unreadable);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::stopOnBrokenRules();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto envelope = WorldPageEnvelope::parse(bytes)) {
    require(text::hasCharacterCount(envelope->id, 1, 64));
  }
  const auto value = JSONValue::tryParse(bytes);
  if (!value) return 0;
  checkScene(*value);
  checkHead(*value);
  checkFiling(*value);
  return 0;
}
