#include "client/caps/cap_change_review.h"

#include <utility>

#include "client/caps/template_gallery.h"

namespace velto {

namespace {

// The most texts of one list looked at.
constexpr std::int64_t kMostTexts = 200;

std::vector<std::string> texts(JSONValueRef value) {
  return jsonStrings(JSONValue::readItems(value, kMostTexts));
}

CapChangeReview::Allows allows(JSONValueRef value) {
  return {JSONValue::readText(value["summary"]), texts(value["does"]), texts(value["limits"])};
}

}  // namespace

std::optional<CapChangeReview> CapChangeReview::read(JSONValueRef change, JSONValueRef tryForms) {
  if (!change) return std::nullopt;
  auto version = JSONValue::readText(change["versionId"]);
  if (!version) return std::nullopt;
  CapChangeReview out;
  out.versionID = std::move(*version);
  out.tryForms = CapTryForm::list(tryForms);
  out.title = JSONValue::readText(change["title"]).value_or("A change");
  out.request = JSONValue::readText(change["request"]);
  out.byAgent = change["byAgent"].boolValue().value_or(false);
  out.answers = texts(change["answers"]);
  out.changes = JSONValue::readText(change["changes"]);
  out.before = allows(change["before"]);
  out.after = allows(change["after"]);
  out.uses = JSONValue::readText(change["uses"]);
  return out;
}

}  // namespace velto
