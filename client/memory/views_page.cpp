/*
 * Turns a views answer into a page of summaries and spells a summary's handle. The page decoder
 * has its list elements read by the summary decoder, which is strict about the view's key alone
 * and lenient about the other facts. A malformed optional fact therefore costs one field, while a
 * view without its key costs the whole page.
 */
#include "client/memory/views_page.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/memory/internal/memory_reading.h"

namespace velto {

namespace {

// The rule phrase of a view without its key.
constexpr const char* kViewNamed = "a view is named by its key";

}  // namespace

std::optional<std::string> MemoryViewSummary::handle() const {
  // Presence is tested, not the number, so key "home" at version 0 gives "v/home@0".
  if (!version) return std::nullopt;
  return "v/" + viewKey + "@" + std::to_string(*version);
}

MemoryViewSummary StoredCoding<MemoryViewSummary>::decode(const JSONValue& value,
                                                          StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  const JSONValueRef view = value["view"];
  const auto viewKey = view["viewKey"].string();
  // The key is dereferenced right below, so corrupted() has to leave the function here.
  if (!viewKey || viewKey->empty()) keys.corrupted("view", kViewNamed);

  MemoryViewSummary summary;
  summary.viewKey = std::string(*viewKey);
  summary.id = reading::string(view["id"]).value_or(summary.viewKey);
  summary.freshness = reading::string(value["freshness"]);

  const JSONValueRef version = value["version"];
  const JSONValueRef coverage = value["coverage"];
  JSONValueRef review;
  // The key's presence decides, not its value: a coverage holding "review": null gives no review
  // facts, even when the version's insufficiency has a review.
  if (const JSONValue::Object* members = coverage.object();
      members && members->contains("review")) {
    review = coverage["review"];
  } else {
    review = version["insufficiency"]["review"];
  }

  summary.purpose = reading::string(review["request"]["purpose"]);
  if (!summary.purpose) summary.purpose = reading::string(view["purpose"]);
  if (review["membership"].string() == "explicit") {
    summary.reviewedInputs = reading::whole(review["reviewedCount"]);
  }
  summary.pendingInputs = reading::whole(coverage["pendingChanges"]["count"]);
  summary.nextReviewAt = reading::string(review["nextEligibleAt"]);
  for (const JSONValue& condition :
       reading::items(review["wakeConditions"], memory_internal::listBound)) {
    if (condition["kind"].string() == "response") {
      summary.waitsForResponse = true;
      break;
    }
  }

  summary.version = version["version"].intValue();
  summary.body = reading::string(version["body"]);
  summary.publishedAt = reading::string(version["publishedAt"]);
  summary.workOpen = value["workOpen"].boolValue() == true;
  // Anything but a list leaves the count at 0, the same as an empty list.
  if (value["originalRefs"].array() != nullptr) {
    summary.originals = static_cast<std::int64_t>(reading::items(value["originalRefs"]).size());
  }
  return summary;
}

ViewsPage StoredCoding<ViewsPage>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  ViewsPage page;
  page.views = keys.list<MemoryViewSummary>("views", memory_internal::listBound);
  // The strict read fails the answer on a wrong kind; the bound merely drops a string, such as one
  // of 2,049 characters, and keeps the views.
  page.next = memory_internal::boundedContinuation(keys.optional<std::string>("next"),
                                                   ViewsPage::nextLimit);
  return page;
}

}  // namespace velto
