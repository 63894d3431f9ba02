// What waits on the person, as the voice assistant and the widget read it.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/assistant/assistant_actions.h"
#include "client/conversations/card.h"
#include "client/conversations/card_page.h"
#include "client/conversations/chat_api.h"
#include "client/core/task.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

constexpr std::int64_t kTitleLimit = 80;
// Enough cards to fill the titles; the total comes from the page's own count, so a small page is
// sufficient.
constexpr std::int64_t kShownCards = 3;
constexpr std::int64_t kWaitingCards = 100;

}  // namespace

AssistantWaiting AssistantActions::waiting() const {
  const ChatAPI chat = api.chat();
  std::optional<CardPage> page;
  std::vector<WaitingQuestion> questions;
  {
    // Each task writes only its own local, `page` or `questions`, so no lock is needed. Both are
    // declared outside this block and must not be read before waitAll() has returned.
    TaskGroup reads;
    reads.spawn([&] {
      page = chat.cards(
          {.state = CardState::waiting, .limit = kShownCards, .needsInput = true});
    });
    reads.spawn([&] { questions = chat.waitingQuestions(std::nullopt); });
    reads.waitAll();
  }
  std::int64_t open = 0;
  std::vector<std::string> titles;
  for (const Card& card : page->cards) {
    if (!card.waiting()) continue;
    // Counted before the title filter: an "edge" card adds to the number though its title is never
    // shown.
    ++open;
    const bool shown = card.source != "edge" && !card.edgeRequest();
    if (shown && titles.size() < AssistantWaiting::mostTitles) {
      titles.push_back(shortened(card.title, kTitleLimit));
    }
  }
  const auto asked = static_cast<std::int64_t>(questions.size());
  // The page's count includes the questions, so they are taken off to avoid counting them twice.
  // With a count of 7, 2 questions and 3 waiting cards this is max(5, 3) = 5; with no count and 1
  // question it is max(-1, 3) = 3, never below zero.
  const std::int64_t cards = std::max(page->waitingOnYou.value_or(0) - asked, open);
  return AssistantWaiting::make(cards, asked, std::move(titles));
}

std::vector<Card> AssistantActions::waitingCards() const {
  // One page only: waiting cards beyond the first 100 are not fetched.
  const CardPage page = api.chat().cards(
      {.state = CardState::waiting, .limit = kWaitingCards, .needsInput = true});
  std::vector<Card> cards;
  std::set<std::string> ids;
  bool once = true;
  for (const Card& card : page.cards) {
    if (!card.waiting()) continue;
    // The insert stands left of && so that it runs for each card, even after a repeat was found.
    once = ids.insert(card.id).second && once;
    cards.push_back(card);
  }
  if (!VELTO_POST(once, "each card once")) throw UnexpectedFailure();
  return cards;
}

}  // namespace velto
