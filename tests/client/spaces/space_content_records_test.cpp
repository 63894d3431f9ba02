/*
 * Reads the records that make up a space's content from JSON: requests, offers, proposals, caps,
 * the space detail, discussions and message pages. A single record without its required fields
 * gives an empty optional, so a list can drop it and keep the rest; a whole answer without its
 * core part throws an unreadable VeltoError. Optional fields of the wrong type mostly fall back to
 * a default. The tests go from single records to the answers that hold them, and then to the
 * ordering rules for discussions and messages.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_cap.h"
#include "client/spaces/space_detail.h"
#include "client/spaces/space_discussion.h"
#include "client/spaces/space_message.h"
#include "client/spaces/space_request.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

JSONValue json(std::string_view text) { return JSONValue::parse(text); }

// What a missing person reads as: only the name is filled, so callers always have something to
// show.
const SpacePersonRef kSomeone{std::nullopt, "Someone", std::nullopt};

// Mixes good and bad fields in one request to show that a bad optional field costs only itself.
TEST(SpaceRequest, ReadsARequest) {
  const auto request = SpaceRequest::read(json(R"({"id":"r1","spaceId":"s1","what":" Look ",
    "from":{"name":"Ada","agent":{"name":"Scout"}},"discussionId":"d1",
    "can":[" read ",3,2.5,true,""],"cannot":"x","until":5,"createdAt":"2024-05-01T08:20:30Z",
    "offer":{"capId":"c1","title":"Maps"},"mayDecide":true,"mayWithdraw":"yes"})"));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->what, "Look");
  EXPECT_EQ(request->from.name, "Ada");
  // The agent's name is nested inside the sender, so it belongs to "from" and not to the request's
  // top level.
  EXPECT_EQ(request->fromAgentName, "Scout");
  EXPECT_EQ(request->to, kSomeone);
  // Texts are trimmed and whole numbers turned into text; 2.5, true and the empty text are
  // dropped.
  EXPECT_THAT(request->can, ElementsAre("read", "3"));
  EXPECT_THAT(request->cannot, IsEmpty());
  // A bare number is not a time, so until stays empty while the request is still read.
  EXPECT_EQ(request->until, std::nullopt);
  EXPECT_TRUE(request->createdAt);
  // A missing status means waiting, so a request without one stays open for a decision.
  EXPECT_EQ(request->status, "waiting");
  EXPECT_TRUE(request->waiting());
  EXPECT_EQ(request->offerCapID, "c1");
  EXPECT_EQ(request->offerTitle, "Maps");
  EXPECT_TRUE(request->mayDecide);
  // Permissions need a real boolean, so "yes" grants nothing.
  EXPECT_FALSE(request->mayWithdraw);
}

// An id with an inner space counts as missing, and so does a blank "what".
TEST(SpaceRequest, NeedsIDSpaceAndWhat) {
  for (const char* element :
       {R"({"spaceId":"s1","what":"w"})", R"({"id":"r 1","spaceId":"s1","what":"w"})",
        R"({"id":"r1","what":"w"})", R"({"id":"r1","spaceId":"s1","what":"  "})"}) {
    SCOPED_TRACE(element);
    EXPECT_EQ(SpaceRequest::read(json(element)), std::nullopt);
  }
  // Text where an object is expected loses only what that object would have given: the sender's
  // name stays although the agent is unreadable.
  const auto plain = SpaceRequest::read(json(
      R"({"id":"r1","spaceId":"s1","what":"w","offer":"c1","from":{"name":"Bo","agent":"x"}})"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->offerCapID, std::nullopt);
  EXPECT_EQ(plain->fromAgentName, std::nullopt);
  EXPECT_EQ(plain->from.name, "Bo");
}

// Turns below zero are raised to 0 and digits in text are read as a number, while a missing cap
// leaves the turns unknown. Unknown and none left must stay apart.
TEST(SpaceOffer, ReadsTheOfferedCap) {
  const struct {
    const char* name;
    const char* cap;
    std::optional<std::int64_t> turnsLeft;
    const char* title;
  } cases[] = {{"negative turns", R"({"turnsLeft":-3,"title":"T"})", 0, "T"},
               {"turns as text", R"({"turnsLeft":"7"})", 7, "A cap"},
               {"no cap", "null", std::nullopt, "A cap"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto offer = SpaceOffer::read(json(std::string(R"({"id":"o1","cap":)") + c.cap + "}"));
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->capTurnsLeft, c.turnsLeft);
    EXPECT_EQ(offer->capTitle, c.title);
    EXPECT_EQ(offer->by, kSomeone);
    EXPECT_EQ(offer->status, "waiting");
  }
  // Both "pending" and the default "waiting" count as waiting.
  EXPECT_TRUE(SpaceOffer::read(json(R"({"id":"o1","status":"pending"})"))->waiting());
  EXPECT_EQ(SpaceOffer::read(json(R"({"cap":{}})")), std::nullopt);
}

// A proposal defaults to "pending", where requests and offers default to "waiting".
TEST(SpaceProposal, ReadsDefaultsAndWhetherItWaitsForYou) {
  const auto proposal = SpaceProposal::read(json(R"({"id":"p1","calls":["a",1]})"));
  ASSERT_TRUE(proposal);
  EXPECT_EQ(proposal->title, "A cap");
  EXPECT_EQ(proposal->status, "pending");
  EXPECT_EQ(proposal->by, kSomeone);
  EXPECT_THAT(proposal->calls, ElementsAre("a", "1"));
  // Being pending is not enough: it waits for you only if you may decide, and that is off unless
  // the answer says so.
  EXPECT_FALSE(proposal->waitsForYou());
  EXPECT_TRUE(SpaceProposal::read(json(R"({"id":"p1","mayDecide":true})"))->waitsForYou());
}

// With only an id, a cap counts as live and able to take program calls, while every permission and
// warning below starts as false.
TEST(SpaceCap, ReadsDefaults) {
  const auto cap = SpaceCap::read(json(R"({"capId":"c1"})"));
  ASSERT_TRUE(cap);
  EXPECT_EQ(cap->title, "A cap");
  EXPECT_EQ(cap->state, "active");
  EXPECT_TRUE(cap->live);
  EXPECT_TRUE(cap->supportsProgramCalls);
  // Joined with "or", so a single flag that defaults to true fails the check.
  EXPECT_FALSE(cap->yours || cap->canRemove || cap->low || cap->callable || cap->guestsOk ||
               cap->mayChangeGuests);
  EXPECT_EQ(cap->turnsLeft, std::nullopt);
  EXPECT_EQ(cap->expiresAt, std::nullopt);
  EXPECT_EQ(cap->broughtBy, kSomeone);
  EXPECT_EQ(SpaceCap::read(json(R"({"title":"x"})")), std::nullopt);
}

// "no" is text and not a boolean, so live keeps its default of true. callable comes out true here
// with publicOk as the only flag set.
TEST(SpaceCap, ReadsFlagsTurnsAndWhomItWasGivenTo) {
  const auto cap = SpaceCap::read(json(R"({"capId":"c1","live":"no","publicOk":true,
    "turnsLeft":-2,"from":" Ada ","for":{"until":"2024-05-01T08:20:30Z"},
    "usedBy":["plain",{"title":12},{"title":" Maps "},{"x":1}]})"));
  ASSERT_TRUE(cap);
  EXPECT_TRUE(cap->live);
  EXPECT_TRUE(cap->callable);
  EXPECT_EQ(cap->turnsLeft, 0);
  // A plain text in "from" is taken as the person's name and trimmed.
  EXPECT_EQ(cap->broughtBy.name, "Ada");
  // A "for" object that has only a time gives no person, yet the time is kept.
  EXPECT_EQ(cap->givenTo, std::nullopt);
  EXPECT_TRUE(cap->givenUntil);
  // Only objects with a title count: the bare text and the object without one are skipped, and 12
  // becomes "12".
  EXPECT_THAT(cap->usedBy, ElementsAre("12", "Maps"));
  EXPECT_EQ(SpaceCap::read(json(R"({"capId":"c1","turnsLeft":"9","for":{"name":"Bo"}})"))
                ->givenTo.value()
                .name,
            "Bo");
  // A fraction is not rounded; the turns become unknown.
  EXPECT_EQ(SpaceCap::read(json(R"({"capId":"c1","turnsLeft":1.5})"))->turnsLeft, std::nullopt);
}

// With no message in the answer, the third field takes the reason. A message alone is not enough,
// because the status is required.
TEST(SpaceCapMade, NeedsAStatusAndFallsBackToTheReason) {
  EXPECT_EQ(SpaceCapMade::read(json(R"({"status":"made","cap":{"capId":"c9"},"reason":"Why"})")),
            (SpaceCapMade{"made", "c9", "Why"}));
  EXPECT_EQ(SpaceCapMade::read(json(R"({"message":"m"})")), std::nullopt);
}

// Most lists here carry a flaw on purpose, such as a repeated id, an id with a space, a missing
// email or a version out of range. The counts and defaults in the next test depend on these rows,
// so change both together.
const char* const kDetail = R"({
  "space":{"id":"s1","name":"Team","about":"a","tags":[" x ",7,"",true,2.5],
           "yourTags":["mine"],"maySetSpaceTags":true,"shelf":{"on":true},"mayRename":true},
  "members":[{"userId":"u1","role":"Admin","caps":-3},{"userId":"u1","name":"Again"},
             {"userId":"u2","name":"Bo","role":"admin","caps":"7","you":true},
             {"userId":"u 3","name":"Dropped"}],
  "caps":[{"capId":"c1"},{"capId":"c1","title":"Again"}],
  "proposals":[{"id":"p1"},{"id":"p1"}],"offers":[{"id":"o1"},{"id":"o1"}],
  "invites":[{"id":42,"email":"a@x.org"},{"id":"i2"},{"id":"i3","email":"b@x.org","name":"Bea"}],
  "conversationId":"c 1","conversationCapId":"cc","memoryCapId":"mc",
  "builtOn":[{"capId":"b1","calls":["x"]}],
  "drafts":[{"versionId":"v1","version":0},{"versionId":"v2","version":-1},{"versionId":"v3"},
            {"versionId":"v4","version":"3","status":"live"}]})";

TEST(SpaceDetail, ReadsTheWholeAnswer) {
  const SpaceDetail detail = SpaceDetail::read(json(kDetail));
  EXPECT_EQ(detail.name, "Team");
  EXPECT_EQ(detail.role, std::nullopt);
  EXPECT_FALSE(detail.oversees);
  // The answer says nothing about your standing, and that is read as being in the space but not
  // managing it.
  EXPECT_TRUE(detail.inSpace);
  EXPECT_FALSE(detail.manages());
  // The second u1 is a repeat and "u 3" is not a valid id, so two of the four rows are left.
  ASSERT_EQ(detail.members.size(), 2u);
  EXPECT_EQ(detail.members[0].name, "Someone");
  // The role is compared with case: "Admin" is no admin, while "admin" in the next member is.
  EXPECT_FALSE(detail.members[0].admin);
  // Negative counts are raised to 0; the text "7" of the other member is read as 7.
  EXPECT_EQ(detail.members[0].caps, 0);
  EXPECT_TRUE(detail.members[1].admin);
  EXPECT_EQ(detail.members[1].caps, 7);
  ASSERT_EQ(detail.caps.size(), 1u);
  EXPECT_EQ(detail.caps[0].title, "A cap");
  // Proposals and offers keep repeated ids, unlike members and caps, where the first one wins.
  EXPECT_EQ(detail.proposals.size(), 2u);
  EXPECT_EQ(detail.offers.size(), 2u);
  // An invitation needs an email, so i2 is dropped. The numeric id becomes "42", and the email
  // serves as the name when there is none.
  EXPECT_THAT(detail.invites, ElementsAre(SpaceInvite{"42", "a@x.org", "a@x.org"},
                                          SpaceInvite{"i3", "b@x.org", "Bea"}));
  // "c 1" holds a space, so it is dropped as an id without failing the answer.
  EXPECT_EQ(detail.conversationID, std::nullopt);
  EXPECT_EQ(detail.memoryCapID, "mc");
  EXPECT_THAT(detail.tags, ElementsAre("x", "7"));
  EXPECT_THAT(detail.yourTags, ElementsAre("mine"));
  EXPECT_TRUE(detail.maySetSpaceTags);
  // This shelf has no org, and one without an org is not read at all, even when it is on.
  EXPECT_EQ(detail.shelf, std::nullopt);
  EXPECT_TRUE(detail.mayRename);
  ASSERT_EQ(detail.drafts.size(), 4u);
  // Versions start at 1, so 0, -1 and a missing one all become 1, while the text "3" is read as 3.
  EXPECT_EQ(detail.drafts[0].version, 1);
  EXPECT_EQ(detail.drafts[1].version, 1);
  EXPECT_EQ(detail.drafts[2].version, 1);
  EXPECT_EQ(detail.drafts[2].title, "A proxy");
  EXPECT_EQ(detail.drafts[2].status, "draft");
  EXPECT_EQ(detail.drafts[3].version, 3);
  ASSERT_EQ(detail.builtOn.size(), 1u);
  EXPECT_EQ(detail.builtOn[0].state, "active");
}

// inSpace decides when it is a boolean. As text it is ignored and inBox is used, which gives false
// in the first row; with neither, you are in the space. Either the admin role or oversees is
// enough to manage.
TEST(SpaceDetail, ReadsTheStandingAndTheShelf) {
  const struct {
    const char* name;
    const char* you;
    bool inSpace;
    bool manages;
  } cases[] = {{"inSpace as text, inBox false", R"({"inSpace":"yes","inBox":false})", false, false},
               {"inSpace wins", R"({"inSpace":true,"inBox":false})", true, false},
               {"admin", R"({"role":"admin"})", true, true},
               {"oversees", R"({"oversees":true})", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto detail =
        SpaceDetail::read(json(std::string(R"({"space":{"id":"s","name":"n","you":)") + c.you + "}}"));
    EXPECT_EQ(detail.inSpace, c.inSpace);
    EXPECT_EQ(detail.manages(), c.manages);
  }
  // "on" must be a boolean, even if the org is there.
  EXPECT_EQ(SpaceShelf::read(json(R"({"on":"true","org":"o"})")), std::nullopt);
  EXPECT_EQ(SpaceShelf::read(json(R"({"on":false,"org":" o "})")), (SpaceShelf{false, "o"}));
}

// Here a missing id or name throws instead of giving an empty optional, because there is no detail
// to show without them.
TEST(SpaceDetail, NeedsTheSpacesIDAndName) {
  for (const char* answer : {R"({})", R"({"space":{"id":"s1"}})", R"({"space":{"name":"n"}})"}) {
    SCOPED_TRACE(answer);
    EXPECT_THAT([&] { (void)SpaceDetail::read(JSONValue::parse(answer)); },
                ::testing::Throws<VeltoError>(IsVeltoError(
                    VeltoError::Code::unreadable,
                    "Velto's answer to velto_space_show couldn't be read. This app may need an "
                    "update.")));
  }
}

// Of the rows with root r1 the first is kept. An empty, spaced, missing or 201-character root id
// drops the row, which leaves r1 and r2.
TEST(SpaceDiscussions, ReadsTheListFirstOfEachRoot) {
  const std::string long201(201, 'r');
  const auto list = SpaceDiscussions::read(json(R"({"conversationId":"c1",
    "mainChat":{"waiting":2,"unread":1,"lastAt":"2024-05-01T08:20:30Z"},
    "discussions":[
      {"rootId":"r1","title":"  ","replyCount":"4","unread":-1,"waiting":2.5,"pinned":"true"},
      {"rootId":"r2","title":"Plan","startedBy":{"name":"Ada"},"archived":true},
      {"rootId":"r1","title":"Again"},{"rootId":""},{"rootId":"r 3"},{"rootId":")" +
                                                   long201 + R"("},{"title":"x"}]})"),
                                            "s1");
  // The answer holds no space id; it comes from the second argument.
  EXPECT_EQ(list.spaceID, "s1");
  EXPECT_EQ(list.conversationID, "c1");
  EXPECT_EQ(list.mainChat.waiting, 2);
  EXPECT_TRUE(list.mainLastAt);
  ASSERT_EQ(list.discussions.size(), 2u);
  const SpaceDiscussion& first = list.discussions[0];
  EXPECT_EQ(first.title, "A discussion");
  // "4" is read as 4, while -1 and 2.5 below both become 0 and pinned as text counts as false.
  EXPECT_EQ(first.replies, 4);
  EXPECT_EQ(first.unread, 0);
  EXPECT_EQ(first.waiting, 0);
  EXPECT_FALSE(first.pinned);
  EXPECT_EQ(list.discussions[1].startedBy.value().name, "Ada");
}

// The two flags always get opposite values, so swapping them anywhere shows up: with archived
// false, pinned has to come out true. Equal values would hide the mistake.
TEST(SpaceDiscussion, MakeKeepsArchivedAndPinnedApart) {
  // make() takes archived before pinned; the members hold them the other way round.
  for (const bool archived : {false, true}) {
    SCOPED_TRACE(archived);
    const SpaceDiscussion made = SpaceDiscussion::make("r1", "Plan", std::nullopt, std::nullopt,
                                                       std::nullopt, 0, 0, 0, archived, !archived);
    EXPECT_EQ(made.archived, archived);
    EXPECT_EQ(made.pinned, !archived);
    // The same pair goes through JSON as well, since read has to pass the flags on in the right
    // order too.
    const auto read = SpaceDiscussion::read(JSONValue::parse(
        std::string(R"({"rootId":"r1","archived":)") + (archived ? "true" : "false") +
        R"(,"pinned":)" + (archived ? "false" : "true") + "}"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->archived, archived);
    EXPECT_EQ(read->pinned, !archived);
  }
}

TEST(SpaceDiscussions, NeedsADiscussionsArray) {
  for (const char* answer : {R"({})", R"({"discussions":{}})"}) {
    SCOPED_TRACE(answer);
    EXPECT_THAT([&] { (void)SpaceDiscussions::read(JSONValue::parse(answer), "s1"); },
                ::testing::Throws<VeltoError>(IsVeltoError(
                    VeltoError::Code::unreadable,
                    "Velto's answer to velto_discussion_list couldn't be read. This app may "
                    "need an update.")));
  }
  // An empty array is a valid answer for a space without discussions; only a missing or wrongly
  // typed one throws.
  EXPECT_THAT(SpaceDiscussions::read(json(R"({"discussions":[]})"), "s1").discussions, IsEmpty());
}

// Pinned b and e come first, then a, d, main and f, each group in the order of the answer. c is
// pinned too, but being archived leaves it out.
TEST(SpaceDiscussions, OpenPutsPinnedFirstAndLeavesArchivedOut) {
  const auto list = SpaceDiscussions::read(json(R"({"mainChat":{"waiting":4},"discussions":[
    {"rootId":"a"},{"rootId":"b","pinned":true},{"rootId":"c","pinned":true,"archived":true},
    {"rootId":"d"},{"rootId":"e","pinned":true},{"rootId":"main","waiting":9},
    {"rootId":"f","waiting":3}]})"),
                                           "s1");
  std::vector<std::string> ids;
  for (const auto& d : list.open()) ids.push_back(d.id);
  EXPECT_THAT(ids, ElementsAre("b", "e", "a", "d", "main", "f"));
  // For "main" the count comes from mainChat, 4, and not from the listed row that says 9.
  EXPECT_EQ(list.waiting("main"), 4);
  EXPECT_EQ(list.waiting("f"), 3);
  // An unknown id has nothing waiting, so callers needn't look it up first. Ids are matched with
  // case, as "F" shows below.
  EXPECT_EQ(list.waiting("zz"), 0);
  EXPECT_EQ(list.discussion("f").value().waiting, 3);
  EXPECT_EQ(list.discussion("F"), std::nullopt);
}

// The text keeps its outer spaces, unlike names and titles, because it is what the person wrote.
TEST(SpaceMessage, ReadsMentionsAuthorAndText) {
  const auto message = SpaceMessage::read(json(R"({"id":"m1","seq":"5","text":"  hi  ",
    "agent":{"id":"a1","name":"Scout"},"replyTo":"m0","rootId":"r1",
    "mentions":[{"kind":"person","userId":42},{"kind":"person","userId":"","personId":"p2"},
                {"kind":"agent","agentId":"a9"},{"kind":"session","id":"s"},"x",
                {"kind":"agent"}]})"));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->seq, 5);
  EXPECT_EQ(message->text, "  hi  ");
  EXPECT_EQ(message->author, kSomeone);
  EXPECT_EQ(message->agentName, "Scout");
  // The number 42 becomes text, and an empty userId falls back to personId. Other kinds, plain
  // text and an agent without an id are skipped.
  EXPECT_THAT(message->mentions,
              ElementsAre(SpaceMentionTarget::person("42"), SpaceMentionTarget::person("p2"),
                          SpaceMentionTarget::agent("a9")));
  // Text of the wrong type leaves an empty message in place; only a missing id drops it.
  EXPECT_EQ(SpaceMessage::read(json(R"({"id":"m1","text":3})"))->text, "");
  EXPECT_EQ(SpaceMessage::read(json(R"({"text":"x"})")), std::nullopt);
}

// Reduces a page to its ids, so a failed order check prints just the sequence.
std::vector<std::string> idsOf(const SpacePage& page) {
  std::vector<std::string> ids;
  for (const auto& m : page.messages) ids.push_back(m.id);
  return ids;
}

// Numbered messages are sorted only among the places that numbered ones held. In the mixed case
// places 1, 3 and 5 hold seq 5, 1 and 3 and get 1, 3 and 5, while n1 and n2 stay put. Equal
// numbers keep the answer's order. Repeats go before sorting: m keeps its first seq, 9, and so
// lands after k; with the later 1 it would come first.
TEST(SpacePage, OrdersBySeqKeepingMessagesWithoutOneInPlace) {
  const struct {
    const char* name;
    const char* messages;
    std::vector<std::string> expected;
  } cases[] = {
      {"all numbered", R"([{"id":"c","seq":3},{"id":"a","seq":1},{"id":"b","seq":2}])",
       {"a", "b", "c"}},
      {"none numbered", R"([{"id":"y"},{"id":"x"}])", {"y", "x"}},
      {"equal seq keeps answer order", R"([{"id":"q","seq":2},{"id":"p","seq":2},{"id":"o","seq":1}])",
       {"o", "q", "p"}},
      {"mixed", R"([{"id":"a","seq":5},{"id":"n1"},{"id":"b","seq":1},{"id":"n2"},{"id":"c","seq":3}])",
       {"b", "n1", "c", "n2", "a"}},
      {"repeat keeps the first", R"([{"id":"m","seq":9},{"id":"k","seq":2},{"id":"m","seq":1}])",
       {"k", "m"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SpacePage page = SpacePage::read(json(std::string(R"({"messages":)") + c.messages + "}"));
    EXPECT_EQ(idsOf(page), c.expected);
  }
}

// The cursor is kept only when hasOlder is a real true, so a caller can page back for as long as
// before has a value.
TEST(SpacePage, ReadsCursorRequestsAndWork) {
  const struct {
    const char* hasOlder;
    std::optional<std::string> before;
  } cases[] = {{"true", "b1"}, {"false", std::nullopt}, {R"("true")", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hasOlder);
    const auto page = SpacePage::read(json(std::string(R"({"messages":[],"before":" b1 ","hasOlder":)") +
                                           c.hasOlder + "}"));
    EXPECT_EQ(page.before, c.before);
  }
  const auto page = SpacePage::read(json(R"({"messages":[],"working":{"phase":" thinking "},
    "requests":[{"id":"r1","spaceId":"s","what":"a"},{"id":"r1","spaceId":"s","what":"b"}]})"));
  // The second r1 is a repeat, so the request that asks for "a" stays.
  ASSERT_EQ(page.requests.size(), 1u);
  EXPECT_EQ(page.requests[0].what, "a");
  EXPECT_EQ(page.working, "thinking");
  // Requests of the wrong type read as none, but messages are the page itself and must be an
  // array.
  EXPECT_THAT(SpacePage::read(json(R"({"messages":[],"requests":{}})")).requests, IsEmpty());
  EXPECT_THROW((void)SpacePage::read(json(R"({"messages":{}})")), VeltoError);
}

}  // namespace
}  // namespace velto
