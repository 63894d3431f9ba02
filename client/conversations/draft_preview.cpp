// DraftPreview: reading the draft a card carries.
#include "client/conversations/draft_preview.h"

#include <utility>

#include "client/agents/gmail_link.h"
#include "client/conversations/draft_address_line.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/web_link.h"
#include "contract/check.h"

namespace velto {
namespace {

// The link as sent when it is an https address on Gmail's host, without user or password.
std::optional<std::string> gmailLinkOf(JSONValueRef value) {
  const auto text = value.string();
  if (!text) return std::nullopt;
  const auto parts = linkParts(*text);
  // The whole host must match, so a longer host that merely contains Gmail's is refused;
  // lower-casing it for the comparison makes capitals in the link harmless.
  if (!parts || text::lowercased(*parts->host) != GmailLink::host || parts->user ||
      parts->password) {
    return std::nullopt;
  }
  return std::string(*text);
}

}  // namespace

DraftPreview::Attachment DraftPreview::Attachment::make(std::string filename,
                                                        std::optional<std::string> mimeType,
                                                        std::optional<std::int64_t> size) {
  VELTO_PRE(!filename.empty(), "a file has a name");
  return Attachment{std::move(filename), std::move(mimeType), size};
}

DraftPreview DraftPreview::make(std::string to, std::string subject, std::string body,
                                std::optional<std::string> version,
                                std::optional<std::string> gmailLink, std::string cc,
                                std::optional<std::string> bcc,
                                std::optional<std::vector<Attachment>> attachments) {
  // Filled by position in the order the fields are declared, which differs from the parameter
  // order: cc and bcc come before subject. Several neighbours share a type, so a swapped pair
  // would still compile and put text in the wrong field.
  return DraftPreview{std::move(to),          std::move(cc),   std::move(bcc),
                      std::move(subject),     std::move(body), std::move(attachments),
                      std::move(version),     std::move(gmailLink)};
}

// read() does not insist on a version, so a preview can be shown in full and still not be ready.
bool DraftPreview::ready() const { return version && !version->empty(); }

std::optional<DraftPreview> DraftPreview::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  std::optional<std::vector<Attachment>> attachments;
  if (json["attachments"].array() != nullptr) {
    // From here the list is present even if no entry survives: [{"size": 5}] gives an empty list,
    // whereas a missing or non-array member leaves none.
    attachments.emplace();
    for (const JSONValue& item : reading::items(json["attachments"])) {
      if (!reading::isFilledObject(item)) continue;
      auto filename = JSONValue::readText(item["filename"]);
      // An entry without a readable filename is passed over alone; the entries after it are still
      // read.
      if (!filename) continue;
      attachments->push_back(Attachment::make(std::move(*filename),
                                              JSONValue::readText(item["mimeType"]),
                                              JSONValue::readInt(item["size"])));
    }
  }
  // To and Cc fold an absent member into the empty text, but Bcc keeps the difference: no "bcc"
  // stays none, while "bcc": [] becomes an empty line.
  return make(draftAddressLine(json["to"]).value_or(""),
              reading::string(json["subject"]).value_or(""),
              reading::string(json["body"]).value_or(""), JSONValue::readText(json["version"]),
              gmailLinkOf(json["gmailLink"]), draftAddressLine(json["cc"]).value_or(""),
              draftAddressLine(json["bcc"]), std::move(attachments));
}

}  // namespace velto
