/*
 * Reads tool answers into checked records. The org readers are strict about what identifies a
 * thing, giving none without a usable id, and lenient about the rest, where they fall back to a
 * default or leave a member empty. AccountOrgs::read runs AccountOrg::read on the listed orgs and
 * on the current one, and AccountOrg::read ends in the constructor, which tests the rules again. A
 * bad or repeated entry in a list is skipped and the first one kept, so it does not cost the whole
 * answer. Nothing is shared between calls.
 */
#include "client/account/account_records.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "contract/check.h"

namespace velto {

namespace {

// Whether no two orgs share an id and `active` is the id of one of them.
bool orgsHoldActiveOnce(const AccountOrgs& orgs) {
  // Views into the ids of orgs, valid because orgs outlives the set. With no orgs at all the final
  // lookup fails, so an empty list breaks the rule too.
  std::set<std::string_view> seen;
  for (const AccountOrg& org : orgs.orgs) {
    if (!seen.insert(org.id).second) return false;
  }
  return seen.contains(orgs.active);
}

}  // namespace

// ---- AccountOrg and AccountOrgs

AccountOrg::AccountOrg(std::string id, std::string name, bool personal,
                       std::optional<std::string> role, std::optional<OrgMark> mark)
    : id(std::move(id)),
      name(std::move(name)),
      personal(personal),
      role(std::move(role)),
      mark(std::move(mark)) {
  // The parameters share their names with the members and have been moved from by now, so this->
  // is needed to test the stored values.
  VELTO_PRE(org_rules::isOrgID(this->id), "an org by its id");
  VELTO_PRE(org_rules::isNamed(this->name, this->personal),
            "an org is named; a personal org is Personal");
  VELTO_PRE(org_rules::isRole(this->role), "admin or member");
}

std::optional<AccountOrg> AccountOrg::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  const auto id = json["id"].string();
  if (!id || !org_rules::isOrgID(*id)) return std::nullopt;
  // The boolean decides when there is one and kind only fills in: personal false with kind
  // "personal" gives false.
  const bool personal = reading::flag(json["personal"], json["kind"].string() == "personal");
  std::optional<std::string> name = reading::trimmedText(json["name"], 120);
  std::optional<std::string> role;
  // A role other than the two falls through to admin: role "owner" with admin true becomes
  // "admin". With neither usable the role stays none, which is not the same as member.
  if (const auto given = json["role"].string(); given && (*given == "admin" || *given == "member")) {
    role = std::string(*given);
  } else if (const auto admin = json["admin"].boolValue()) {
    role = *admin ? "admin" : "member";
  }
  // A sent name is ignored for a personal org, since the constructor's naming rule ties the two.
  std::string shown = personal ? std::string(personalName) : name.value_or("An org");
  // The initializer tests its rules on the value read.
  return AccountOrg(std::string(*id), std::move(shown), personal, std::move(role),
                    OrgMark::read(json["mark"]));
}

std::optional<AccountOrgs> AccountOrgs::read(const JSONValue& answer) {
  if (!reading::isFilledObject(answer)) return std::nullopt;
  auto person = reading::stringOfLength(answer["person"]["id"], 1, 200);
  if (!person || containsSpaceOrControl(*person)) return std::nullopt;
  std::vector<AccountOrg> orgs;
  std::set<std::string, std::less<>> ids;
  for (const JSONValue& element : reading::items(answer["orgs"], 100)) {
    auto org = AccountOrg::read(element);
    if (!org || ids.contains(org->id)) continue;
    ids.insert(org->id);
    orgs.push_back(std::move(*org));
  }
  std::string active;
  // The current org need not be in the list; it is appended when absent, so active is always the
  // id of one of orgs.
  if (auto current = AccountOrg::read(answer["org"])) {
    active = current->id;
    if (!ids.contains(current->id)) orgs.push_back(std::move(*current));
  } else if (orgs.empty()) {
    // No org could be active, and front() below needs at least one.
    return std::nullopt;
  } else {
    const auto personal = std::find_if(orgs.begin(), orgs.end(),
                                       [](const AccountOrg& org) { return org.personal; });
    // A list of A and personal P gives P; without a personal org it gives A, the first.
    active = personal != orgs.end() ? personal->id : orgs.front().id;
  }
  AccountOrgs result{std::move(*person), std::move(orgs), std::move(active)};
  VELTO_POST(orgsHoldActiveOnce(result), "each org once, the one worked in among them");
  return result;
}

std::optional<AccountOrg> AccountOrgs::personal() const {
  const auto found =
      std::find_if(orgs.begin(), orgs.end(), [](const AccountOrg& org) { return org.personal; });
  if (found == orgs.end()) return std::nullopt;
  return *found;
}

// ---- AccountSelf

AccountSelf::AccountSelf(std::optional<std::string> name, std::vector<std::string> aliases,
                         std::optional<std::string> timeZone)
    : name(std::move(name)), aliases(std::move(aliases)), timeZone(std::move(timeZone)) {
  // A set drops repeats, so "a", "b", "a" gives 2 against 3 and fails.
  VELTO_PRE(std::set<std::string_view>(this->aliases.begin(), this->aliases.end()).size() ==
                this->aliases.size(),
            "each alias once");
}

AccountSelf::AccountSelf(const JSONValue& answer) {
  const JSONValueRef self = answer["self"];
  name = JSONValue::readText(self["name"]);
  if (!name) name = JSONValue::readText(self["display_name"]);

  std::set<std::string, std::less<>> seen;
  if (answer["aliases"].array() != nullptr) {
    for (const JSONValue& item : reading::items(answer["aliases"])) {
      std::optional<std::string> alias = reading::string(item);
      if (!alias && item.object() != nullptr) {
        // Tried in this order, the first with text winning: name "Al" and alias "B" gives "Al".
        for (const std::string_view key : {"value", "name", "alias"}) {
          alias = JSONValue::readText(item[key]);
          if (alias) break;
        }
      }
      if (!alias || seen.contains(*alias)) continue;
      seen.insert(*alias);
      aliases.push_back(std::move(*alias));
    }
  }

  timeZone = reading::stringOfLength(answer["timeZone"], 1, 64);
}

// ---- HandoffCode

std::optional<Bytes> HandoffCode::qrPNG() const {
  if (!qrPngBase64) return std::nullopt;
  return base64Decode(*qrPngBase64);
}

// ---- OrgView

std::optional<OrgView::DecisionTraining> OrgView::DecisionTraining::read(JSONValueRef json) {
  const JSONValueRef words = json["words"];
  auto title = JSONValue::readText(words["title"]);
  auto text = JSONValue::readText(words["text"]);
  auto toggle = JSONValue::readText(words["toggle"]);
  auto unknown = JSONValue::readText(words["unknown"]);
  // All four wordings are needed, but enabled may be none, so a state the server did not give as a
  // boolean is kept as unknown.
  if (!title || !text || !toggle || !unknown) return std::nullopt;
  return DecisionTraining{json["enabled"].boolValue(), std::move(*title), std::move(*text),
                          std::move(*toggle), std::move(*unknown)};
}

std::optional<OrgView::Plan> OrgView::Plan::read(JSONValueRef json) {
  auto title = JSONValue::readText(json["title"]);
  auto text = JSONValue::readText(json["text"]);
  auto decisionModel = JSONValue::readText(json["decisionModel"]);
  if (!title || !text || !decisionModel) return std::nullopt;
  return Plan{std::move(*title), std::move(*text), std::move(*decisionModel)};
}

std::optional<OrgView> OrgView::read(const JSONValue& answer) {
  if (!reading::isFilledObject(answer)) return std::nullopt;
  const JSONValueRef org = answer["org"];
  if (!org) return std::nullopt;
  auto id = JSONValue::readText(org["id"]);
  auto name = JSONValue::readText(org["name"]);
  if (!id || !name) return std::nullopt;

  OrgView view;
  view.id = std::move(*id);
  view.name = std::move(*name);
  view.personal = reading::flag(org["personal"]);
  view.admin = reading::flag(org["admin"]);

  std::set<std::string, std::less<>> seen;
  if (answer["people"].array() != nullptr) {
    for (const JSONValue& item : reading::items(answer["people"])) {
      if (item.object() == nullptr) continue;
      auto userID = JSONValue::readText(item["userId"]);
      if (!userID || seen.contains(*userID)) continue;
      seen.insert(*userID);
      auto email = JSONValue::readText(item["email"]);
      // Name, then email, then "Someone". This must come before the next line, which moves email
      // into the person.
      std::string shown = JSONValue::readText(item["name"]).value_or(email.value_or("Someone"));
      view.people.push_back(Person{std::move(*userID), std::move(shown), std::move(email),
                                   item["role"].string() == "admin",
                                   reading::flag(item["you"])});
    }
  }

  // Either part may come out none without refusing the view, so callers must test training and
  // plan before use.
  view.training = DecisionTraining::read(answer["decisionTraining"]);
  view.plan = Plan::read(answer["plan"]);
  return view;
}

}  // namespace velto
