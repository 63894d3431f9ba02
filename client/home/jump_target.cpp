// JumpTarget: reading one place a quick jump can open.
#include "client/home/jump_target.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/home/home_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

using home_reading::firstString;

// Turns one list entry into a JumpTarget. JumpTarget::read settles the id, then the title, and
// only then asks detailOf for the detail, because an agent's detail is compared with the finished
// title so that the same text is not shown twice. An entry without a usable id or title gives none
// before make is reached.
std::optional<std::string> detailOf(JSONValueRef json, JumpTarget::Kind kind,
                                     const std::optional<std::string>& handle,
                                     const std::string& title) {
  switch (kind) {
    case JumpTarget::Kind::conversation: {
      if (auto preview = reading::string(json["preview"])) return preview;
      const auto waiting = json["waiting"].intValue();
      // A count of 3 gives "3 waiting", while 0 or less gives no detail.
      if (waiting && *waiting >= 1) return std::to_string(*waiting) + " waiting";
      return std::nullopt;
    }
    case JumpTarget::Kind::agent:
      // For slug "ops" and title "@ops" the handle adds nothing, so the status is tried.
      if (handle && *handle != title) return handle;
      if (auto status = reading::string(json["status"]); status && *status != title) return status;
      return std::nullopt;
    case JumpTarget::Kind::cap:
      return firstString(json, {"state", "handle"});
  }
  return std::nullopt;
}

}  // namespace

JumpTarget JumpTarget::make(Kind kind, std::string id, std::string title,
                            std::optional<std::string> detail) {
  VELTO_PRE(!id.empty() && !title.empty(), "a target has an id and a title");
  return JumpTarget{kind, std::move(id), std::move(title), std::move(detail)};
}

std::optional<JumpTarget> JumpTarget::read(JSONValueRef json, Kind kind) {
  auto id = firstString(json, {"id", "capId"});
  if (!id || id->empty()) return std::nullopt;
  std::optional<std::string> handle;
  if (const auto slug = json["slug"].string()) handle = home_reading::handle(*slug);
  auto titleText = firstString(json, {"title", "label", "name"});
  // The handle stands in only when no title member is a string. A blank "title" does not reach it:
  // it trims to nothing and the entry is dropped.
  if (!titleText) titleText = handle;
  if (!titleText) return std::nullopt;
  std::string title(text::trimmed(*titleText));
  if (title.empty()) return std::nullopt;
  // This must run before the title is moved into make.
  auto detail = detailOf(json, kind, handle, title);
  JumpTarget target = make(kind, std::move(*id), std::move(title), std::move(detail));
  VELTO_POST(!target.title.empty(), "a target has a title");
  return target;
}

}  // namespace velto
