// Fixtures shared by the world area's tests: an admitted scene and an admitted edition head
// as JSON, to be changed case by case.
#ifndef VELTO_TESTS_CLIENT_WORLD_WORLD_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_WORLD_WORLD_TEST_SUPPORT_H_

#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/world/world_scene.h"

namespace velto::testing {

// A private scene with one context, two items and one link between them.
inline WorldScene admittedScene() {
  WorldScene s;
  s.schemaVersion = 1;
  s.scope = {"private", std::nullopt, "Your world"};
  s.revision = std::string(64, 'z');
  s.observedAt = "2026-12-18T10:00:00Z";
  s.expiresAt = "2026-12-18T10:05:00.250Z";
  s.status = "ready";
  s.contexts = {WorldContext{"c1", "Work", "", "stated", {}}};
  WorldItem item;
  item.role = "subject";
  item.title = "An item";
  item.context = "c1";
  item.provenance = "stated";
  item.id = "i1";
  s.items.push_back(item);
  item.id = "i2";
  s.items.push_back(item);
  s.links = {WorldConnection{"l1", "i1", "i2", "leads to", "recorded", "", {}}};
  s.coverage = {{"mail"}, {"notes"}, {}, 2, 2, 0};
  return s;
}

// The revision of the edition fixtures.
inline const std::string kEditionRevision(64, 'e');

// An admitted edition head as a JSON object, with a lease of 30 seconds.
inline JSONValue admittedHead() {
  return JSONValue::parse(
      R"({"schema":"velto.world.edition/1","revision":")" + kEditionRevision +
      R"(","observedAt":"2026-12-18T10:00:00Z","expiresAt":"2026-12-18T10:00:30Z",)"
      R"("tz":"Europe/Paris","memory":{"status":"ok"},"changes":{"since":"2026-12-17T10:00:00Z"},)"
      R"("capital":{},"places":[{"id":"capital","kind":"capital","href":"/w"}],"agents":[],)"
      R"("machines":[],"waits":{"records":[]},"drawing":{"tiles":["a/b"]}})");
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_WORLD_WORLD_TEST_SUPPORT_H_
