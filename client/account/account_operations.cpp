// The operations of AccountAPI on the person's own account and devices.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "client/account/account_api.h"
#include "client/core/answer_reading.h"
#include "client/core/server_refusal.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

// Handed to each call in the file, so a change here moves the wait of reads, settings and deletion
// alike.
constexpr double kTimeout = 30;

// ---- The input of each operation.

struct HandoffInput {
  std::string to;
  std::optional<std::string> next;
};
// The listed member names double as the keys of the tool's input, so renaming a member changes
// what is sent. A none in next leaves its key out.
VELTO_STORED_FIELDS(HandoffInput, to, next)

struct PushInput {
  std::string provider;
  std::string token;
  std::optional<bool> clear;
};
VELTO_STORED_FIELDS(PushInput, provider, token, clear)

struct ReportTimeZoneInput {
  std::string timeZone;
};
VELTO_STORED_FIELDS(ReportTimeZoneInput, timeZone)

struct SetTimeZoneInput {
  std::string timeZone;
  // Marks the zone as the person's own choice; ReportTimeZoneInput has no such key, and that is
  // how the two updates through the same tool differ.
  std::string timeZoneFrom;
};
VELTO_STORED_FIELDS(SetTimeZoneInput, timeZone, timeZoneFrom)

struct ShowsCodeInput {
  bool advanced = false;
};
VELTO_STORED_FIELDS(ShowsCodeInput, advanced)

struct ManageTipsInput {
  bool manageTips = false;
};
VELTO_STORED_FIELDS(ManageTipsInput, manageTips)

struct AddToSpacesInput {
  bool peopleMayAddToSpaces = false;
};
VELTO_STORED_FIELDS(AddToSpacesInput, peopleMayAddToSpaces)

struct AddressInput {
  std::string person;
  std::string address;
  bool remove = false;
};
VELTO_STORED_FIELDS(AddressInput, person, address, remove)

struct MailLearningInput {
  bool mail = false;
};
VELTO_STORED_FIELDS(MailLearningInput, mail)

struct RenameInput {
  std::string action;
  std::string value;
};
VELTO_STORED_FIELDS(RenameInput, action, value)

struct RevokeInput {
  std::string deviceId;
};
VELTO_STORED_FIELDS(RevokeInput, deviceId)

struct DeleteAccountInput {
  std::string confirmEmail;
};
VELTO_STORED_FIELDS(DeleteAccountInput, confirmEmail)

struct VerifyInput {
  std::string messageId;
};
VELTO_STORED_FIELDS(VerifyInput, messageId)

// ---- Rules of the inputs.

// A hexadecimal digit, ASCII or full-width.
bool isHexDigit(char32_t c) {
  // The last three ranges are the full-width forms: U+FF10 to U+FF19 for 0 to 9, U+FF21 to U+FF26
  // for A to F, U+FF41 to U+FF46 for a to f. Letters past F fail in either width.
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F') ||
         (c >= U'\uFF10' && c <= U'\uFF19') || (c >= U'\uFF21' && c <= U'\uFF26') ||
         (c >= U'\uFF41' && c <= U'\uFF46');
}

bool isAPNsToken(std::string_view token) {
  // Counted before the loop, since the loop alone would accept an empty token: with no scalar to
  // fail, it would fall through to true.
  if (!text::hasCharacterCount(token, 1, 512)) return false;
  for (const char32_t scalar : text::Scalars(token)) {
    if (!isHexDigit(scalar)) return false;
  }
  return true;
}

bool isSpaceOrTab(char32_t scalar) { return scalar == U'\t' || text::isSpaceSeparator(scalar); }

}  // namespace

AccountStatus AccountAPI::status() const {
  AccountStatus status = tools.call<AccountStatus>("velto_status", NoInput{}, kTimeout);
  // An empty id survives decoding, so it is caught here, before a caller could take the record for
  // a signed-in person.
  if (status.person.id.empty()) {
    throw reading::refuse("velto_status", "person", "a person is signed in");
  }
  return status;
}

AccountOrgs AccountAPI::orgs() const {
  const auto answer = tools.call<JSONValue>("velto_status", NoInput{}, kTimeout);
  auto orgs = AccountOrgs::read(answer);
  if (!orgs) throw VeltoError::unreadable("velto_status");
  return std::move(*orgs);
}

JSONValue AccountAPI::devices() const {
  return tools.call<JSONValue>("velto_device_list", NoInput{}, kTimeout);
}

HandoffCode AccountAPI::handoff(HandoffTarget to, const std::optional<std::string>& next) const {
  // Without next, any target passes. With it, browser and "/settings" pass, while "settings" or
  // another target throws before the call.
  VELTO_REQUIRE(!next || (to == HandoffTarget::browser && next->starts_with("/")),
                        "a page of the site, for a browser");
  HandoffCode code = tools.call<HandoffCode>(
      "velto_handoff_create", HandoffInput{std::string(rawValue(to)), next}, kTimeout);
  if (code.url.empty() || code.code.empty()) {
    throw reading::refuse("velto_handoff_create", "code", "a code and the page that carries it");
  }
  return code;
}

JSONValue AccountAPI::registerPush(const AccountRegisterPushRequest& request) const {
  const auto& token = request.token;
  const auto& clear = request.clear;
  // The token is tested when clearing as well, so a caller cannot clear with an empty one.
  VELTO_REQUIRE(isAPNsToken(token), "an APNs token in hex");
  // A false becomes none here, so an ordinary registration carries no clear key.
  PushInput input{"apns", token, clear ? std::optional<bool>(true) : std::nullopt};
  return tools.call<JSONValue>("velto_push_register", input, kTimeout);
}

JSONValue AccountAPI::report(const std::string& timeZone) const {
  VELTO_REQUIRE(!timeZone.empty(), "an IANA zone");
  return tools.call<JSONValue>("velto_account_update", ReportTimeZoneInput{timeZone}, kTimeout);
}

std::string AccountAPI::setTimeZone(const std::string& zone) const {
  // Two spaces are refused as blank, while a zone with a space at either end passes and goes out
  // as given, that space counting toward the 64.
  VELTO_REQUIRE(
      !text::allWhere(zone, isSpaceOrTab) && text::characterCount(zone) <= 64,
      "an IANA zone");
  const auto answer =
      tools.call<JSONValue>("velto_account_update", SetTimeZoneInput{zone, "person"}, kTimeout);
  return reading::string(answer["settings"]["timeZone"]).value_or(zone);
}

bool AccountAPI::showsCode() const {
  const auto answer = tools.call<JSONValue>("velto_status", NoInput{}, kTimeout);
  const JSONValueRef person = answer["person"];
  // One of the two ids is enough. Without this test an answer lacking a person would read as
  // advanced off, because flag gives false for a missing boolean.
  if (!person["id"].string() && !person["coreId"].string()) {
    throw VeltoError::unreadable("velto_status");
  }
  return reading::flag(person["advanced"]);
}

bool AccountAPI::setShowsCode(bool flag) const {
  const auto answer =
      tools.call<JSONValue>("velto_account_update", ShowsCodeInput{flag}, kTimeout);
  // The answer outranks the request: asked for true and answered false, the result is false. Only
  // an answer without the boolean gives back flag.
  return reading::flag(answer["settings"]["advanced"], flag);
}

bool AccountAPI::manageTips() const {
  const auto answer = tools.call<JSONValue>("velto_self_show", NoInput{}, kTimeout);
  // The inner read supplies the default of the outer one. With person.manageTips missing and a
  // top-level false the result is false; with both missing it is true; a boolean under person
  // beats both.
  return reading::flag(answer["person"]["manageTips"], reading::flag(answer["manageTips"], true));
}

bool AccountAPI::setManageTips(bool flag) const {
  const auto answer =
      tools.call<JSONValue>("velto_account_update", ManageTipsInput{flag}, kTimeout);
  return reading::flag(answer["settings"]["manageTips"], flag);
}

JSONValue AccountAPI::setPeopleMayAddToSpaces(bool flag) const {
  return tools.call<JSONValue>("velto_account_update", AddToSpacesInput{flag}, kTimeout);
}

std::string AccountAPI::noteAddress(const std::string& address, const std::string& person,
                                    bool remove) const {
  // Person is tested first, so when both are wrong the error names the person. AddressInput also
  // takes person first, the reverse of this method's parameters; both are strings, so a swap would
  // still compile.
  VELTO_REQUIRE(text::hasCharacterCount(person, 1, 200), "someone, by their key");
  VELTO_REQUIRE(text::hasCharacterCount(address, 3, 254), "an address");
  const auto answer = tools.call<JSONValue>("velto_collaborator_address",
                                            AddressInput{person, address, remove}, kTimeout);
  auto said = reading::stringOfLength(answer["said"], 1, reading::kAnyLength);
  if (!said) throw VeltoError::unreadable("velto_collaborator_address");
  return std::move(*said);
}

MailLearning AccountAPI::mailLearning() const {
  return tools.call<MailLearning>("velto_mail_learning", NoInput{}, kTimeout);
}

MailLearning AccountAPI::setMailLearning(bool flag) const {
  MailLearning learning =
      tools.call<MailLearning>("velto_mail_learning", MailLearningInput{flag}, kTimeout);
  // Stricter than setShowsCode and setManageTips, which hand back the server's value: a mismatch
  // throws. The call has already been answered by then, so the throw does not mean that nothing
  // changed.
  if (learning.mail != flag) throw VeltoError::unreadable("velto_mail_learning");
  return learning;
}

AccountSelf AccountAPI::me() const {
  return AccountSelf(tools.call<JSONValue>("velto_self_show", NoInput{}, kTimeout));
}

JSONValue AccountAPI::rename(const std::string& name) const {
  // A view into name, valid as long as name is; the input gets its own copy. The limits apply
  // after trimming, so " Ann " is sent as "Ann" and counts 3.
  const std::string_view trimmed = text::trimmed(name);
  VELTO_REQUIRE(text::hasCharacterCount(trimmed, 1, 120), "a name");
  return tools.call<JSONValue>("velto_self_update", RenameInput{"rename", std::string(trimmed)},
                               kTimeout);
}

bool AccountAPI::revoke(const std::string& device) const {
  VELTO_REQUIRE(text::hasCharacterCount(device, 1, 200), "a device, by its id");
  const auto answer = tools.call<JSONValue>("velto_device_revoke", RevokeInput{device}, kTimeout);
  // A missing boolean counts as success here, the opposite of deleteAccount, where it counts as
  // not deleted.
  return reading::flag(answer["revoked"], true);
}

AccountExport AccountAPI::exportAccount() const {
  const auto answer = tools.call<JSONValue>("velto_account_export", NoInput{}, kTimeout);
  auto url = JSONValue::readText(answer["downloadUrl"]);
  if (!url) throw VeltoError::unreadable("velto_account_export");
  return AccountExport{std::move(*url), reading::time(answer["expiresAt"])};
}

bool AccountAPI::deleteAccount(const std::string& confirmEmail) const {
  const std::string_view trimmed = text::trimmed(confirmEmail);
  VELTO_REQUIRE(
      trimmed.find('@') != std::string_view::npos && text::characterCount(trimmed) <= 254,
      "the person's email");
  const auto answer = tools.call<JSONValue>(
      "velto_account_delete", DeleteAccountInput{std::string(trimmed)}, kTimeout);
  // Without a clear true the account is reported as not deleted, so a vague answer does not pass
  // for a deletion.
  return reading::flag(answer["deleted"]);
}

std::optional<std::string> AccountAPI::verify(const std::string& messageID) const {
  const std::string_view trimmed = text::trimmed(messageID);
  VELTO_REQUIRE(text::hasCharacterCount(trimmed, 1, 200), "a message, by its id");
  const auto answer =
      tools.call<JSONValue>("velto_verify", VerifyInput{std::string(trimmed)}, kTimeout);
  // None is an ordinary result here and not an error, so callers must handle a message without a
  // verdict.
  return JSONValue::readText(answer["verdict"]);
}

}  // namespace velto
