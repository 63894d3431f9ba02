/*
 * Builds the link to one mail thread from two optional texts. url trims the account text and
 * splits it at its last colon, then looks for a usable thread id. The account half goes to
 * accountSegment, which percent-encodes it or answers "0". Only the lack of a thread id gives
 * none; an unusable account still gives a link.
 */
#include "client/agents/gmail_link.h"

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::string_view kUnreserved =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.!~*'()";

bool isThreadID(std::string_view id) {
  return !id.empty() && id.size() <= 100 && !hasNonIDScalar(id);
}

// One side of an account: not empty, no white space, newline or any of "/:#?%@".
bool isAccountPart(std::string_view part) {
  return !part.empty() && !reading::holdsWhiteSpace(part) &&
         part.find_first_of("/:#?%@") == std::string_view::npos;
}

std::string percentEncoded(std::string_view account) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(account.size() * 3);
  for (const char c : account) {
    if (kUnreserved.find(c) != std::string_view::npos) {
      out.push_back(c);
    } else {
      // The unsigned cast keeps bytes of 0x80 and above from becoming negative indexes where char
      // is signed: the bytes C3 A9 leave as "%C3%A9".
      const auto byte = static_cast<unsigned char>(c);
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

std::string accountSegment(std::string_view account) {
  const std::size_t at = account.find('@');
  // A part may not hold "@", so testing all that follows the first one also refuses a second:
  // "a@b@c" gives "0".
  if (at == std::string_view::npos || !isAccountPart(account.substr(0, at)) ||
      !isAccountPart(account.substr(at + 1)) || !reading::hasCharacters(account, 1, 254)) {
    return "0";
  }
  return percentEncoded(account);
}

}  // namespace

std::optional<std::string> GmailLink::url(std::optional<std::string_view> gmail,
                                          std::optional<std::string_view> thread) {
  const std::string_view given = gmail ? text::trimmed(*gmail) : std::string_view();
  const std::size_t colon = given.rfind(':');
  const std::string_view account =
      colon == std::string_view::npos ? std::string_view() : given.substr(0, colon);
  const std::string_view fallback =
      colon == std::string_view::npos ? given : given.substr(colon + 1);

  std::string_view id;
  // The thread is tested without trimming, so one with a leading space fails here and the fallback
  // gets its turn.
  if (thread && isThreadID(*thread)) {
    id = *thread;
  } else if (isThreadID(fallback)) {
    id = fallback;
  } else {
    return std::nullopt;
  }
  std::string link = "https://" + std::string(host) + "/mail/u/" + accountSegment(account) +
                     "/#all/" + std::string(id);
  VELTO_POST(link.starts_with("https://" + std::string(host) + "/"), "only Gmail on the web");
  return link;
}

}  // namespace velto
