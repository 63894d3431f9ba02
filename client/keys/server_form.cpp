/*
 * Turns the values a person typed for a server into a trimmed form, and that form into the JSON
 * object sent for it. The constructor cleans its input once, while body() reads the fields as they
 * stand at the time of the call, so later edits are sent untrimmed. The text output goes through
 * body() too and therefore names just the members that would be sent.
 */
#include "client/keys/server_form.h"

#include <ostream>
#include <utility>

#include "client/core/text.h"
#include "client/keys/service_entry.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kAddress = 2000;
constexpr std::size_t kTitle = 80;

bool isBlank(char32_t scalar) { return scalar == U'\t' || text::isSpaceSeparator(scalar); }

std::map<std::string, std::string> named(std::map<std::string, std::string> entries) {
  // Tests the name alone: an entry with an empty value stays, and a kept name is not trimmed, so "
  // X" remains " X".
  std::erase_if(entries,
                [](const auto& entry) { return text::allWhere(entry.first, isBlank); });
  return entries;
}

JSONValue objectOf(const std::map<std::string, std::string>& entries) {
  JSONValue::Object object;
  for (const auto& [name, value] : entries) object.insertOrAssign(name, value);
  return JSONValue(std::move(object));
}

}  // namespace

ServerForm::ServerForm(ServerFormFields fields)
    : url(std::string(text::trimmed(fields.url))),
      title(std::string(text::trimmed(fields.title))),
      auth(fields.auth),
      token(std::string(text::trimmed(fields.token))),
      headers(named(std::move(fields.headers))),
      arguments(named(std::move(fields.arguments))),
      clientID(std::string(text::trimmed(fields.clientID))),
      clientSecret(std::string(text::trimmed(fields.clientSecret))),
      scope(std::string(text::trimmed(fields.scope))) {
  // Counts the text as given, so an address of 2,000 characters followed by a space breaks the
  // rule although its trimmed form would fit. Reading `fields` here is sound because the
  // initialisers moved just its two maps.
  VELTO_PRE(text::characterCount(fields.url) <= kAddress &&
                text::characterCount(fields.title) <= kTitle,
            "an address and a title the route takes");
}

JSONValue::Object ServerForm::body() const {
  JSONValue::Object body{{"url", url}, {"auth", std::string(rawValue(auth))}};
  if (!title.empty()) body.insertOrAssign("title", title);
  if (!token.empty() && auth != Auth::none) body.insertOrAssign("token", token);
  if (!headers.empty()) body.insertOrAssign("headers", objectOf(headers));
  if (!arguments.empty()) body.insertOrAssign("arguments", objectOf(arguments));
  // The id decides for all three: a secret or scope entered without an id is not sent.
  if (!clientID.empty()) {
    body.insertOrAssign("oauthClient", JSONValue::Object{{"clientId", clientID},
                                                         {"clientSecret", clientSecret},
                                                         {"scope", scope}});
  }
  return body;
}

std::string ServerForm::description() const {
  // The body passed here holds credentials; namesDescription reads its member names and leaves the
  // values alone.
  return keys_internal::namesDescription("ServerForm", body());
}

std::ostream& operator<<(std::ostream& out, const ServerForm& form) {
  return out << form.description();
}

}  // namespace velto
