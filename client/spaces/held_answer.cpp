// A held answer of a space and its reader.
#include "client/spaces/held_answer.h"

#include <utility>

#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

// The string `json` unchanged, or the empty text.
std::string stringOrEmpty(JSONValueRef json) {
  const auto text = json.string();
  return text ? std::string(*text) : std::string();
}

}  // namespace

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
  return make(std::move(*id), stringOrEmpty(json["text"]),
              guest ? std::move(*guest) : std::string(unnamedGuest),
              stringOrEmpty(answered["text"]), space_reading::flag(json["publicationReview"]));
}

}  // namespace velto
