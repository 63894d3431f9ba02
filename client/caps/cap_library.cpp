// The operations of CapsAPI on the template library: searching the gallery and what one of
// the person's keys makes possible.
#include <set>
#include <string>
#include <utility>

#include "client/caps/caps_api.h"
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
constexpr const char* kTool = "velto_cap_gallery";
constexpr std::size_t kLongestQuery = 200;
constexpr std::size_t kLongestCategory = 60;
constexpr std::size_t kLongestKeyID = 40;
constexpr std::size_t kMostReadyCards = 3;

struct GalleryInput {
  std::optional<std::string> q;
  std::optional<std::string> category;
  std::optional<bool> all;
};
VELTO_STORED_FIELDS(GalleryInput, q, category, all)

struct MadeWithInput {
  std::string keyId;
};
VELTO_STORED_FIELDS(MadeWithInput, keyId)

bool eachOnce(const TemplateGallery& gallery) {
  // Holds views of the ids, not copies, so the gallery must outlive the set; it does, as the set
  // ends with this call.
  std::set<std::string_view> ids;
  // One set spans both lists, so a template that is in `ready` and again in `connect` counts as a
  // repeat.
  for (const auto* cards : {&gallery.ready, &gallery.connect}) {
    for (const TemplateCard& card : *cards) {
      if (!ids.insert(card.id).second) return false;
    }
  }
  return true;
}

}  // namespace

TemplateGallery CapsAPI::gallery(const CapsGalleryRequest& request) const {
  const auto& query = request.query;
  const auto& category = request.category;
  const auto& all = request.all;
  // A view into the request's own text; it is copied only when put into the input below.
  const std::string_view words = query ? text::trimmed(*query) : std::string_view();
  // The query is measured after trimming, the category as given: 200 letters with spaces around
  // them pass as a query.
  VELTO_REQUIRE(text::characterCount(words) <= kLongestQuery &&
                         (!category || text::characterCount(*category) <= kLongestCategory),
                     "short words and a category");
  GalleryInput input;
  // A query of nothing but white space is left unset, as if none had been given.
  if (!words.empty()) input.q = std::string(words);
  input.category = category;
  // Set only to true; otherwise the member stays unset and false is never sent.
  if (all) input.all = true;
  const auto answer = tools.call<JSONValue>(kTool, input, kTimeout);
  TemplateGallery gallery = TemplateGallery::read(answer);
  // A repeated id fails the whole call; no list with the repeat removed is returned.
  if (!VELTO_POST(eachOnce(gallery), "each template once")) throw UnexpectedFailure();
  return gallery;
}

TemplateMadeWith CapsAPI::madeWith(const std::string& keyID) const {
  VELTO_REQUIRE(!keyID.empty() && text::characterCount(keyID) <= kLongestKeyID,
                     "a key, by its id");
  const auto answer = tools.call<JSONValue>(kTool, MadeWithInput{keyID}, kTimeout);
  // A missing service name does not fail the answer; the fallback name stands in for it.
  std::string service = JSONValue::readText(answer["key"]["service"])
                            .value_or(std::string(TemplateMadeWith::unnamedService));
  std::vector<TemplateCard> cards;
  for (const JSONValue& item : reading::items(answer["cards"], TemplateCard::maxCardsRead)) {
    auto card = TemplateCard::read(item);
    // Cards that do not read or are not ready are dropped before the count below. Five cards of
    // which three are ready pass; four ready ones make the answer unreadable.
    if (card && card->ready) cards.push_back(std::move(*card));
  }
  // More ready cards than the three asked for is an answer this client cannot show as sent.
  if (cards.size() > kMostReadyCards) throw VeltoError::unreadable(kTool);
  std::vector<TemplateOffer> offers;
  for (const JSONValue& item :
       reading::items(answer["offers"], TemplateCard::maxCardsRead)) {
    // An offer that does not read is skipped and the rest are kept, with no check on how many
    // remain.
    if (auto offer = TemplateOffer::read(item)) offers.push_back(std::move(*offer));
  }
  return TemplateMadeWith(std::move(service), std::move(cards), std::move(offers));
}

}  // namespace velto
