// ChatAPI::search: one page of hits for words in the person's conversations.
#include <optional>
#include <string>
#include <string_view>

#include "client/core/optional_view.h"
#include "client/conversations/chat_api.h"
#include "client/conversations/chat_search_hit.h"
#include "client/core/answer_reading.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kTool = "velto_conversation_search";
constexpr std::size_t kLongestQuery = 200;

// Owns copies of the request's texts, with the optional ones left unset when the request does not
// give them.
struct SearchInput {
  std::string query;
  std::optional<std::string> conversationId;
  std::optional<std::string> discussionId;
  std::optional<std::string> cursor;
  std::optional<std::int64_t> limit;
};
VELTO_STORED_FIELDS(SearchInput, query, conversationId, discussionId, cursor, limit)

std::optional<std::string> copied(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

}  // namespace

ChatSearchPage ChatAPI::search(const ChatSearchRequest& request) const {
  // These are views into the request, which outlives them here; the texts are copied only when the
  // input is built.
  const std::string_view words = request.words;
  const std::optional<std::string_view> conversationID = optionalView(request.conversationID);
  const std::optional<std::string_view> discussionID = optionalView(request.discussionID);
  const std::optional<std::string_view> cursor = optionalView(request.cursor);
  const std::optional<std::int64_t> limit = request.limit;
  // Trimming serves only to refuse blank words. The words are counted and sent untrimmed, so 199
  // letters with a space on each side make 201 characters and are refused.
  VELTO_REQUIRE(!text::trimmed(words).empty() && text::characterCount(words) <= kLongestQuery,
                "words to find, at most 200 characters");
  VELTO_REQUIRE(!conversationID || isConversationID(*conversationID),
                "a conversation is named by its id");
  // A discussion id is accepted only together with a conversation id; the conversation's own form
  // was checked just above.
  VELTO_REQUIRE(!discussionID || conversationID, "a discussion narrows one conversation");
  // No limit at all is allowed and is passed on as unset; the bound of 50 then applies when the
  // results are read.
  VELTO_REQUIRE(!limit || (*limit >= 1 && *limit <= maximumSearchHits), "a page of 1 to 50");
  const JSONValue answer = tools.call<JSONValue>(
      Tool(std::string(kTool)),
      SearchInput{std::string(words), copied(conversationID), copied(discussionID),
                  copied(cursor), limit},
      kTimeout);
  // An empty array is a good answer with no hits; a missing or different member is a failure.
  if (answer["results"].array() == nullptr) throw VeltoError::unreadable(kTool);

  ChatSearchPage page;
  // More results than were asked for are the server's excess: cut, never counted.
  for (const JSONValue& item :
       reading::items(answer["results"], limit.value_or(maximumSearchHits))) {
    // Unreadable results are dropped after the cut, so with a limit of 10 and two bad elements the
    // page holds at most 8 hits. A short page therefore does not show that the search is finished.
    if (auto hit = ChatSearchHit::read(item)) page.hits.push_back(std::move(*hit));
  }
  // The cursor and the total are taken from the answer as the server gives them, without being
  // adjusted for dropped results.
  page.next = JSONValue::readText(answer["next"]);
  page.total = JSONValue::readInt(answer["total"]);
  return page;
}

}  // namespace velto
