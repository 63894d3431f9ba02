// SyncAnswer: one answer of a model sync pull (a new cookie, the models to reset and the
// changed or deleted objects, SyncChange), the model names this app keeps and the memory-map
// scopes a pull may name.
//
// Not the pull itself (SyncAPI::pull in sync_api.h), nor applying an answer to the host
// app's stores.
#ifndef VELTO_CLIENT_WAITING_SYNC_ANSWER_H_
#define VELTO_CLIENT_WAITING_SYNC_ANSWER_H_

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// One changed or deleted object. A value; equality member by member.
struct SyncChange {
  // The longest object id, in characters.
  static constexpr std::size_t maxID = 200;

  // One of SyncAnswer::models.
  std::string model;
  // The object's id within its model, 1 to 200 characters.
  std::string id;
  // The object's new content for a put; none for a delete.
  std::optional<JSONValue::Object> data;

  // Builds the change from its fields unchanged. Preconditions "a model this app keeps" and
  // "a bounded object id" (1 to 200 characters) are reported when broken; the change is
  // built all the same.
  SyncChange(std::string model, std::string id, std::optional<JSONValue::Object> data);

  // The change of one element of "changes": a non-empty object whose "model" is one of
  // models (exactly), whose "id" is a string of 1 to 200 characters (not trimmed) and whose
  // "op" is "put" with a "data" object, or "delete" (any "data" ignored). None otherwise.
  [[nodiscard]] static std::optional<SyncChange> of(JSONValueRef json);

  friend bool operator==(const SyncChange&, const SyncChange&) = default;
};

// One answer of a pull. A value; equality member by member.
struct SyncAnswer {
  // The longest cookie, in characters.
  static constexpr std::size_t maxCookie = 2000;
  // The most memory-map scopes a pull may name.
  static constexpr std::size_t maxMemoryScopes = 8;
  // The model that is read, never written, by this app.
  static constexpr std::string_view memoryMap = "memory_map";
  // The models read at start-up.
  static constexpr std::array<std::string_view, 11> bootModels{
      "person", "waiting", "space", "card", "board_item", "agent",
      "computer", "session", "cap", "connection", "setting"};
  // Every model this app keeps: the boot models and the memory map.
  static constexpr std::array<std::string_view, 12> models{
      "person", "waiting", "space", "card", "board_item", "agent",
      "computer", "session", "cap", "connection", "setting", "memory_map"};
  static constexpr std::array<std::string_view, 1> readOnlyModels{"memory_map"};
  // The message of an answer of the wrong shape.
  static constexpr std::string_view unreadableMessage = "Velto couldn't read the sync answer.";

  // To be sent back with the next pull; 1 to 2,000 characters.
  std::string cookie;
  // The models the server says to reset.
  std::set<std::string> reset;
  // In the server's order.
  std::vector<SyncChange> changes;

  // Builds the answer from its fields unchanged. Preconditions "a bounded sync cookie",
  // "only known models are reset" and "only known models are changed" are reported when
  // broken; the answer is built all the same.
  SyncAnswer(std::string cookie, std::set<std::string> reset, std::vector<SyncChange> changes);

  // Whether `model` is one of models, exactly.
  [[nodiscard]] static bool isModel(std::string_view model);
  // Whether `scope` is "personal", or "space:" and a ULID (WorldID::ulid).
  [[nodiscard]] static bool isMemoryScope(std::string_view scope);

  // The answer of a pull: "schema_version" a whole number 1 or 2, "cookie" a string of 1 to
  // 2,000 characters (not trimmed) and "changes" an array, else VeltoError unreadable "Velto
  // couldn't read the sync answer.". Of "reset", the string elements that are models; of
  // "changes", every element SyncChange::of reads, in order; the rest is dropped. Neither
  // list names a bound, so each is read up to the house bound (reading::kListBound).
  [[nodiscard]] static SyncAnswer of(JSONValueRef json);

  friend bool operator==(const SyncAnswer&, const SyncAnswer&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_SYNC_ANSWER_H_
