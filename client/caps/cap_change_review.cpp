/*
 * Builds the review of a proposed version in one pass over the server's change. The version id is
 * read first because it alone decides whether there is a review; every later member falls back to
 * a default or stays empty.
 */
#include "client/caps/cap_change_review.h"

#include <utility>

#include "client/core/answer_reading.h"

namespace velto {

namespace {

// The most texts of one list looked at.
constexpr std::int64_t kMostTexts = 200;

// Serves both "before" and "after"; a side that is missing gives no summary and two empty lists.
CapChangeReview::Allows allows(JSONValueRef value) {
  return {JSONValue::readText(value["summary"]), reading::displayTexts(value["does"], kMostTexts),
          reading::displayTexts(value["limits"], kMostTexts)};
}

}  // namespace

std::optional<CapChangeReview> CapChangeReview::read(JSONValueRef change, JSONValueRef tryForms) {
  if (!change) return std::nullopt;
  auto version = JSONValue::readText(change["versionId"]);
  if (!version) return std::nullopt;
  CapChangeReview out;
  out.versionID = std::move(*version);
  // The forms come from their own argument, not from a member of `change`.
  out.tryForms = CapTryForm::list(tryForms);
  out.title = JSONValue::readText(change["title"]).value_or("A change");
  out.request = JSONValue::readText(change["request"]);
  out.byAgent = reading::flag(change["byAgent"]);
  out.answers = reading::displayTexts(change["answers"], kMostTexts);
  out.changes = JSONValue::readText(change["changes"]);
  out.before = allows(change["before"]);
  out.after = allows(change["after"]);
  out.uses = JSONValue::readText(change["uses"]);
  return out;
}

}  // namespace velto
