/*
 * Checks how a DraftPreview is read from a draft's JSON and how much malformed input it tolerates.
 * Mistyped members fall back to an empty text or to no value, while a draft that is not an object
 * gives no preview at all. Tests that install a ScopedContractRecorder also check which contract
 * violations were reported along the way.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/draft_preview.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::optional<DraftPreview> read(const std::string& json) {
  return DraftPreview::read(JSONValue::parse(json));
}

TEST(DraftPreview, ReadsAWholeDraft) {
  ScopedContractRecorder contracts;
  const auto draft = read(R"({"to": ["ann@example.com", 3, "bob@example.com"], "cc": "c@x.org",
      "bcc": true, "subject": "Lunch", "body": "  Hi\n", "version": 3,
      "gmailLink": "https://mail.google.com/mail/u/0/#drafts?compose=r1",
      "attachments": [{"filename": " report.pdf ", "size": "2048", "mimeType": "application/pdf"},
                      {"mimeType": "text/plain"}, "plain", {"filename": 12}, {}]})");
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->to, "ann@example.com, bob@example.com");
  EXPECT_EQ(draft->cc, "c@x.org");
  EXPECT_EQ(draft->bcc, "");
  EXPECT_EQ(draft->subject, "Lunch");
  // The body keeps its surrounding whitespace, whereas the file name below is trimmed.
  EXPECT_EQ(draft->body, "  Hi\n");
  EXPECT_EQ(draft->version, "3");
  EXPECT_TRUE(draft->ready());
  EXPECT_EQ(draft->gmailLink, "https://mail.google.com/mail/u/0/#drafts?compose=r1");
  // Two of the five entries survive: the first with its size text "2048" read as a number, the
  // fourth with its numeric name 12 turned into "12". The entries without a filename and the bare
  // string are dropped.
  EXPECT_THAT(*draft->attachments,
              ElementsAre(DraftPreview::Attachment{"report.pdf", "application/pdf", 2048},
                          DraftPreview::Attachment{"12", std::nullopt, std::nullopt}));
  // Nameless entries are skipped without a report, although making an Attachment with an empty
  // name directly is a violation.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DraftPreview, MissingAndMistypedMembers) {
  const auto empty = read("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, DraftPreview::make("", "", "", std::nullopt, std::nullopt, "", std::nullopt,
                                       std::nullopt));
  EXPECT_FALSE(empty->ready());
  // A version of blanks counts as no version, and the draft is then not ready.
  const auto odd = read(R"({"to": 5, "subject": 1, "body": ["b"], "version": "  ",
                            "attachments": "a.pdf", "bcc": null})");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->to, "");
  EXPECT_EQ(odd->subject, "");
  EXPECT_EQ(odd->body, "");
  EXPECT_EQ(odd->version, std::nullopt);
  EXPECT_FALSE(odd->ready());
  EXPECT_EQ(odd->attachments, std::nullopt);
  // An empty list stays an empty list, distinct from the nullopt of a missing or mistyped one.
  EXPECT_EQ(read(R"({"attachments": []})")->attachments, std::vector<DraftPreview::Attachment>{});
  for (const char* json : {"null", R"("draft")", "[]", "3"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(read(json), std::nullopt);
  }
}

TEST(DraftPreview, GmailLinkOnlyOnGmailOverHTTPS) {
  struct Case {
    const char* link;
    bool kept;
  };
  // The host is compared without regard to letter case but must match as a whole, so a longer host
  // that starts with mail.google.com is refused, and so is a link with a user part before the
  // host.
  const Case cases[] = {
      {"https://mail.google.com/mail/u/0/#drafts?compose=r1", true},
      {"https://Mail.Google.com/mail/u/0/", true},
      // The scheme as written, in lower case, as every https-only link rule reads it.
      {"HTTPS://mail.google.com/mail/u/0/", false},
      {"http://mail.google.com/mail/u/0/", false},
      {"https://mail.google.com.evil.example/mail/", false},
      {"https://evil.example/mail/u/0/", false},
      {"https://me@mail.google.com/mail/", false},
      {"javascript:alert(1)", false},
      {"not a link", false},
      {"/mail/u/0/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const auto draft = read(std::string(R"({"gmailLink": ")") + c.link + "\"}");
    // A refused link costs the draft its gmailLink, not the whole preview.
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->gmailLink.has_value(), c.kept);
  }
  EXPECT_EQ(read(R"({"gmailLink": 7})")->gmailLink, std::nullopt);
}

TEST(DraftPreview, AnAttachmentWithoutANameIsReported) {
  ScopedContractRecorder contracts;
  const auto file = DraftPreview::Attachment::make("", std::nullopt, 1);
  // With the recorder in place the call still returns the file after the violation is noted.
  EXPECT_EQ(file.size, 1);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a file has a name",
                                      "VeltoClient/draft_preview.cpp")));
}

}  // namespace
}  // namespace velto
