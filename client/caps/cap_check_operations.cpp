// The operations of CapsAPI on a cap's check: asking a cap questions, marking an answer fine
// and opening the cap's guest page.
#include <algorithm>
#include <string>
#include <utility>

#include "client/account/account_api.h"
#include "client/caps/caps_api.h"
#include "client/core/server_refusal.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/core/web_link.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr const char* kTool = "velto_cap_try";
// The same five as in the message of the `ask` precondition; change both together.
constexpr std::size_t kMostQuestions = 5;
constexpr std::size_t kLongestQuestion = 4000;

struct AskInput {
  std::string capId;
  std::vector<std::string> questions;
  std::optional<std::string> guest;
};
VELTO_STORED_FIELDS(AskInput, capId, questions, guest)

struct FineMark {
  std::string checkedAt;
  std::int64_t answer = 0;
};
VELTO_STORED_FIELDS(FineMark, checkedAt, answer)

struct FineInput {
  std::string capId;
  FineMark fine;
};
VELTO_STORED_FIELDS(FineInput, capId, fine)

bool areQuestions(const std::vector<std::string>& questions) {
  if (questions.empty() || questions.size() > kMostQuestions) return false;
  for (const std::string& question : questions) {
    // One question out of bounds refuses the whole list: 4,000 characters pass, while 4,001 or an
    // empty text do not.
    if (!text::hasCharacterCount(question, 1, kLongestQuestion)) return false;
  }
  return true;
}

// A ULID: 26 of the digits and the upper-case letters other than I, L, O and U.
bool isULID(std::string_view id) {
  // Counts bytes, which is enough here: each byte of a multi-byte character falls outside both
  // ranges below and is refused there.
  if (id.size() != 26) return false;
  for (const char c : id) {
    const bool digit = c >= '0' && c <= '9';
    const bool letter = c >= 'A' && c <= 'Z' && c != 'I' && c != 'L' && c != 'O' && c != 'U';
    if (!digit && !letter) return false;
  }
  return true;
}

}  // namespace

CapCheckAsked CapsAPI::ask(const std::string& capId, const std::vector<std::string>& questions,
                           const std::optional<std::string>& guest) const {
  VELTO_REQUIRE(text::hasCharacterCount(capId, 1, maxCapID), "a cap is named by its id");
  VELTO_REQUIRE(areQuestions(questions), "one to five questions");
  const auto answer =
      tools.call<JSONValue>(kTool, AskInput{capId, questions, guest}, kTimeout);
  auto asked = CapCheckAsked::read(answer);
  // `read` has already matched the answers to the receipt's own `asked`; this matches them to what
  // was sent. An answer that agrees with itself on two questions is still unreadable when three
  // were put, so `answers[i]` belongs to `questions[i]`.
  if (!asked || asked->answers.size() != questions.size()) throw VeltoError::unreadable(kTool);
  if (asked->capID != capId) throw reading::refuse(kTool, "capId", "the cap asked");
  // The move is needed: `*asked` is an lvalue inside an optional, so a plain return would copy it.
  return std::move(*asked);
}

CapCheckReceipt CapsAPI::fine(const std::string& capId, const std::string& checkedAt,
                              std::int64_t answer) const {
  // Place 0 is the first answer, so only negative places are refused.
  VELTO_REQUIRE(!capId.empty() && !checkedAt.empty() && answer >= 0,
                     "an answer of a cap's check");
  const auto reply = tools.call<JSONValue>(kTool, FineInput{capId, {checkedAt, answer}},
                                           kTimeout);
  // The receipt sits under "check" in the reply, not at its top.
  auto receipt = CapCheckReceipt::read(reply["check"]);
  if (!receipt) throw VeltoError::unreadable(kTool);
  // The server has acted: what it says is returned, a broken rule reported.
  if (std::find(receipt->open.begin(), receipt->open.end(), answer) != receipt->open.end()) {
    reading::reportBrokenRule(kTool, "check.open", "the answer is fine now");
  }
  return std::move(*receipt);
}

std::string CapsAPI::guestPage(const std::string& capId) const {
  // The id goes into the path below unescaped. The ULID alphabet has no slash, question mark or
  // percent sign, so the id stays one path segment.
  VELTO_REQUIRE(isULID(capId), "a cap is named by its id");
  HandoffCode code =
      AccountAPI{tools}.handoff(HandoffTarget::browser, "/caps/mine/" + capId + "/preview");
  // A page address that does not split into link parts is reported under the hand-off tool's name,
  // since that call produced it, not `kTool`.
  if (!linkParts(code.url)) {
    throw VeltoError::unreadable("velto_handoff_create");
  }
  return std::move(code.url);
}

}  // namespace velto
