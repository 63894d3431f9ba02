/*
 * Pins how failures become a VeltoError that a person can be shown. An answer goes through
 * fromAnswer, which combines status, body and retry header; a failed request goes through
 * transport, and any other exception through shown. The constructor checks that the details fit
 * together, reports a broken rule to the contract recorder and still builds the error. Most tests
 * are tables that run one call per row and compare both the resulting fields and the recorded
 * violations. decodeAnswer, tested last, turns undecodable data into an unreadable error.
 */
#include "client/core/velto_error.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/core/decode_answer.h"
#include "client/core/json_value.h"
#include "client/core/task.h"
#include "client/core/went_wrong.h"
#include "contract/cancellation_error.h"
#include "contract/unexpected_failure.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Code = VeltoError::Code;
using std::chrono::seconds;

// Violations are matched together with the file that reports them, so a check moved to another
// source file would fail these tests.
constexpr auto kFile = "VeltoClient/velto_error.cpp";

// 2024-05-01T00:00:00Z.
const Date kNow = Date(seconds(1714521600));

// Fixes the kind and the file so that a test names just the phrase. Passing result_listener on
// keeps the inner matcher's explanation in the failure output.
MATCHER_P(IsPrecondition, phrase, "") {
  return ::testing::ExplainMatchResult(IsViolation(ContractKind::precondition, phrase, kFile), arg,
                                       result_listener);
}

TEST(VeltoErrorCode, RawValuesDefaultsAndTransience) {
  struct Case {
    Code code;
    const char* raw;
    const char* message;
    bool transient;
  };
  const Case cases[] = {
      {Code::invalidInput, "invalid_input", "Velto couldn't use that request.", false},
      {Code::unauthorized, "unauthorized", "Your session ended. Sign in again.", false},
      {Code::needsPerson, "needs_person", "Finish this on Velto's page yourself.", false},
      {Code::notAllowed, "not_allowed", "This account can't do that.", false},
      {Code::notFound, "not_found", "Velto doesn't have that.", false},
      {Code::conflict, "conflict", "That changed meanwhile. Look again.", false},
      {Code::rateLimited, "rate_limited", "Too many requests. Wait a moment and try again.", true},
      {Code::upstream, "upstream", "A service Velto relies on didn't answer. Try again.", true},
      {Code::unavailable, "unavailable", "Velto is temporarily unavailable. Try again.", true},
      {Code::unknownTool, "unknown_tool",
       "This Velto server doesn't know that action. It may need an update.", false},
      {Code::offline, "offline", "Velto couldn't be reached.", true},
      {Code::unreadable, "unreadable", "Velto's answer couldn't be read.", false},
  };
  const auto all = allCases<Code>();
  // The loop below indexes both lists with the same i, so a differing count must stop the test
  // here. A newly added code fails at this line until it has a row, placed in declared order.
  ASSERT_EQ(all.size(), std::size(cases));
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(all[i], c.code) << "declared order";
    EXPECT_EQ(rawValue(c.code), c.raw);
    // The raw word must lead back to the same code, which also means that no two codes can share a
    // word.
    EXPECT_EQ(fromRawValue<Code>(c.raw), c.code);
    EXPECT_EQ(VeltoError::defaultMessage(c.code), c.message);
    EXPECT_EQ(VeltoError(c.code, "x").isTransient(), c.transient);
  }
  // Words are matched exactly: neither letter case nor a trailing space is forgiven.
  EXPECT_EQ(fromRawValue<Code>("Not_Found"), std::nullopt);
  EXPECT_EQ(fromRawValue<Code>("not_found "), std::nullopt);
}

TEST(VeltoErrorCode, BranchEnumerationsReadTheirOwnWordsOnly) {
  using P = VeltoError::LivePhase;
  using F = VeltoError::CredentialFailure;
  using H = VeltoError::HistoryOpenFailure;
  // Fixes the declared order as well as the members, since ElementsAre compares position by
  // position.
  EXPECT_THAT(allCases<P>(), ElementsAre(P::beforeHeaders, P::beforeReady, P::afterReady,
                                         P::cancelledBeforeHeaders, P::cancelledBeforeReady,
                                         P::cancelledAfterReady));
  EXPECT_EQ(rawValue(P::cancelledBeforeReady), "live_cancelled_before_ready");
  EXPECT_EQ(fromRawValue<F>("directory_initial_service_refusal"), F::initialRefusal);
  EXPECT_EQ(fromRawValue<F>("directory_renewal_service_refusal"), F::renewalRefusal);
  EXPECT_EQ(rawValue(F::initialXPCError), "directory_initial_xpc_error");
  EXPECT_EQ(fromRawValue<H>("history_target_unsupported"), H::unsupportedTarget);
  EXPECT_EQ(rawValue(H::rangeSaveRefused), "history_range_save_refused");
  // A word with another enumeration's prefix gives nullopt, so a phase can't be mistaken for a
  // history failure or the other way round.
  EXPECT_EQ(fromRawValue<H>("live_after_ready"), std::nullopt);
  EXPECT_EQ(fromRawValue<P>("history_page_unavailable"), std::nullopt);
}

TEST(VeltoError, ForStatusTable) {
  // Statuses without a meaning of their own fall into two groups: below 500 they become
  // invalidInput, from 500 up upstream. So 418 and even 302 give invalidInput, while 599 and 600
  // give upstream; 503 is the exception above 500.
  const std::vector<std::pair<int, Code>> cases = {
      {400, Code::invalidInput}, {413, Code::invalidInput}, {422, Code::invalidInput},
      {401, Code::unauthorized}, {403, Code::notAllowed},   {404, Code::notFound},
      {410, Code::notFound},     {409, Code::conflict},     {412, Code::conflict},
      {429, Code::rateLimited},  {503, Code::unavailable},  {418, Code::invalidInput},
      {499, Code::invalidInput}, {402, Code::invalidInput}, {500, Code::upstream},
      {502, Code::upstream},     {504, Code::upstream},     {599, Code::upstream},
      {302, Code::invalidInput}, {600, Code::upstream},
  };
  for (const auto& [status, code] : cases) {
    SCOPED_TRACE(status);
    EXPECT_EQ(VeltoError::forStatus(status), code);
  }
}

// The base fixture supplies the contracts recorder that the tests below read at their end.
class VeltoErrorAnswer : public ContractRecorderTest {};

// A message is trimmed and then used if it is text, not blank, at most 300 characters and free of
// line breaks; otherwise the code's default is shown. A link is kept if it is https with a host or
// uses the app's own velto scheme. A refused message or link drops out alone and leaves the rest
// of the error intact.
TEST_F(VeltoErrorAnswer, BodyTable) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    Code code;
    std::optional<std::string> reason;
    std::string message;
    // The default lets rows without a link leave the field out, and they then expect none.
    std::optional<std::string> openURL = std::nullopt;
  };
  const std::string s300(300, 'm');
  const std::string s301(301, 'm');
  // 300 characters of which each is two bytes: characters count, not bytes.
  std::string wide300;
  for (int i = 0; i < 300; ++i) wide300 += "\xC3\xA9";
  // A reason word may have 2 to 64 characters: word64 is one "a" and 63 "b", and word65 is one too
  // long.
  const std::string word64 = "a" + std::string(63, 'b');
  const std::string word65 = "a" + std::string(64, 'b');
  // A row that expects def(...) says that the body gave no usable message.
  const auto def = [](Code code) { return std::string(VeltoError::defaultMessage(code)); };

  // In an error object, a known code replaces the one from the status and leaves no reason: 422
  // with unknown_tool gives unknownTool. An unfamiliar word keeps the status's code and becomes
  // the reason, as 404 with gone_for_good does. As a bare string the word is the reason even when
  // known, as with "conflict", and a string that is no word serves as the message. A 401 stays
  // unauthorized whatever the body says, because that code ends the session.
  const std::vector<Case> cases = {
      {"maintenance code gives reason and words", 503, R"({"error":{"code":"maintenance"}})",
       Code::unavailable, "maintenance", "Velto is down for planned maintenance"},
      {"maintenance words whatever the code", 500, R"({"error":{"code":"maintenance"}})",
       Code::upstream, "maintenance", "Velto is down for planned maintenance"},
      {"401 stays unauthorized", 401, R"({"error":{"code":"not_found","message":"Gone"}})",
       Code::unauthorized, std::nullopt, "Gone"},
      {"known code, trimmed message, no reason", 422,
       R"({"error":{"code":"unknown_tool","message":"  No such tool. \n"}})", Code::unknownTool,
       std::nullopt, "No such tool."},
      {"error word with top-level message", 409,
       R"({"error":"conflict","message":"Someone renamed it."})", Code::conflict, "conflict",
       "Someone renamed it."},
      {"error word unknown keeps status code", 400,
       R"({"error":"quota_exceeded","message":"Quota reached."})", Code::invalidInput,
       "quota_exceeded", "Quota reached."},
      {"error sentence is the message", 409, R"({"error":"That name is taken."})",
       Code::conflict, std::nullopt, "That name is taken."},
      {"error object ignores top-level message", 404,
       R"({"error":{"code":"gone_for_good"},"message":"ignored"})", Code::notFound,
       "gone_for_good", def(Code::notFound)},
      {"no error member ignores top-level message", 404, R"({"message":"ignored"})",
       Code::notFound, std::nullopt, def(Code::notFound)},
      {"error of another kind", 429, R"({"error":42,"message":"ignored"})", Code::rateLimited,
       std::nullopt, def(Code::rateLimited)},
      {"code that is not text", 403, R"({"error":{"code":7,"message":"No."}})",
       Code::notAllowed, std::nullopt, "No."},
      {"message of 300 characters taken", 400,
       R"({"error":{"message":")" + s300 + R"("}})", Code::invalidInput, std::nullopt, s300},
      {"message of 300 wide characters taken", 400,
       R"({"error":{"message":")" + wide300 + R"("}})", Code::invalidInput, std::nullopt,
       wide300},
      {"message of 301 characters refused", 400,
       R"({"error":{"message":")" + s301 + R"("}})", Code::invalidInput, std::nullopt,
       def(Code::invalidInput)},
      {"message with a line feed refused", 400, R"({"error":{"message":"one\ntwo"}})",
       Code::invalidInput, std::nullopt, def(Code::invalidInput)},
      {"message with CR LF refused", 400, R"({"error":{"message":"one\r\ntwo"}})",
       Code::invalidInput, std::nullopt, def(Code::invalidInput)},
      {"blank message refused", 400, R"({"error":{"message":" \t "}})", Code::invalidInput,
       std::nullopt, def(Code::invalidInput)},
      {"message that is not text refused", 400, R"({"error":{"message":["a"]}})",
       Code::invalidInput, std::nullopt, def(Code::invalidInput)},
      {"capital letter is no word", 400, R"({"error":{"code":"Bad_input"}})",
       Code::invalidInput, std::nullopt, def(Code::invalidInput)},
      {"digit is no word", 400, R"({"error":{"code":"bad2"}})", Code::invalidInput,
       std::nullopt, def(Code::invalidInput)},
      {"one letter is no word", 400, R"({"error":{"code":"x"}})", Code::invalidInput,
       std::nullopt, def(Code::invalidInput)},
      {"64 characters is a word", 400, R"({"error":{"code":")" + word64 + R"("}})",
       Code::invalidInput, word64, def(Code::invalidInput)},
      {"65 characters is no word", 400, R"({"error":{"code":")" + word65 + R"("}})",
       Code::invalidInput, std::nullopt, def(Code::invalidInput)},
      {"error text with capital is the message", 400, R"({"error":"Bad_input"})",
       Code::invalidInput, std::nullopt, "Bad_input"},
      {"body not JSON", 502, "<html>Bad gateway</html>", Code::upstream, std::nullopt,
       def(Code::upstream)},
      {"empty body", 404, "", Code::notFound, std::nullopt, def(Code::notFound)},
      {"JSON array", 404, R"([{"error":"not_found"}])", Code::notFound, std::nullopt,
       def(Code::notFound)},
      {"https link kept", 403,
       R"({"error":{"code":"needs_person","openUrl":"https://velto.app/verify?x=1"}})",
       Code::needsPerson, std::nullopt, def(Code::needsPerson), "https://velto.app/verify?x=1"},
      {"app link kept", 403, R"({"error":{"code":"needs_person","openUrl":"velto://billing"}})",
       Code::needsPerson, std::nullopt, def(Code::needsPerson), "velto://billing"},
      {"plain http link dropped", 403,
       R"({"error":{"code":"needs_person","openUrl":"http://velto.app/verify"}})",
       Code::needsPerson, std::nullopt, def(Code::needsPerson)},
      {"script link dropped", 403,
       R"j({"error":{"code":"needs_person","openUrl":"javascript:alert(1)"}})j",
       Code::needsPerson, std::nullopt, def(Code::needsPerson)},
      {"file link dropped", 403, R"({"error":{"openUrl":"file:///etc/passwd"}})",
       Code::notAllowed, std::nullopt, def(Code::notAllowed)},
      {"https link without host dropped", 403, R"({"error":{"openUrl":"https:///x"}})",
       Code::notAllowed, std::nullopt, def(Code::notAllowed)},
      {"link with a space dropped", 403, R"({"error":{"openUrl":"https://velto.app/a b"}})",
       Code::notAllowed, std::nullopt, def(Code::notAllowed)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VeltoError e = VeltoError::fromAnswer(c.status, c.body, std::nullopt, kNow);
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.reason, c.reason);
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(e.openURL, c.openURL);
    // The status is stored as received, even where the body changed the code.
    EXPECT_EQ(e.status, c.status);
    EXPECT_EQ(e.transportCode, std::nullopt);
    EXPECT_EQ(e.retryAfter, std::nullopt);
  }
  // Malformed bodies come from the server and are ordinary input, so none of these rows may count
  // as a broken contract.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(VeltoErrorAnswer, RetryAfterTable) {
  struct Case {
    const char* name;
    std::optional<std::string> header;
    std::string body;
    std::optional<Date> expected;
  };
  // This body carries no retryAfter, so in the rows that use it the header alone decides.
  const std::string noBody = R"({"error":{"code":"rate_limited"}})";
  // 100 * 366 * 86400 is 3,162,240,000 seconds, more than a 32-bit int can hold, hence the LL on
  // the first factor. A huge delay such as 1e300 is cut to this limit before it is added to the
  // time.
  const Date hundredYears = kNow + seconds(100LL * 366 * 24 * 60 * 60);
  // The whole header must be a finite, non-negative decimal number or an HTTP date in GMT, so a
  // leading space, a unit or hex gives nullopt. "1" with 400 zeros and "e-10" is still 1e390,
  // beyond a double, while 1e-400 counts as zero. A past date is kept and not raised to now. The
  // body's value is read only when there is no header at all, and only as text inside an error
  // object.
  const std::vector<Case> cases = {
      {"whole seconds", "120", noBody, kNow + seconds(120)},
      {"zero", "0", noBody, kNow},
      {"fraction", "1.5", noBody, kNow + std::chrono::milliseconds(1500)},
      {"exponent", "1e2", noBody, kNow + seconds(100)},
      {"negative", "-1", noBody, std::nullopt},
      {"leading space", " 5", noBody, std::nullopt},
      {"trailing text", "5s", noBody, std::nullopt},
      {"not finite", "1e400", noBody, std::nullopt},
      {"not finite, many digits", "1" + std::string(400, '0') + "e-10", noBody, std::nullopt},
      {"too small is zero", "1e-400", noBody, kNow},
      {"negative and too large", "-1e400", noBody, std::nullopt},
      {"nan", "nan", noBody, std::nullopt},
      {"hex", "0x10", noBody, std::nullopt},
      {"huge number clamped, no overflow", "1e300", noBody, hundredYears},
      {"HTTP date", "Wed, 01 May 2024 00:10:00 GMT", noBody, kNow + seconds(600)},
      {"HTTP date in the past", "Sun, 06 Nov 1994 08:49:37 GMT", noBody,
       Date(seconds(784111777))},
      {"HTTP date far ahead clamped", "Fri, 31 Dec 9999 23:59:59 GMT", noBody, Date::max()},
      {"impossible day", "Fri, 31 Feb 2024 00:00:00 GMT", noBody, std::nullopt},
      {"other zone", "Wed, 01 May 2024 00:10:00 PST", noBody, std::nullopt},
      {"other date form", "2024-05-01T00:10:00Z", noBody, std::nullopt},
      {"body text when no header", std::nullopt,
       R"({"error":{"code":"rate_limited","retryAfter":"30"}})", kNow + seconds(30)},
      {"body number ignored", std::nullopt, R"({"error":{"code":"rate_limited","retryAfter":30}})",
       std::nullopt},
      {"header wins even when unreadable", "soon",
       R"({"error":{"code":"rate_limited","retryAfter":"30"}})", std::nullopt},
      {"body text ignored when error is a word", std::nullopt,
       R"({"error":"rate_limited","retryAfter":"30"})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The view points into the row's own string, which outlives the call because the table does.
    const auto header = c.header ? std::optional<std::string_view>(*c.header) : std::nullopt;
    EXPECT_EQ(VeltoError::fromAnswer(429, c.body, header, kNow).retryAfter, c.expected);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(VeltoErrorAnswer, ReadsRetryAfterFromHeaderMaps) {
  const std::map<std::string, std::string> ordered{{"retry-after", "7"}};
  const std::unordered_map<std::string, std::string> unordered{{"retry-after", "8"},
                                                                {"content-type", "text/plain"}};
  // Header maps of either kind are accepted and looked up by the lower-case name. A map without
  // that name acts like a missing header and leaves retryAfter empty.
  EXPECT_EQ(VeltoError::fromAnswer(503, "", ordered, kNow).retryAfter, kNow + seconds(7));
  EXPECT_EQ(VeltoError::fromAnswer(503, "", unordered, kNow).retryAfter, kNow + seconds(8));
  EXPECT_EQ(VeltoError::fromAnswer(503, "", std::map<std::string, std::string>{}, kNow).retryAfter,
            std::nullopt);
}

// The constructor has its own rule about statuses, which 302 would break too. The single expected
// violation means that fromAnswer reports the bad status itself and that the same mistake isn't
// recorded twice.
TEST_F(VeltoErrorAnswer, StatusOutsideFailuresIsReportedOnceAndKept) {
  const VeltoError e = VeltoError::fromAnswer(302, "", std::nullopt, kNow);
  EXPECT_EQ(e.code, Code::invalidInput);
  EXPECT_EQ(e.status, 302);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsPrecondition("only a 4xx or 5xx answer is a failure")));
}

class VeltoErrorRules : public ContractRecorderTest {};

// The rows walk through the rules on combining details. A status must be 400 to 599 and excludes a
// transport code. A stream phase needs a transport code, or the code unavailable without a status.
// A credential failure may not come with a transport code, and a history branch does not fit
// notFound.
TEST_F(VeltoErrorRules, InitReportsBrokenRulesAndStillBuilds) {
  using P = VeltoError::LivePhase;
  struct Case {
    const char* name;
    Code code;
    std::string message;
    VeltoError::Details details;
    // The phrase of the rule that the row breaks, or nullopt for a row that must pass without a
    // report.
    std::optional<std::string> broken;
  };
  const std::vector<Case> cases = {
      {"plain", Code::notFound, "Gone.", {}, std::nullopt},
      {"blank message", Code::notFound, " \n\t", {}, "a failure says what happened"},
      {"status 302", Code::notFound, "x", {.status = 302}, "a failure's status is 4xx or 5xx"},
      {"status 600", Code::upstream, "x", {.status = 600}, "a failure's status is 4xx or 5xx"},
      {"status and transport", Code::offline, "x", {.status = 500, .transportCode = 7},
       "a request either got an answer or did not"},
      {"phase with transport", Code::offline, "x", {.transportCode = 7, .livePhase = P::afterReady},
       std::nullopt},
      {"phase on stopped stream", Code::unavailable, "x", {.livePhase = P::beforeReady},
       std::nullopt},
      {"phase with status", Code::unavailable, "x", {.status = 503, .livePhase = P::beforeReady},
       "only a live transport or stopped stream failure has a stream phase"},
      {"phase on another code", Code::notFound, "x", {.livePhase = P::beforeReady},
       "only a live transport or stopped stream failure has a stream phase"},
      {"local credential failure", Code::unavailable, "x",
       {.credentialFailure = VeltoError::CredentialFailure::renewalRefusal}, std::nullopt},
      {"credential failure with transport", Code::unavailable, "x",
       {.transportCode = 7, .credentialFailure = VeltoError::CredentialFailure::renewalRefusal},
       "only a local credential broker failure carries a credential failure branch"},
      {"history branch on another code", Code::notFound, "x",
       {.historyOpenFailure = VeltoError::HistoryOpenFailure::storageNotReady},
       "only a local history-open refusal carries a history branch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh recorder for each row keeps one row's violation from being counted in the next.
    ScopedContractRecorder recorder;
    const VeltoError e(c.code, c.message, c.details);
    // The offending values are stored as given, blank message and status 302 included. A report
    // never changes the error that is built.
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(e.status, c.details.status);
    if (c.broken) {
      EXPECT_THAT(recorder.violations(), ElementsAre(IsPrecondition(*c.broken)));
    } else {
      EXPECT_THAT(recorder.violations(), IsEmpty());
    }
  }
}

TEST(VeltoError, EqualityComparesEveryField) {
  const VeltoError base(Code::unavailable, "x");
  // Ten copies, each changed in one field. A field left out of the comparison would make its copy
  // equal to base and fail the loop. A new field needs another entry here and a larger count.
  std::vector<VeltoError> changed(10, base);
  changed[0].code = Code::offline;
  changed[1].message = "y";
  changed[2].reason = "r";
  changed[3].openURL = "https://a";
  changed[4].status = 503;
  changed[5].transportCode = 7;
  changed[6].retryAfter = kNow;
  changed[7].livePhase = VeltoError::LivePhase::afterReady;
  changed[8].credentialFailure = VeltoError::CredentialFailure::initialRefusal;
  changed[9].historyOpenFailure = VeltoError::HistoryOpenFailure::pageUnavailable;
  EXPECT_EQ(base, VeltoError(Code::unavailable, "x"));
  for (std::size_t i = 0; i < changed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(changed[i], base);
  }
  // The text from what() is the shown message itself, with no code or prefix added.
  EXPECT_STREQ(base.what(), "x");
}

// Certificate and TLS failures become notAllowed, because trying again won't make the device trust
// the server. The other results listed here become offline, with words for a timeout, for no
// network, or for a server that can't be reached.
TEST(VeltoError, TransportTable) {
  struct Case {
    int code;
    int osErrno;
    // Put into the message as it stands, so a phrase such as "the server" works as well as a host
    // and port.
    const char* server;
    Code expectedCode;
    const char* message;
  };
  const char* reach = "Velto couldn't reach core.example.com:8443.";
  const char* trust = "core.example.com:8443 didn't present a certificate this device trusts.";
  // The system error matters only together with CURLE_COULDNT_CONNECT: there ENETUNREACH or
  // ENETDOWN means that the device is offline, and ECONNREFUSED does not. With
  // CURLE_COULDNT_RESOLVE_HOST the same ENETUNREACH is ignored and the usual words are used.
  const std::vector<Case> cases = {
      {CURLE_OPERATION_TIMEDOUT, 0, "core.example.com:8443", Code::offline,
       "core.example.com:8443 didn't answer in time."},
      {CURLE_OPERATION_TIMEDOUT, 0, "the server", Code::offline,
       "the server didn't answer in time."},
      {CURLE_COULDNT_RESOLVE_HOST, 0, "core.example.com:8443", Code::offline, reach},
      {CURLE_COULDNT_CONNECT, 0, "core.example.com:8443", Code::offline, reach},
      {CURLE_COULDNT_CONNECT, ECONNREFUSED, "core.example.com:8443", Code::offline, reach},
      {CURLE_COULDNT_CONNECT, ENETUNREACH, "core.example.com:8443", Code::offline,
       "This device is offline."},
      {CURLE_COULDNT_CONNECT, ENETDOWN, "core.example.com:8443", Code::offline,
       "This device is offline."},
      {CURLE_COULDNT_RESOLVE_HOST, ENETUNREACH, "core.example.com:8443", Code::offline, reach},
      {CURLE_GOT_NOTHING, 0, "core.example.com:8443", Code::offline, reach},
      {CURLE_RECV_ERROR, 0, "core.example.com:8443", Code::offline, reach},
      {CURLE_SEND_ERROR, 0, "core.example.com:8443", Code::offline, reach},
      {CURLE_PARTIAL_FILE, 0, "core.example.com:8443", Code::offline, reach},
      {CURLE_WRITE_ERROR, 0, "core.example.com:8443", Code::offline, reach},
      {CURLE_PEER_FAILED_VERIFICATION, 0, "core.example.com:8443", Code::notAllowed, trust},
      {CURLE_SSL_CONNECT_ERROR, 0, "core.example.com:8443", Code::notAllowed, trust},
      {CURLE_SSL_CERTPROBLEM, 0, "core.example.com:8443", Code::notAllowed, trust},
      {CURLE_SSL_CACERT_BADFILE, 0, "core.example.com:8443", Code::notAllowed, trust},
      {CURLE_SSL_ISSUER_ERROR, 0, "core.example.com:8443", Code::notAllowed, trust},
      {CURLE_SSL_PINNEDPUBKEYNOTMATCH, 0, "core.example.com:8443", Code::notAllowed, trust},
      {CURLE_SSL_INVALIDCERTSTATUS, 0, "core.example.com:8443", Code::notAllowed, trust},
      {CURLE_SSL_CLIENTCERT, 0, "core.example.com:8443", Code::notAllowed, trust},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "curl " << c.code << " errno " << c.osErrno);
    ScopedContractRecorder recorder;
    const VeltoError e =
        VeltoError::transport(c.code, c.server, VeltoError::LivePhase::beforeHeaders, c.osErrno);
    EXPECT_EQ(e.code, c.expectedCode);
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(e.transportCode, c.code);
    // A phase beside a transport code is an allowed pair, so the constructor reports nothing. The
    // status stays empty since no answer is being described.
    EXPECT_EQ(e.livePhase, VeltoError::LivePhase::beforeHeaders);
    EXPECT_EQ(e.status, std::nullopt);
    EXPECT_EQ(e.reason, std::nullopt);
    EXPECT_EQ(e.isTransient(), c.expectedCode == Code::offline);
    EXPECT_THAT(recorder.violations(), IsEmpty());
  }
}

TEST(VeltoError, TransportOfACancelledLoadIsReportedAndStillBuilt) {
  ScopedContractRecorder contracts;
  // libcurl gives this result when a callback stops the transfer, which here stands for a
  // cancelled request. Callers should deal with that before they ask for an error; if they don't,
  // the call is reported and they get the plain offline error.
  const VeltoError e = VeltoError::transport(CURLE_ABORTED_BY_CALLBACK, "core.example.com");
  EXPECT_EQ(e.code, Code::offline);
  EXPECT_EQ(e.message, "Velto couldn't reach core.example.com.");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsPrecondition("a cancelled request is not a failure to show")));
}

TEST(VeltoError, AnswerLost) {
  const VeltoError e = VeltoError::answerLost("127.0.0.1:8443", VeltoError::LivePhase::afterReady);
  // The request may have taken effect although its answer was lost, so the words ask for a check
  // first. The code is unavailable with neither status nor transport code, which is the case where
  // a phase is allowed.
  EXPECT_EQ(e, VeltoError(Code::unavailable,
                          "127.0.0.1:8443's answer didn't arrive. Check before you try again.",
                          {.livePhase = VeltoError::LivePhase::afterReady}));
  EXPECT_TRUE(e.isTransient());

  std::stop_source cancelled;
  // Stop is requested before the call, so answerLost finds its surroundings already cancelled. It
  // must then throw CancellationError instead of returning an error that someone might show.
  cancelled.request_stop();
  bool threwCancellation = false;
  // The token is not an argument of answerLost; it is picked up from the scope that
  // withCancellation sets. The exception is caught inside that scope, so the flag records what
  // answerLost itself threw.
  withCancellation(cancelled.get_token(), [&] {
    try {
      (void)VeltoError::answerLost("127.0.0.1:8443");
    } catch (const CancellationError&) {
      threwCancellation = true;
    }
  });
  EXPECT_TRUE(threwCancellation);
}

TEST(VeltoError, UnreadableNamesWhatWasAsked) {
  ScopedContractRecorder contracts;
  EXPECT_EQ(VeltoError::unreadable("velto_spaces_list"),
            VeltoError(Code::unreadable,
                       "Velto's answer to velto_spaces_list couldn't be read. This app may need "
                       "an update."));
  // Checked before the empty name is tried, so the violation expected at the end can only come
  // from that second call.
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // An empty name is reported but still fills its place in the sentence, which leaves two spaces
  // after "to".
  EXPECT_EQ(VeltoError::unreadable("").message,
            "Velto's answer to  couldn't be read. This app may need an update.");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsPrecondition("names what could not be read")));
}

TEST(VeltoError, ReadyMadeFailures) {
  // The failed action and the failed read share code and reason and differ in their words alone.
  // The reason "unexpected" sets them apart from an unreadable answer, which has the same code but
  // no reason.
  EXPECT_EQ(VeltoError::unexpected(),
            VeltoError(Code::unreadable, std::string(WentWrong::action), {.reason = "unexpected"}));
  EXPECT_EQ(VeltoError::unexpectedRead(),
            VeltoError(Code::unreadable, std::string(WentWrong::reading), {.reason = "unexpected"}));
  EXPECT_EQ(VeltoError::unconfirmed(),
            VeltoError(Code::unavailable, "Velto didn't confirm that. Check before you try again."));
  EXPECT_TRUE(VeltoError::unexpected().isUnexpected());
  EXPECT_FALSE(VeltoError::unconfirmed().isUnexpected());
  EXPECT_EQ(VeltoError::invalidInput("Pick a page of 1 to 100."),
            VeltoError(Code::invalidInput, "Pick a page of 1 to 100."));
  // An expired sign-in ends the session; a refusal to a signed-in account must not, or one
  // forbidden action would sign the person out.
  EXPECT_TRUE(VeltoError(Code::unauthorized, "x").endsSession());
  EXPECT_FALSE(VeltoError(Code::notAllowed, "x").endsSession());
}

TEST(VeltoError, ShownTable) {
  struct Case {
    const char* name;
    // An exception_ptr can carry a thrown value that is not a std::exception, such as the 42
    // below, and can also be null.
    std::exception_ptr error;
    VeltoError expected;
    bool reported;
  };
  const VeltoError notFound(Code::notFound, "Gone.", {.status = 404});
  // A cancelled action may or may not have gone through, so it is shown as unconfirmed.
  // UnexpectedFailure stands for something reported earlier and isn't reported again, whereas an
  // unknown exception is reported once here. The null pointer has to be handled apart, because
  // rethrowing it is undefined; it gives the unexpected error without a report.
  const std::vector<Case> cases = {
      {"a VeltoError unchanged", std::make_exception_ptr(notFound), notFound, false},
      {"cancellation", std::make_exception_ptr(CancellationError()), VeltoError::unconfirmed(),
       false},
      {"already reported", std::make_exception_ptr(UnexpectedFailure()),
       VeltoError::unexpected(), false},
      {"anything else", std::make_exception_ptr(std::runtime_error("boom")),
       VeltoError::unexpected(), true},
      {"not even an exception", std::make_exception_ptr(42), VeltoError::unexpected(), true},
      {"nothing", nullptr, VeltoError::unexpected(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedContractRecorder recorder;
    EXPECT_EQ(VeltoError::shown(c.error), c.expected);
    EXPECT_EQ(recorder.violations().size(), c.reported ? 1u : 0u);
    for (const auto& v : recorder.violations()) {
      // An unknown exception counts as a broken invariant, not as a precondition that the caller
      // of shown failed to meet.
      EXPECT_EQ(v.kind(), ContractKind::invariant);
      EXPECT_THAT(v.message(), HasSubstr("an unexpected error"));
    }
  }

  ScopedContractRecorder recorder;
  // The cast leaves only the base type visible to the call, so shown has to recognise the
  // VeltoError by its dynamic type and return it with all its fields.
  EXPECT_EQ(VeltoError::shown(static_cast<const std::exception&>(notFound)), notFound);
  EXPECT_EQ(VeltoError::shown(CancellationError()), VeltoError::unconfirmed());
  EXPECT_EQ(VeltoError::shown(UnexpectedFailure()), VeltoError::unexpected());
  EXPECT_THAT(recorder.violations(), IsEmpty());
  // Comes after the check for no violations, so the one counted below belongs to this logic_error.
  EXPECT_EQ(VeltoError::shown(std::logic_error("x")), VeltoError::unexpected());
  EXPECT_EQ(recorder.violations().size(), 1u);
}

// decodeAnswer takes the data, a decode step and the name of what was asked. A failed JSON parse
// or an empty optional becomes the unreadable error with that name, while other exceptions from
// the step are left alone.
TEST(DecodeAnswer, MapsDecodingFailuresToUnreadable) {
  const auto unreadable = VeltoError::unreadable("velto_spaces_list");
  const auto parse = [](std::string_view data) { return JSONValue::parse(data); };
  const JSONValue decoded = decodeAnswer(R"({"a":1})", parse, "velto_spaces_list");
  EXPECT_EQ(decoded["a"].intValue(), 1);

  // Fails when the body returns normally. An exception of another type is not caught here and
  // fails the test as well.
  const auto expectUnreadable = [&](auto&& body) {
    try {
      body();
      ADD_FAILURE() << "no failure";
    } catch (const VeltoError& e) {
      EXPECT_EQ(e, unreadable);
    }
  };
  // The text "{" is cut off, so the parser throws, and that exception must be replaced by the
  // VeltoError.
  expectUnreadable([&] { (void)decodeAnswer("{", parse, "velto_spaces_list"); });
  // Here the data is valid JSON and nothing throws; the step itself declines by returning nullopt,
  // which counts as unreadable too.
  expectUnreadable([&] {
    (void)decodeAnswer(
        "[]", [](std::string_view) -> std::optional<int> { return std::nullopt; },
        "velto_spaces_list");
  });
  // Empty data is no failure by itself: the step still runs, and the value it returns comes back.
  EXPECT_EQ(decodeAnswer(
                "", [](std::string_view) -> std::optional<int> { return 5; }, "x"),
            5);
  // A failure the decode step raised for its own reasons passes through unchanged.
  try {
    (void)decodeAnswer(
        "", [](std::string_view) -> int { throw VeltoError::invalidInput("mine"); }, "x");
    ADD_FAILURE() << "no failure";
  } catch (const VeltoError& e) {
    // The step's own message survives; rewrapping it would hide the real cause behind the
    // unreadable text.
    EXPECT_EQ(e, VeltoError::invalidInput("mine"));
  }
  // A runtime_error is no decoding failure and keeps its type, so a fault in the step is not
  // passed off as a bad answer from the server.
  EXPECT_THROW((void)decodeAnswer(
                   "", [](std::string_view) -> int { throw std::runtime_error("other"); }, "x"),
               std::runtime_error);
}

}  // namespace
}  // namespace velto
