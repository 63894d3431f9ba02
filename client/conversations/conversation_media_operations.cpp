// The route of a media reference and ChatAPI::conversationMedia, which fetches its bytes.
#include <string>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/conversations/conversation_media.h"
#include "client/conversations/conversation_open.h"
#include "client/core/core_client.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

// In bytes: 16 times 1,048,576, twice what a voice memo may take.
constexpr std::int64_t kImageLimit = 16'777'216;
constexpr std::int64_t kAudioLimit = 8'388'608;

}  // namespace

std::vector<URLQueryItem> ConversationMedia::queryItems(
    std::optional<std::string_view> discussionID, ConversationOpenAccess access) const {
  // conversationMedia relies on this test too: it asks for the query before it puts messageID and
  // blockIndex into the path, so an unsound reference throws before a path is built.
  if (!isValid()) throw VeltoError::unreadable("conversation media reference");
  std::vector<URLQueryItem> items{{"revision", std::to_string(revision)},
                                  {"access", std::string(rawValue(access))}};
  // An absent, empty or "Main" discussion has no key and leaves two items; "Abc" adds
  // "discussion_id" with "abc".
  if (auto key = ConversationOpen::discussionKey(discussionID)) {
    items.push_back({"discussion_id", std::move(*key)});
  }
  return items;
}

std::string ChatAPI::conversationMedia(std::string_view target, const ConversationMedia& media,
                                       std::optional<std::string_view> discussionID,
                                       ConversationOpenAccess access) const {
  // The target goes into the path as it stands, so only the forms supportsTarget accepts may get
  // past this point.
  if (!VELTO_PRE(ConversationOpen::supportsTarget(target),
                 "a default, conversation or Space coordinate")) {
    throw UnexpectedFailure();
  }
  // The account is sent along as "expectedAccount" below, so there must be one before the query is
  // put together.
  if (!expectedAccount) {
    throw VeltoError(VeltoError::Code::unauthorized, "Connect the original account.");
  }
  std::vector<URLQueryItem> query = media.queryItems(discussionID, access);
  query.push_back({"expectedAccount", *expectedAccount});
  const std::string path = "/api/v1/conversations/" + std::string(target) + "/open/media/" +
                           media.messageID + "/" + std::to_string(media.blockIndex);
  // The duration, not the media type, chooses the limit; isValid has already tied the two
  // together.
  std::string bytes =
      core->boundedDownload(path, query, media.durationMs ? kAudioLimit : kImageLimit);
  // An empty download counts as a failure, so a caller that gets a result has at least one byte.
  if (bytes.empty()) throw VeltoError::unreadable("conversation media");
  return bytes;
}

}  // namespace velto
