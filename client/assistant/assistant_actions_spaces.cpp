// The person's spaces and sending into a space's chat, as the voice assistant does them.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/assistant/assistant_actions.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

// Counted on the trimmed text, so surrounding white space does not use up the limit.
constexpr std::size_t kLongestText = 10'000;
constexpr std::size_t kLongestKey = 200;

constexpr std::string_view kSayWhatToSend = "Say what to send, in under 10,000 characters.";
constexpr std::string_view kNotYourSpace = "That space isn't one of yours.";
constexpr std::string_view kNoChat = "That space has no chat yet.";

}  // namespace

std::vector<SpaceSummary> AssistantActions::spaces() const {
  std::vector<SpaceSummary> listed = api.spaces().list({});
  std::vector<SpaceSummary> spaces;
  std::set<std::string, std::less<>> seen;
  for (SpaceSummary& space : listed) {
    // The id is copied into `seen` before the space is moved out. Listed ids a, b, a give a, b, in
    // the order of their first appearance.
    if (seen.insert(space.id).second) spaces.push_back(std::move(space));
  }
  // A second set over the result itself checks the promise independently of `seen`. `listed` can't
  // serve for this, since its kept spaces have been moved from.
  std::set<std::string, std::less<>> ids;
  bool once = true;
  for (const SpaceSummary& space : spaces) once = ids.insert(space.id).second && once;
  if (!VELTO_POST(once, "each space once")) throw UnexpectedFailure();
  return spaces;
}

void AssistantActions::send(std::string_view space, std::string_view text,
                            std::string_view key) const {
  const std::string_view words = text::trimmed(text);
  if (!reading::hasCharacters(words, 1, kLongestText)) {
    throw VeltoError::invalidInput(std::string(kSayWhatToSend));
  }
  // The key comes from the calling code and not from the person, so a bad one is an
  // UnexpectedFailure rather than words to speak. It is measured untrimmed, because it is sent
  // exactly as given.
  if (!VELTO_PRE(reading::hasCharacters(key, 1, kLongestKey), "a client message key")) {
    throw UnexpectedFailure();
  }
  // Checked before the id goes into the discussions request, so a malformed id costs no call.
  if (!isPlainID(space)) throw VeltoError(VeltoError::Code::notFound, std::string(kNotYourSpace));
  const SpacesAPI spaces = api.spaces();
  const SpaceDiscussions discussions = spaces.discussions(std::string(space));
  // The message is addressed to this conversation, not to the space id, so without a usable one
  // there is nowhere to send. The first test also guards the dereference in the second.
  if (!discussions.conversationID || !isPlainID(*discussions.conversationID)) {
    throw VeltoError(VeltoError::Code::notFound, std::string(kNoChat));
  }
  (void)spaces.send({.conversationID = *discussions.conversationID, .key = std::string(key),
                     .text = std::string(words), .discussion = std::string(SpaceDiscussions::main)});
}

}  // namespace velto
