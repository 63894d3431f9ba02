// SameDomainAPI: people whose mail addresses share the person's mail domain: the person's
// same-domain section, the pages of everyone in the domain, one person by handle, a first
// message to them, and the person's own standing (proved domain, findable, the offer to
// confirm the mail address), over the owner routes under /api/v1/same-domain.
//
// Not for the records (same_domain_records.h).
#ifndef VELTO_CLIENT_PEOPLE_SAME_DOMAIN_API_H_
#define VELTO_CLIENT_PEOPLE_SAME_DOMAIN_API_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/tool_client.h"
#include "client/people/same_domain_records.h"

namespace velto {

// The area of people of the same mail domain: made from a tool client
// (`SameDomainAPI{tools}`), or handed out by VeltoAPI::sameDomain(). A value, cheap to copy
// (copies share the token provider, the HTTP client and the org scope); safe to share between
// threads. Keeps no state: every operation is one owner-route request of 30 seconds.
//
// A broken precondition is reported with its phrase and throws `UnexpectedFailure` before
// anything is sent. Other failures are the VeltoErrors of the owner routes, passed on
// unless an operation says it turns one into no result.
struct SameDomainAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The person's section: GET /api/v1/same-domain. None for a not_found or needs_person
  // failure and for an answer that does not read.
  [[nodiscard]] std::optional<SameDomainSection> section() const;

  // One page of everyone: GET /api/v1/same-domain/people, with "page" only for a page of 1
  // or more. Precondition "a page the list has" (0 to 999). None as section() gives none.
  [[nodiscard]] std::optional<SameDomainList> everyone(std::int64_t page = 0) const;

  // Who `handle` names: GET /api/v1/same-domain/people/<handle>. Precondition "a handle the
  // list gave": 1 to 240 characters, each a letter, mark or number of any script, "-" or
  // "_"; the handle goes into the path as one percent-encoded segment. None as section()
  // gives none.
  [[nodiscard]] std::optional<SameDomainTarget> person(std::string_view handle) const;

  // The person's standing: GET /api/v1/same-domain/me. None as section() gives none.
  [[nodiscard]] std::optional<SameDomainStanding> standing() const;

  // Sends a first message to `handle`: POST /api/v1/same-domain/people/<handle>/messages
  // with {"key","text"} (the text untrimmed); gives the answer's
  // "conversation"."conversationId", or none for a not_found failure. Preconditions: the
  // handle rule of person(); "words" (something left after trimming, at most 10,000
  // characters); "the app's key for this send" ("app:" and 36 more, 40 characters). Throws
  // VeltoError unreadable naming "POST /api/v1/same-domain/people" without a conversation
  // id.
  [[nodiscard]] std::optional<std::string> write(std::string_view handle, const std::string& text,
                                                 const std::string& key) const;

  // Sets whether others may find the person: POST /api/v1/same-domain/me {"findable"}.
  // Throws VeltoError unreadable naming "POST /api/v1/same-domain/me" when the answer is no
  // standing. A standing whose findable is not `on` is what the server did: it is reported
  // ("as they asked") and returned.
  [[nodiscard]] SameDomainStanding setFindable(bool on) const;

  // Asks the server to mail the address confirmation: POST /api/v1/same-domain/me/confirm
  // with {}; gives the answer's "words". Throws VeltoError unreadable naming
  // "POST /api/v1/same-domain/me/confirm" without them.
  [[nodiscard]] std::string confirmEmail() const;

  // Whether `handle` may go into a route: the rule of person().
  [[nodiscard]] static bool isHandle(std::string_view handle);
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_SAME_DOMAIN_API_H_
