// GmailLink: the link to a mail thread in Gmail on the web, built from the mail account and
// the thread id that a run's filed mail or a card's about-item gives.
//
// Not a general URL builder; the link never points anywhere but Gmail on the web.
#ifndef VELTO_CLIENT_AGENTS_GMAIL_LINK_H_
#define VELTO_CLIENT_AGENTS_GMAIL_LINK_H_

#include <optional>
#include <string>
#include <string_view>

namespace velto {

// Links to mail threads in Gmail on the web. Pure; safe on any thread; never throws.
struct GmailLink {
  // The host every thread link points to.
  static constexpr std::string_view host = "mail.google.com";

  // "https://mail.google.com/mail/u/<account>/#all/<thread>", or none. The `gmail` text
  // (trimmed) is split at its last ":" into an account and a fallback thread id (all of it
  // when there is no ":"). The thread id is `thread` as passed, else the fallback, whichever
  // first has 1 to 100 ASCII letters, digits, "_" and "-". The account segment is the
  // account percent-encoded when it is one "@" between two non-empty parts without white
  // space or "/:#?%" and at most 254 characters; else "0".
  [[nodiscard]] static std::optional<std::string> url(std::optional<std::string_view> gmail,
                                                      std::optional<std::string_view> thread);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_GMAIL_LINK_H_
