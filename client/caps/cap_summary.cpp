/*
 * Decodes the answers about the person's caps and turns a cap's written expiry into a date.
 * Decoding goes from the outside in: a CapList reads its entries as CapSummary values, and each of
 * those reads its givings as CapGiven values. The expiry is stored as text and interpreted only
 * when expiryDate() is called.
 */
#include "client/caps/cap_summary.h"

#include <string_view>

#include "client/core/answer_reader.h"
#include "client/core/velto_time.h"

namespace velto {

namespace {

// `text` with every `from` replaced by `to`.
std::string replacedAll(std::string text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  // `from` must not be empty, or the search would match at every position and never end.
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Going on after the inserted text keeps a `to` that contains `from` from being replaced
    // again.
    at += to.size();
  }
  return text;
}

}  // namespace

std::optional<Date> CapSummary::expiryDate() const {
  constexpr std::string_view suffix = " UTC";
  if (!expiresAt || !std::string_view(*expiresAt).ends_with(suffix)) return std::nullopt;
  // "2026-03-01 17:30 UTC" becomes "2026-03-01T17:30:00Z".
  const std::string iso = replacedAll(replacedAll(*expiresAt, suffix, ":00Z"), " ", "T");
  if (!iso.ends_with("Z")) return std::nullopt;
  return VeltoTime::wholeStyle.parse(iso);
}

CapSummary StoredCoding<CapSummary>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  CapSummary cap;
  cap.capId = in.required<std::string>("capId");
  cap.handle = in.optional<std::string>("handle");
  cap.title = in.optional<std::string>("title");
  cap.label = in.optional<std::string>("label");
  cap.goal = in.optional<std::string>("goal");
  cap.state = in.required<std::string>("state");
  cap.expiresAt = in.optional<std::string>("expiresAt");
  cap.uses = in.optional<std::int64_t>("uses");
  cap.madeBy = in.optional<std::string>("madeBy");
  cap.madeByYou = in.optional<bool>("madeByYou");
  cap.favorite = in.optional<bool>("favorite");
  cap.givenTo = in.optionalList<CapGiven>("givenTo", CapSummary::maxGivenTo);
  return cap;
}

CapList StoredCoding<CapList>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  CapList list;
  // The caps are required, while the two lists after them may be absent.
  list.caps = in.list<CapSummary>("caps", CapList::maxCaps);
  list.proxies = in.optionalList<JSONValue>("proxies", CapList::maxExtras);
  list.approvals = in.optionalList<JSONValue>("approvals", CapList::maxExtras);
  return list;
}

CapRevoked StoredCoding<CapRevoked>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  CapRevoked revoked;
  revoked.revoked = in.required<bool>("revoked");
  revoked.alsoRevoked = in.optionalList<std::string>("alsoRevoked", CapRevoked::maxAlsoRevoked);
  return revoked;
}

}  // namespace velto
