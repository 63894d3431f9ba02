/*
 * Picks the attachments with a UUID id out of a message's blocks, in block order, with their keys
 * rewritten to snake_case; blocks that do not qualify are passed over.
 */
#include "client/conversations/retained_files.h"

#include <algorithm>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "contract/check.h"

namespace velto {

namespace {

bool hasCanonicalIdentity(const JSONValue& block) {
  const auto id = block["attachment_id"].string();
  return id && isUUIDString(*id) && !block["attachmentId"];
}

}  // namespace

std::vector<JSONValue> readRetainedFiles(std::span<const JSONValue> blocks) {
  std::vector<JSONValue> files;
  for (const JSONValue& block : blocks) {
    if (!reading::isFilledObject(block) ||
        !conversations_internal::isString(block["type"], "attachment")) {
      continue;
    }
    // Rewritten before the id is looked up, so a block sent with "attachmentId" is found as well.
    JSONValue rewritten = block.snakeCasingKeys();
    const auto id = rewritten["attachment_id"].string();
    if (!id || !isUUIDString(*id)) continue;
    files.push_back(std::move(rewritten));
    // Only kept files count towards the bound, not skipped blocks.
    if (files.size() == maximumRetainedFiles) break;
  }
  VELTO_POST(std::all_of(files.begin(), files.end(), hasCanonicalIdentity),
             "canonical retained file identities");
  return files;
}

}  // namespace velto
