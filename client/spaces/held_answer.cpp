// A held answer of a space and its reader.
#include "client/spaces/held_answer.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

// Builds a held answer from its values or reads one from the server's JSON. read() gives up early
// without an id and otherwise ends in make(), so both ways meet the same id check.
HeldAnswer HeldAnswer::make(std::string id, std::string text, std::string guest,
                            std::string answering, bool publicationReview) {
  VELTO_PRE(!id.empty(), "an answer has an id");
  return HeldAnswer{.id = std::move(id),
                    .text = std::move(text),
                    .publicationReview = publicationReview,
                    .guest = std::move(guest),
                    .answering = std::move(answering)};
}

std::optional<HeldAnswer> HeldAnswer::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  auto id = JSONValue::readText(json["answerId"]);
  if (!id) return std::nullopt;
  const JSONValueRef answered = json["answers"];
  auto guest = JSONValue::readText(answered["author"]);
  return make(std::move(*id), reading::string(json["text"]).value_or(""),
              guest ? std::move(*guest) : std::string(unnamedGuest),
              reading::string(answered["text"]).value_or(""),
              reading::flag(json["publicationReview"]));
}

}  // namespace velto
