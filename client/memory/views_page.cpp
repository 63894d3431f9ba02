#include "client/memory/views_page.h"

#include <utility>

#include "client/memory/internal/memory_reading.h"

namespace velto {

namespace {

using memory_internal::stringOf;

// The rule phrase of a view without its key.
constexpr const char* kViewNamed = "a view is named by its key";

// A whole number below 9e15 in magnitude that is not negative; none otherwise.
std::optional<std::int64_t> count(JSONValueRef value) {
  const auto number = value.intValue();
  if (!number || *number < 0) return std::nullopt;
  return number;
}

}  // namespace

std::optional<std::string> MemoryViewSummary::handle() const {
  if (!version) return std::nullopt;
  return "v/" + viewKey + "@" + std::to_string(*version);
}

MemoryViewSummary StoredCoding<MemoryViewSummary>::decode(const JSONValue& value,
                                                          StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  const JSONValueRef view = value["view"];
  const auto viewKey = view["viewKey"].string();
  if (!viewKey || viewKey->empty()) keys.corrupted("view", kViewNamed);

  MemoryViewSummary summary;
  summary.viewKey = std::string(*viewKey);
  summary.id = stringOf(view["id"]).value_or(summary.viewKey);
  summary.freshness = stringOf(value["freshness"]);

  const JSONValueRef version = value["version"];
  const JSONValueRef coverage = value["coverage"];
  JSONValueRef review;
  if (const JSONValue::Object* members = coverage.object();
      members && members->contains("review")) {
    review = coverage["review"];
  } else {
    review = version["insufficiency"]["review"];
  }

  summary.purpose = stringOf(review["request"]["purpose"]);
  if (!summary.purpose) summary.purpose = stringOf(view["purpose"]);
  if (review["membership"].string() == "explicit") {
    summary.reviewedInputs = count(review["reviewedCount"]);
  }
  summary.pendingInputs = count(coverage["pendingChanges"]["count"]);
  summary.nextReviewAt = stringOf(review["nextEligibleAt"]);
  for (const JSONValue& condition :
       JSONValue::readItems(review["wakeConditions"], memory_internal::listBound)) {
    if (condition["kind"].string() == "response") {
      summary.waitsForResponse = true;
      break;
    }
  }

  summary.version = version["version"].intValue();
  summary.body = stringOf(version["body"]);
  summary.publishedAt = stringOf(version["publishedAt"]);
  summary.workOpen = value["workOpen"].boolValue() == true;
  if (const JSONValue::Array* refs = value["originalRefs"].array()) {
    summary.originals = static_cast<std::int64_t>(refs->size());
  }
  return summary;
}

ViewsPage StoredCoding<ViewsPage>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  ViewsPage page;
  page.views = memory_internal::requiredItems<MemoryViewSummary>(value, path, "views");
  page.next = memory_internal::boundedContinuation(keys.optional<std::string>("next"),
                                                   ViewsPage::nextLimit);
  return page;
}

}  // namespace velto
