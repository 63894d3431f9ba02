/*
 * Turns the JSON answer of a layout write into a value the client can hold. The reader settles the
 * doubtful members first, throwing for some and dropping others, and then hands the results to the
 * constructor, which checks version and group against the same limits. A caller that builds the
 * value directly meets only the constructor's checks.
 */
#include "client/directory/directory_layout_answer.h"

#include "client/core/answer_reading.h"
#include "client/core/velto_error.h"
#include "client/directory/directory_fields.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kMaxGroupID = 40;

}  // namespace

DirectoryLayoutAnswer::DirectoryLayoutAnswer(DirectoryLayout arrangement_,
                                             std::optional<std::string> version_,
                                             std::optional<std::string> groupID_,
                                             std::vector<std::string> skipped_)
    : arrangement(std::move(arrangement_)),
      version(std::move(version_)),
      groupID(std::move(groupID_)),
      skipped(std::move(skipped_)) {
  VELTO_PRE(!version || DirectoryLayout::isVersion(*version) || DirectoryLayout::isToken(*version),
            "a version, in its digits, or a move's token");
  VELTO_PRE(!groupID || reading::hasCharacters(*groupID, 1, kMaxGroupID), "a group, by its id");
}

DirectoryLayoutAnswer DirectoryLayoutAnswer::read(const JSONValue& answer,
                                                  std::string_view answerTo) {
  const JSONValueRef arrangement = answer["arrangement"];
  if (arrangement.object() == nullptr) throw VeltoError::unreadable(answerTo);
  std::optional<std::string> version;
  if (const std::optional<std::string_view> text = answer["version"].string()) {
    // A version that is absent or not a string skips this block and leaves none; only a string of
    // the wrong shape rejects the whole answer.
    if (!DirectoryLayout::isVersion(*text) && !DirectoryLayout::isToken(*text)) {
      throw VeltoError::unreadable(answerTo);
    }
    version = std::string(*text);
  }
  std::optional<std::string> groupID = reading::displayText(answer["groupId"], kMaxGroupID);
  std::vector<std::string> skipped;
  if (answer["skipped"].array() != nullptr) {
    for (const JSONValue& element : reading::items(answer["skipped"])) {
      // An element that yields no row key is passed over without failing the answer, and a key
      // answered twice is kept twice.
      if (auto key = directory_fields::rowKey(element)) skipped.push_back(std::move(*key));
    }
  }
  return DirectoryLayoutAnswer(DirectoryLayout::read(arrangement), std::move(version),
                               std::move(groupID), std::move(skipped));
}

}  // namespace velto
