// The answers of the account and org tools: the signed-in person's status and counts, their
// orgs and the one worked in, their profile, hand-off codes, mail learning, and the page of
// one org. Decoded records go through the stored form with exact camelCase keys; read
// records are read leniently from a JSONValue and never fail.
//
// Not the operations that fetch them (AccountAPI in account_api.h) nor the org badge
// (row_org.h).
#ifndef VELTO_CLIENT_ACCOUNT_ACCOUNT_RECORDS_H_
#define VELTO_CLIENT_ACCOUNT_ACCOUNT_RECORDS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/account/row_org.h"
#include "client/core/base64.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// The signed-in person's status (the answer of velto_status), decoded with exact keys.
struct AccountStatus {
  struct Person {
    std::string id;
    std::optional<std::string> coreId;
    std::optional<std::string> email;
    std::optional<std::string> name;
    friend bool operator==(const Person&, const Person&) = default;
  };
  struct Org {
    std::string id;
    std::optional<std::string> name;
    std::optional<bool> admin;
    friend bool operator==(const Org&, const Org&) = default;
  };
  struct Counts {
    std::optional<std::int64_t> approvals;
    std::optional<std::int64_t> turns;
    std::optional<std::int64_t> uses;
    std::optional<std::int64_t> invites;
    std::optional<std::int64_t> cards;
    std::optional<std::int64_t> activeCaps;
    std::optional<std::int64_t> waitingOnYou;
    friend bool operator==(const Counts&, const Counts&) = default;
  };

  Person person;
  std::optional<Org> org;
  std::optional<std::string> hands;
  std::optional<Counts> counts;

  friend bool operator==(const AccountStatus&, const AccountStatus&) = default;
};
VELTO_STORED_FIELDS(AccountStatus::Person, id, coreId, email, name)
VELTO_STORED_FIELDS(AccountStatus::Org, id, name, admin)
VELTO_STORED_FIELDS(AccountStatus::Counts, approvals, turns, uses, invites, cards, activeCaps,
                    waitingOnYou)
VELTO_STORED_FIELDS(AccountStatus, person, org, hands, counts)

// One org of the person, with the members and rules of the org badge (RowOrg). A value;
// equality member by member.
struct AccountOrg {
  std::string id;
  std::string name;
  bool personal = false;
  std::optional<std::string> role;
  std::optional<OrgMark> mark;

  // The name of every personal org.
  static constexpr std::string_view personalName = "Personal";

  // Builds an org from its five values unchanged. Preconditions "an org by its id", "an org
  // is named; a personal org is Personal" and "admin or member" are reported when broken;
  // the org is built all the same.
  AccountOrg(std::string id, std::string name, bool personal, std::optional<std::string> role,
             std::optional<OrgMark> mark);

  // The org of a JSON object whose "id" follows the org id rule; none for anything else.
  // `personal` is "personal" when a boolean, else whether "kind" is "personal"; the role is
  // an exact "admin"/"member" "role", else "admin"/"member" from a boolean "admin"; names
  // and marks fall back as RowOrg::read's do.
  [[nodiscard]] static std::optional<AccountOrg> read(JSONValueRef json);

  friend bool operator==(const AccountOrg&, const AccountOrg&) = default;
};

// The person's orgs and the one they work in (the answer of velto_status, read leniently).
struct AccountOrgs {
  // The signed-in person's id.
  std::string person;
  // The person's orgs, each id once.
  std::vector<AccountOrg> orgs;
  // The id of the org worked in; always the id of one of `orgs`.
  std::string active;

  // The orgs of a status answer; none when the answer is not an object with members, the
  // person's id is not 1 to 200 characters without white space or control characters, or
  // there is no org at all. Reads the first 100 of "orgs" (repeated ids dropped), appends
  // "org" when it is new, and makes "org" active, else the first personal org, else the
  // first org. Postcondition "each org once, the one worked in among them".
  [[nodiscard]] static std::optional<AccountOrgs> read(const JSONValue& answer);

  // The first personal org, or none.
  [[nodiscard]] std::optional<AccountOrg> personal() const;

  friend bool operator==(const AccountOrgs&, const AccountOrgs&) = default;
};

// The person's own profile (the answer of velto_self_show, read leniently).
struct AccountSelf {
  std::optional<std::string> name;
  // Each alias once.
  std::vector<std::string> aliases;
  std::optional<std::string> timeZone;

  // Builds a profile unchanged; precondition "each alias once" is reported when broken.
  AccountSelf(std::optional<std::string> name, std::vector<std::string> aliases,
              std::optional<std::string> timeZone);

  // The profile of a velto_self_show answer; never fails. The name is the display text of
  // self.name, else of self.display_name; aliases come from the top-level "aliases" (strings
  // unchanged; objects by "value", "name" or "alias"; repeats removed); the time zone is a
  // top-level "timeZone" string of 1 to 64 characters, unchanged.
  explicit AccountSelf(const JSONValue& answer);

  friend bool operator==(const AccountSelf&, const AccountSelf&) = default;
};

// Where a hand-off code will be opened.
enum class HandoffTarget { phone, browser };

template <>
struct RawValues<HandoffTarget> {
  static constexpr std::array values{RawCase{HandoffTarget::phone, "phone"},
                                     RawCase{HandoffTarget::browser, "browser"}};
};

// A hand-off code (the answer of velto_handoff_create), decoded with exact keys.
struct HandoffCode {
  // The page that carries the code.
  std::string url;
  // The code itself.
  std::string code;
  // An app link that opens the code.
  std::optional<std::string> deepLink;
  // When the code ends, the server's text, not parsed.
  std::optional<std::string> expiresAt;
  // A PNG picture of a QR code, in Base64.
  std::optional<std::string> qrPngBase64;

  // The QR picture's bytes: none without `qrPngBase64` or when it is not strict standard
  // Base64 (white space and line breaks included).
  [[nodiscard]] std::optional<Bytes> qrPNG() const;

  friend bool operator==(const HandoffCode&, const HandoffCode&) = default;
};
VELTO_STORED_FIELDS(HandoffCode, url, code, deepLink, expiresAt, qrPngBase64)

// What the assistant learns from the person's mail (the answer of velto_mail_learning),
// decoded with exact keys.
struct MailLearning {
  // One person the assistant learned of, identified by `key`.
  struct Person {
    std::string key;
    std::string name;
    std::string line;
    std::string add;
    std::vector<std::string> addresses;
    friend bool operator==(const Person&, const Person&) = default;
  };
  // The texts of the mail learning screen.
  struct Words {
    std::string intro;
    std::string title;
    std::string sub;
    std::string people;
    std::optional<std::string> address;
    std::string accounts;
    std::string never;
    friend bool operator==(const Words&, const Words&) = default;
  };

  // Whether the assistant learns from the person's mail.
  bool mail = false;
  std::vector<Person> people;
  Words words;
  std::optional<std::string> said;

  friend bool operator==(const MailLearning&, const MailLearning&) = default;
};
VELTO_STORED_FIELDS(MailLearning::Person, key, name, line, add, addresses)
VELTO_STORED_FIELDS(MailLearning::Words, intro, title, sub, people, address, accounts, never)
VELTO_STORED_FIELDS(MailLearning, mail, people, words, said)

// The page of one org (the answer of velto_org_show, read leniently).
struct OrgView {
  // One person of the org, identified by `id`.
  struct Person {
    // The person's user id.
    std::string id;
    // The name to show; never empty.
    std::string name;
    std::optional<std::string> email;
    // An admin of the org.
    bool admin = false;
    // The signed-in person.
    bool you = false;
    friend bool operator==(const Person&, const Person&) = default;
  };
  // The decision-training switch and its wording.
  struct DecisionTraining {
    // None when the server did not say.
    std::optional<bool> enabled;
    std::string title;
    std::string text;
    std::string toggle;
    std::string unknown;

    // The switch of a "decisionTraining" member: none unless its "words" give all four
    // texts as display text; `enabled` is its boolean "enabled", else none.
    [[nodiscard]] static std::optional<DecisionTraining> read(JSONValueRef json);
    friend bool operator==(const DecisionTraining&, const DecisionTraining&) = default;
  };
  // The org's plan.
  struct Plan {
    std::string title;
    std::string text;
    std::string decisionModel;

    // The plan of a "plan" member: none unless "title", "text" and "decisionModel" all give
    // display text.
    [[nodiscard]] static std::optional<Plan> read(JSONValueRef json);
    friend bool operator==(const Plan&, const Plan&) = default;
  };

  std::string id;
  std::string name;
  bool personal = false;
  bool admin = false;
  // Each id once, in answer order.
  std::vector<Person> people;
  std::optional<DecisionTraining> training;
  std::optional<Plan> plan;

  // The page of a velto_org_show answer; none when "org" is missing or its "id" or "name"
  // gives no display text. People without a usable "userId" are left out, repeated ids
  // keep the first; an incomplete training or plan is left out whole.
  [[nodiscard]] static std::optional<OrgView> read(const JSONValue& answer);

  friend bool operator==(const OrgView&, const OrgView&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_ACCOUNT_RECORDS_H_
