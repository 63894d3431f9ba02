/*
 * Turns the JSON answers about people of one mail domain into typed records. The read functions
 * pull out display texts and flags, give none when a required part is missing, and otherwise build
 * the record, in several cases through a make function. Those make functions report a broken rule
 * but build the value all the same, so the reads do their own checks first. The section and the
 * full list share the reader of people, which drops bad entries one by one instead of failing the
 * answer.
 */
#include "client/people/same_domain_records.h"

#include <set>
#include <string_view>
#include <utility>

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kLongestHandle = 240;

bool holdsAt(std::string_view text) { return text.find('@') != std::string_view::npos; }

// The display text of `value` when it is a name: present and without "@".
std::optional<std::string> nameText(JSONValueRef value) {
  auto name = JSONValue::readText(value);
  if (name && holdsAt(*name)) return std::nullopt;
  return name;
}

}  // namespace

SameDomainPerson SameDomainPerson::make(std::string handle, std::string name,
                                        std::optional<PersonPicture> picture) {
  VELTO_PRE(!handle.empty() && !name.empty() && !holdsAt(name),
            "a handle, and a name that is not an address");
  return SameDomainPerson{std::move(handle), std::move(name), std::move(picture)};
}

std::vector<SameDomainPerson> SameDomainPerson::readList(JSONValueRef people) {
  std::vector<SameDomainPerson> list;
  std::set<std::string, std::less<>> seen;
  for (const JSONValue& element : reading::items(people, maximumPeople)) {
    const auto* members = element.object();
    if (members == nullptr || members->empty()) continue;
    auto handle = reading::displayText(element["handle"], kLongestHandle);
    if (!handle) continue;
    auto name = nameText(element["name"]);
    if (!name) continue;
    // The handle is recorded only once the name has been read, so an entry with a bad name does
    // not block a later good one with the same handle. Among good entries the first wins. The set
    // takes a copy because the handle is moved into the record below.
    if (!seen.insert(*handle).second) continue;
    // A picture that does not read leaves the person in the list without one.
    list.push_back(
        make(std::move(*handle), std::move(*name), PersonPicture::read(element["picture"])));
  }
  return list;
}

SameDomainConfirm SameDomainConfirm::make(std::string words, bool mails) {
  VELTO_PRE(!words.empty(), "words");
  return SameDomainConfirm{std::move(words), mails};
}

std::optional<SameDomainConfirm> SameDomainConfirm::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  auto words = JSONValue::readText(value["words"]);
  if (!words) return std::nullopt;
  // Only the words are required.
  return make(std::move(*words), reading::flag(value["mails"]));
}

std::optional<SameDomainSection> SameDomainSection::read(JSONValueRef answer) {
  const auto* members = answer.object();
  if (members == nullptr || members->empty()) return std::nullopt;
  auto domain = JSONValue::readText(answer["domain"]);
  if (!domain) return std::nullopt;
  const auto state = answer["state"].string();
  if (state == "listed") {
    auto people = SameDomainPerson::readList(answer["people"]);
    // A listed section with nobody left after the dropped entries counts as nothing to show.
    // SameDomainList::read differs: it keeps an empty page, with its page number and its flag for
    // more.
    if (people.empty()) return std::nullopt;
    return SameDomainSection{
        Listed{std::move(*domain), std::move(people), reading::flag(answer["more"])}};
  }
  if (state == "unproved") return SameDomainSection{Unproved{std::move(*domain)}};
  return std::nullopt;
}

std::optional<SameDomainList> SameDomainList::read(JSONValueRef answer) {
  auto domain = JSONValue::readText(answer["domain"]);
  if (!domain) return std::nullopt;
  if (answer["state"].string() == "listed") {
    return SameDomainList{Listed{std::move(*domain), SameDomainPerson::readList(answer["people"]),
                                 reading::countOrDigits(answer["page"]),
                                 reading::flag(answer["more"])}};
  }
  // The state is not compared here: whatever is not "listed" becomes Unproved if it carries a
  // readable confirm offer, and none otherwise. The section reader, in contrast, asks for the
  // exact word "unproved" and needs no offer.
  if (auto confirm = SameDomainConfirm::read(answer["confirm"])) {
    return SameDomainList{Unproved{std::move(*domain), std::move(*confirm)}};
  }
  return std::nullopt;
}

std::optional<SameDomainTarget> SameDomainTarget::read(JSONValueRef answer) {
  auto name = nameText(answer["name"]);
  auto domain = JSONValue::readText(answer["domain"]);
  if (!name || !domain) return std::nullopt;
  // The conversation id is optional: without one the target is still valid.
  return SameDomainTarget{std::move(*name), std::move(*domain),
                          JSONValue::readText(answer["conversation"]["conversationId"])};
}

SameDomainStanding SameDomainStanding::make(std::string domain, bool proved, bool findable,
                                            std::string title, std::string sub,
                                            std::optional<SameDomainConfirm> confirm,
                                            std::optional<std::string> words) {
  VELTO_PRE(!domain.empty() && !title.empty() && !sub.empty(), "a domain, and the switch's words");
  return SameDomainStanding{std::move(domain), proved,         findable,
                            std::move(title),  std::move(sub), std::move(confirm),
                            std::move(words)};
}

std::optional<SameDomainStanding> SameDomainStanding::read(JSONValueRef answer) {
  auto domain = JSONValue::readText(answer["domain"]);
  auto title = JSONValue::readText(answer["title"]);
  auto sub = JSONValue::readText(answer["sub"]);
  // This test must stay ahead of the dereferences below. The confirm offer and the extra words may
  // be missing without failing the standing.
  if (!domain || !title || !sub) return std::nullopt;
  return make(std::move(*domain), reading::flag(answer["proved"]),
              reading::flag(answer["findable"]), std::move(*title), std::move(*sub),
              SameDomainConfirm::read(answer["confirm"]), JSONValue::readText(answer["words"]));
}

}  // namespace velto
