// The publishing records and the operations of CapsAPI that publish a cap and undo it.
#include "client/caps/cap_publish.h"

#include <set>
#include <utility>

#include "client/caps/cap_link.h"
#include "client/caps/caps_api.h"
#include "client/caps/internal/run_failure.h"
#include "client/core/answer_reading.h"
#include "client/core/clock.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr const char* kTool = "velto_cap_publish";

struct PublishInput {
  std::string capId;
  std::string name;
  std::string under;
  bool publish = true;
  // `publish` leaves this at true, which is why it looks for a held answer before it reads a
  // status.
  bool hold = true;
  bool askWrites = false;
  std::optional<std::string> publicName;
  std::optional<std::vector<std::string>> tags;
};
VELTO_STORED_FIELDS(PublishInput, capId, name, under, publish, hold, askWrites, publicName, tags)

struct UndoInput {
  // Undoing goes through the same tool as publishing: `publish` stays true and `undo` marks the
  // difference.
  std::string capId;
  bool publish = true;
  bool undo = true;
};
VELTO_STORED_FIELDS(UndoInput, capId, publish, undo)

bool orgsOnce(const std::vector<CapPublishOffer::Org>& orgs) {
  std::set<std::string_view> ids;
  for (const auto& org : orgs) {
    if (!ids.insert(org.id).second) return false;
  }
  return true;
}

// Compares code points, so upper-case and accented letters fail.
bool isNameScalar(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'-';
}

}  // namespace

CapPublishOffer::CapPublishOffer(std::string name, std::vector<Org> orgs,
                                 std::optional<std::string> directory)
    : name(std::move(name)), orgs(std::move(orgs)), directory(std::move(directory)) {
  // `this->` matters: the parameters have the same names and have been moved from by now.
  VELTO_PRE(!this->orgs.empty() && orgsOnce(this->orgs), "some orgs, each once");
}

std::optional<CapPublishOffer> CapPublishOffer::read(JSONValueRef value) {
  if (!value || value->object() == nullptr) return std::nullopt;
  auto name = JSONValue::readText(value["name"]);
  if (!name) return std::nullopt;
  std::vector<Org> orgs;
  // Owns its strings, because each id is moved into its org right after the test; views would be
  // left pointing at moved-from text.
  std::set<std::string> seen;
  for (const JSONValue& item : reading::items(value["orgs"], maxOrgsRead)) {
    const auto* object = item.object();
    if (object == nullptr || object->empty()) continue;
    auto id = JSONValue::readText(item["id"]);
    // The first org of an id wins: ids a, b, a give two orgs, and a keeps the name it had first.
    if (!id || !seen.insert(*id).second) continue;
    orgs.push_back(Org{std::move(*id),
                       JSONValue::readText(item["name"]).value_or(std::string(Org::unnamed)),
                       JSONValue::readText(item["publicName"]), reading::flag(item["admin"])});
  }
  if (orgs.empty()) return std::nullopt;
  VELTO_POST(orgsOnce(orgs), "each org once");
  return CapPublishOffer(std::move(*name), std::move(orgs),
                         JSONValue::readText(value["directory"]));
}

bool CapPublishOffer::isName(std::string_view text, std::int64_t most) {
  // Must come before the cast below, where a negative `most` would turn into a huge length.
  if (!VELTO_PRE(most > 0, "a longest name")) return false;
  if (text.empty() || !text::hasCharacterCount(text, 1, static_cast<std::size_t>(most))) return false;
  // Length is counted in characters but the alphabet is tested scalar by scalar, so a plain letter
  // followed by a combining accent fails on the accent.
  for (const char32_t scalar : text::Scalars(text)) {
    if (!isNameScalar(scalar)) return false;
  }
  return true;
}

CapPublishRequest::CapPublishRequest(std::string capID, std::string name, std::string under,
                                     std::optional<std::string> publicName, bool askWrites,
                                     std::vector<std::string> tags)
    : capID(std::move(capID)),
      name(std::move(name)),
      under(std::move(under)),
      publicName(std::move(publicName)),
      askWrites(askWrites),
      tags(std::move(tags)) {
  const bool named = VELTO_PRE(text::hasCharacterCount(this->capID, 1, maxCapID) &&
                                   CapPublishOffer::isName(this->name, maxName) &&
                                   !this->under.empty(),
                               "a cap, an address name and an org");
  // Each rule is checked into its own variable before they are joined, so one broken rule does not
  // keep the others from being reported.
  const bool publicNamed =
      VELTO_PRE(!this->publicName || CapPublishOffer::isName(*this->publicName, maxPublicName),
                "a public name of lowercase letters, digits and hyphens");
  bool tagsFit = this->tags.size() <= maxTags;
  for (const std::string& tag : this->tags) tagsFit = tagsFit && text::hasCharacterCount(tag, 1, maxTag);
  tagsFit = VELTO_PRE(tagsFit, "at most ten tags");
  // Worked out once, here. Changing a member afterwards does not update it, so build a new request
  // instead.
  sound = named && publicNamed && tagsFit;
}

std::vector<std::string> CapPublishRequest::tagsOf(std::string_view typed) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  std::size_t start = 0;
  // Takes the text from `start` up to `end`. `start` is captured by reference, so the loop must
  // move it only after the call. For "Tea, tea", piece(3) keeps "tea", `start` becomes 4, and
  // piece(8) trims " tea" to a repeat and drops it.
  const auto piece = [&](std::size_t end) {
    // Counts tags kept, not pieces seen, so empty and repeated pieces do not use up the ten.
    if (out.size() >= maxTags) return;
    // Newlines are trimmed too, so a pasted list of lines gives clean tags.
    std::string tag = text::lowercased(text::trimmed(typed.substr(start, end - start)));
    // The length test comes first, so only fitting tags enter `seen`; the insertion copies the
    // tag, which leaves it free to be moved into `out`.
    if (text::hasCharacterCount(tag, 1, maxTag) && seen.insert(tag).second) out.push_back(std::move(tag));
  };
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (typed[i] == ',') {
      piece(i);
      start = i + 1;
    }
  }
  // The last piece has no comma after it. For an empty text this is the only piece, and it is
  // dropped as too short.
  piece(typed.size());
  VELTO_POST(out.size() <= maxTags, "at most ten tags");
  return out;
}

CapPublished CapsAPI::publish(const CapPublishRequest& request, const Clock* clock) const {
  VELTO_REQUIRE(request.sound, "a cap, an address and tags as they may be");
  PublishInput input;
  input.capId = request.capID;
  input.name = request.name;
  input.under = request.under;
  input.askWrites = request.askWrites;
  input.publicName = request.publicName;
  // Without tags the member stays unset rather than being an empty list.
  if (!request.tags.empty()) input.tags = request.tags;
  const auto answer = tools.call<JSONValue>(kTool, input, kTimeout);
  // Read after the call returns, so `now` is the moment of the reply and not of the request. A
  // null `clock` means the system clock.
  const Date now = clock ? clock->now() : Clock::system()->now();
  if (auto held = HeldAllow::of(answer, now)) {
    const auto* undoCap = held->undoInput.find("capId");
    // The undo that came with the answer must name this same tool and this same cap. Otherwise
    // undoing could act on another cap, so the answer is refused as unreadable.
    if (held->undoTool.rawValue != kTool || undoCap == nullptr ||
        undoCap->string() != std::optional<std::string_view>(request.capID)) {
      throw VeltoError::unreadable(kTool);
    }
    return CapPublished{std::move(*held)};
  }
  const auto status = answer["status"].string();
  if (status == std::optional<std::string_view>("published")) {
    // An address the host may not open is dropped, and the outcome is still published, only
    // without a `url`.
    return CapPublished{
        CapPublished::Published{CapLink::openable(JSONValue::readText(answer["url"]))}};
  }
  if (status == std::optional<std::string_view>("proposed")) {
    return CapPublished{CapPublished::Proposed{}};
  }
  // Reached by an unknown status and by one that is missing or not a text, since an empty optional
  // equals neither word above.
  throw VeltoError::unreadable(kTool);
}

void CapsAPI::undoPublish(const std::string& capId) const {
  VELTO_REQUIRE(text::hasCharacterCount(capId, 1, maxCapID), "a cap is named by its id");
  // The reply carries nothing to return; it is only checked, and one that is not OK throws.
  caps_internal::throwIfNotOK(tools.call<JSONValue>(kTool, UndoInput{capId}, kTimeout));
}

}  // namespace velto
