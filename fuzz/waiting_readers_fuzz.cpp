// Arbitrary bytes, read as JSON, through the readers of what waits, of the activity stream and
// of model sync: the waiting read and the read without an item or fold, a waiting action, a
// use review, the decoded stream and approval history answers and a sync answer;
// the bytes themselves also go through the directory row key tests. A reader may refuse only
// as it says (VeltoError unreadable for the waiting read, DecodingError for decoded answers,
// none for the lenient readers); it must never crash, throw anything else or report a broken
// rule, and what it keeps must meet the rules its record states.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/velto_error.h"
#include "client/directory/directory_row_key.h"
#include "client/waiting/approval_history.h"
#include "client/waiting/stream_api.h"
#include "client/waiting/sync_answer.h"
#include "client/waiting/use_review.h"
#include "client/waiting/waiting_read.h"
#include "contract/contract.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace velto;
using fuzz::require;

void checkAction(const WaitingReadAction& action) {
  require(!action.label.empty() && !action.id.empty());
  require(action.open.has_value() != action.tool.has_value());
  require(action.tool || (!action.holdable && !action.choice));
  if (action.open) require(WaitingRead::path(JSONValue(*action.open)) == action.open);
  if (action.tool) require(WaitingReadTool::isName(action.tool->name.rawValue));
  if (action.choice) require(!action.choice->options.empty());
}

void checkRead(const JSONValue& value) {
  WaitingRead read;
  try {
    read = WaitingRead::of(value);
  } catch (const VeltoError& error) {
    require(error.code == VeltoError::Code::unreadable);
    return;
  }
  require(read.groups.size() <= WaitingRead::maxGroups);
  require(read.unreadable >= 0 && (!read.count || *read.count >= 0));
  require(WaitingRead::path(JSONValue(read.askLess)).has_value());
  std::unordered_set<std::string> ids;
  for (const auto& group : read.groups) {
    require(group.items.size() <= WaitingRead::maxGroupItems);
    for (const auto& item : group.items) {
      require(ids.insert(item.id).second);
      require(!item.place || item.counted);
      for (const auto& action : item.actions) checkAction(action);
    }
    std::unordered_set<std::string> folded;
    for (const auto& fold : group.folds) {
      require(!fold.itemIDs.empty());
      for (const auto& id : fold.itemIDs) require(folded.insert(id).second);
      for (const auto& action : fold.actions) checkAction(action);
    }
  }
  for (const auto& entry : read.cleared) {
    if (entry.bringBack) require(entry.bringBack->tool.has_value());
  }
  // Taking the first item, then the first fold, off keeps every rule of the read.
  if (read.groups.empty()) return;
  const auto& group = read.groups.front();
  for (const std::string& id : {group.items.empty() ? std::string() : group.items.front().id,
                                group.folds.empty() ? std::string() : group.folds.front().id}) {
    if (id.empty()) continue;
    const WaitingRead narrowed = read.withoutItem(id);
    require(narrowed.shown() < read.shown());
    require(!narrowed.count || (*narrowed.count >= 0 && read.count &&
                                *narrowed.count <= *read.count));
    for (const auto& kept : narrowed.groups) require(!kept.items.empty());
  }
}

void checkSync(const JSONValue& value) {
  try {
    const SyncAnswer answer = SyncAnswer::of(value);
    require(!answer.cookie.empty());
    for (const auto& model : answer.reset) require(SyncAnswer::isModel(model));
    for (const auto& change : answer.changes) {
      require(SyncAnswer::isModel(change.model) && !change.id.empty());
    }
  } catch (const VeltoError& error) {
    require(error.code == VeltoError::Code::unreadable);
  }
}

void checkDecoded(const JSONValue& value) {
  try {
    (void)StoredForm::decode<StreamPage>(value);
  } catch (const DecodingError&) {
  }
  try {
    (void)StoredForm::decode<StreamDetail>(value);
  } catch (const DecodingError&) {
  }
  try {
    (void)StoredForm::decode<StreamAPI::Answer>(value);
  } catch (const DecodingError&) {
  }
  try {
    const auto page = StoredForm::decode<ApprovalHistoryPage>(value);
    require(page.entries.size() <= ApprovalHistoryPage::maxEntries);
  } catch (const DecodingError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = [] {
    Contract::onFailure([](const ContractViolation&) { std::abort(); });
    return true;
  }();
  (void)installed;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (DirectoryRowKey::isPlaceable(bytes)) require(DirectoryRowKey::isArchivable(bytes));
  if (DirectoryRowKey::isArchivable(bytes)) require(DirectoryRowKey::isReadable(bytes));
  const auto value = JSONValue::tryParse(bytes);
  if (!value) return 0;
  checkRead(*value);
  if (const auto action = WaitingReadAction::read(*value)) checkAction(*action);
  if (const auto review = UseReview::of(*value, "u1")) {
    if (review->command) require(UseReview::isHash(review->command->sha256));
  }
  checkDecoded(*value);
  checkSync(*value);
  return 0;
}
