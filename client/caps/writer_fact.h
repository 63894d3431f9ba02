// WriterFact: one fact the cap writer remembers about the person, read leniently, and the
// readers of what a cap writer's answer says it remembered, used and did not keep.
//
// Not the operations that list, change and forget facts (cap_writer_memory_api.h).
#ifndef VELTO_CLIENT_CAPS_WRITER_FACT_H_
#define VELTO_CLIENT_CAPS_WRITER_FACT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// One remembered fact. A value; equality member by member; identified by `handle`.
struct WriterFact {
  // The most elements read from one list of an answer; later ones are never read.
  static constexpr std::int64_t maxItemsRead = 1000;
  // The longest handle read, in characters.
  static constexpr std::size_t maxHandle = 200;

  // Begins with "o/"; CapWriterMemoryAPI::forget names the fact by it.
  std::string handle;
  // What the fact is about.
  std::string about;
  std::string value;
  // The fact in words.
  std::string words;
  // The person said it ("saidBy" exactly "person").
  bool saidByPerson = false;
  // The line that shows the fact.
  std::optional<std::string> line;
  std::optional<Date> at;

  // The fact of a non-empty object whose "handle" (beginning with "o/", at most 200
  // characters), "about", "value" and "words" read as display text; none for anything else.
  // An "at" that is not a readable time leaves `at` none.
  [[nodiscard]] static std::optional<WriterFact> read(JSONValueRef json);

  // The facts a cap writer's answer remembered ("remembered"), in order; facts that do not
  // read, and facts without a line, are left out. Nothing is made unique.
  [[nodiscard]] static std::vector<WriterFact> remembered(JSONValueRef answer);
  // The lines of the facts it used ("usedFacts": the display text "line" of each non-empty
  // object), in order.
  [[nodiscard]] static std::vector<std::string> used(JSONValueRef answer);
  // The texts of what it did not keep ("notKept", the display texts of its first elements).
  [[nodiscard]] static std::vector<std::string> notKept(JSONValueRef answer);

  friend bool operator==(const WriterFact&, const WriterFact&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_WRITER_FACT_H_
