/*
 * Checks the map that knows people's pictures by Core id, the signed-in person's own picture and
 * state, and the names synced from elsewhere. Pictures come in through learn, through ask, which
 * posts batches of ids to the server, and through refreshMine, which reads the person's own
 * answer. The calls return when their requests are done, so most tests look at the fake server's
 * requests straight afterwards; the reset tests run them on a task and hold the reply back.
 * Connecting to another server or resetting forgets what was learned, and a late answer must not
 * bring it back.
 */
#include "client/people/people_map.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stop_token>
#include <string>
#include <vector>

#include "client/core/app_group_container.h"
#include "client/core/task.h"
#include "tests/client/people/people_test_support.h"
#include "tests/client/people/picture_test_support.h"
#include "tests/support/temp_folder.h"

namespace velto {
namespace {

using testing::coreID;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::jpegImage;
using testing::kOtherPictureKey;
using testing::kPictureKey;

using namespace std::chrono_literals;

using Field = PeopleMap::Field;

const PersonPicture kPicture = PersonPicture::make(kPictureKey, "/api/v1/pictures/h1");
const PersonPicture kOther = PersonPicture::make(kOtherPictureKey, "/api/v1/pictures/h2");

std::string upper(std::string text) {
  // toupper is undefined for a negative char, hence the step through unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The "user_ids" of a handles request.
std::vector<std::string> askedIDs(const RecordedRequest& request) {
  const JSONValue body = JSONValue::parse(request.body);
  return JSONValue::readStrings(body["user_ids"], 1000, 100);
}

// Answers a handles request with kPicture for every id asked whose number is even and no
// member at all for the others.
Reply picturesForEvenIDs(const RecordedRequest& request) {
  std::string members;
  for (const auto& id : askedIDs(request)) {
    // Judges by the last character alone: an id ending in 2 gets a picture, one ending in 3 is
    // left out of the answer.
    if ((id.back() - '0') % 2 != 0) continue;
    if (!members.empty()) members += ",";
    members += "\"" + id + R"(":{"key":")" + kPictureKey + R"(","url":"/api/v1/pictures/h1"})";
  }
  return Reply::json(R"({"pictures":{)" + members + "}}");
}

// The numbers run from `from` upwards: ids(1, 3) gives the ids of 1, 2 and 3.
std::vector<std::string> ids(int from, int count) {
  std::vector<std::string> out;
  for (int i = from; i < from + count; ++i) out.push_back(coreID(i));
  return out;
}

class PeopleMapTest : public ::testing::Test {
 protected:
  // The folder is a member, so it exists before this body runs and is removed only after the
  // destructor has cleared the root.
  PeopleMapTest() { AppGroupContainer::setRootForTesting(root.path()); }
  ~PeopleMapTest() override { AppGroupContainer::setRootForTesting(std::nullopt); }

  VeltoAPI apiOn(const FakeCoreServer& server) {
    return VeltoAPI({.server = VeltoServer::fromOrigin(server.origin()),
                     .tokens = tokens,
                     .http = VeltoHTTP(VeltoHTTP::Options{})});
  }
  // Keeps the order of arrival, so the tests can tell the batches apart, and leaves out requests
  // to other paths.
  std::vector<RecordedRequest> handlesRequests() const {
    std::vector<RecordedRequest> out;
    for (auto& request : core.requests()) {
      if (request.path == "/api/v1/pictures/handles") out.push_back(request);
    }
    return out;
  }
  // Connects the map to the fake server.
  void connect() { map.connect(apiOn(core)); }

  ScopedContractRecorder contracts;
  TempFolder root;
  FakeCoreServer core;
  std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
  PicturePlace place = PicturePlace::make(PicturePlace::Kind::conversation, "c-1");
  // Declared last so that it is destroyed first, while the server and the tokens it may use still
  // exist.
  PeopleMap map;
};

// An id can be known with a picture, known to have none, or unknown. The fallback picture is used
// only for an unknown id or one that is no UUID; a person known to have none must not get it.
TEST_F(PeopleMapTest, PicturesByCoreIdInAnyCase) {
  map.learn(coreID(1), kPicture);
  map.learn(upper(coreID(2)), std::nullopt);
  EXPECT_EQ(map.picture(upper(coreID(1))), kPicture);
  EXPECT_EQ(map.picture(std::string("not-a-uuid")), std::nullopt);
  EXPECT_EQ(map.picture(std::nullopt), std::nullopt);

  const struct {
    const char* name;
    std::optional<std::string> id;
    std::optional<PersonPicture> expected;
  } cases[] = {
      {"known", coreID(1), kPicture},
      {"known to have none", coreID(2), std::nullopt},
      {"unknown", coreID(3), kOther},
      {"not a UUID", "01ARZ3NDEKTSV4RRFFQ69G5FAV", kOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(map.picture(c.id, kOther), c.expected);
  }
  map.knowMe(coreID(9));
  EXPECT_EQ(map.picture(coreID(9), kOther), std::nullopt);  // mine, even when none
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(PeopleMapTest, LearningTheSamePictureNotifiesNobody) {
  std::vector<Field> changes;
  map.observe([&](Field field) { changes.push_back(field); });
  map.learn(coreID(1), kPicture);
  map.learn(coreID(1), kPicture);
  map.learn(coreID(1), std::nullopt);
  map.learn(coreID(1), std::nullopt);
  // Four calls make two changes: the first picture and its removal. The repeats in between leave
  // the value as it was and stay silent.
  EXPECT_THAT(changes, ElementsAre(Field::pictures, Field::pictures));
}

TEST_F(PeopleMapTest, ANewKeyEvictsTheOldOneFromTheStore) {
  const std::string jpeg = jpegImage(40, 40);
  auto store = PictureStore::make(VeltoServer::fromOrigin(core.origin()), tokens, std::nullopt);
  map.connect(apiOn(core), store);
  store->seed(kPicture, jpeg);
  store->seed(kOther, jpeg);
  // Asking for the image at size 20 puts it in memory, where memoryImage looks later. Without this
  // the eviction checks below would pass with nothing ever held.
  ASSERT_TRUE(store->image(kPicture, 20));
  ASSERT_TRUE(store->image(kOther, 20));
  map.learn(coreID(1), kPicture);
  // Eviction goes by key, not by URL: the picture has moved but its key is the same, so the image
  // in memory stays valid.
  map.learn(coreID(1), PersonPicture::make(kPictureKey, "/api/v1/pictures/moved"));  // same key
  EXPECT_TRUE(store->memoryImage(kPicture, 20));
  map.learn(coreID(1), kOther);
  EXPECT_EQ(store->memoryImage(kPicture, 20), nullptr);
  // The own picture follows the same rule: taking kOther away evicts its image, although person 1
  // was taught the same picture above.
  map.changedMine(kOther);
  map.changedMine(std::nullopt);
  EXPECT_EQ(store->memoryImage(kOther, 20), nullptr);
  // Both pictures were seeded, so nothing had to be fetched.
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_F(PeopleMapTest, KnowingMeMovesAPictureLearnedBefore) {
  map.learn(coreID(1), kPicture);
  map.knowMe(upper(coreID(1)));
  EXPECT_EQ(map.me(), coreID(1));
  EXPECT_EQ(map.mine(), kPicture);
  // The person's own id is now answered from mine, so the picture is found as before the move.
  EXPECT_EQ(map.picture(coreID(1)), kPicture);

  PeopleMap other;
  other.changedMine(kOther);
  other.learn(coreID(2), kPicture);
  other.knowMe(coreID(2));
  EXPECT_EQ(other.mine(), kOther);  // already set: the learned entry is dropped
  // A text that is no UUID is ignored and does not clear the person already known.
  other.knowMe(std::string("nobody"));
  EXPECT_EQ(other.me(), coreID(2));
}

TEST_F(PeopleMapTest, TheOwnPictureAndItsState) {
  map.learn(MyPicture::make(upper(coreID(5)), kPicture,
                            PictureState::make(true, PictureState::Source::google, true, true)));
  EXPECT_EQ(map.me(), coreID(5));
  EXPECT_EQ(map.mine(), kPicture);
  // Turns off only the last flag; the picture, its source and the other flag stay.
  map.cardDismissed();
  EXPECT_EQ(map.state(), PictureState::make(true, PictureState::Source::google, true, false));
  map.changedMine(std::nullopt);
  EXPECT_EQ(map.mine(), std::nullopt);
  // Removing the picture clears both set and source but keeps the third field, which also survives
  // the new picture below. A picture changed here counts as an upload, whatever the source was
  // before.
  EXPECT_EQ(map.state(), PictureState::make(false, std::nullopt, true, false));
  map.changedMine(kOther);
  EXPECT_EQ(map.state(), PictureState::make(true, PictureState::Source::upload, true, false));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The id may come from coreUserId, userId or id, and from the record's key when none is there. A
// member of the wrong type is passed over for the next one: in k7 the numbers 7 and 5 give way to
// userId and displayName. Names are trimmed, and a blank one or one of 201 characters gives no
// name.
TEST_F(PeopleMapTest, SyncedNames) {
  const auto record = [](std::initializer_list<JSONValue::Object::Member> members) {
    return JSONValue::Object(members);
  };
  map.hydrateSyncedPeople({
      {"k1", record({{"coreUserId", JSONValue(upper(coreID(1)))}, {"name", JSONValue(" Ana ")}})},
      {"k2", record({{"userId", JSONValue(coreID(2))}, {"displayName", JSONValue("Ben")}})},
      {coreID(3), record({{"name", JSONValue("By key")}})},
      {"k4", record({{"id", JSONValue(coreID(4))}, {"name", JSONValue(" \n ")}})},
      {"k5", record({{"id", JSONValue(coreID(5))}, {"name", JSONValue(std::string(201, 'n'))}})},
      {"k6", record({{"id", JSONValue("u-6")}, {"name", JSONValue("Not a UUID")}})},
      {"k7", record({{"coreUserId", JSONValue(7)},
                     {"userId", JSONValue(coreID(7))},
                     {"name", JSONValue(5)},
                     {"displayName", JSONValue("Seven")}})},
  });
  EXPECT_EQ(map.syncedName(coreID(1)), "Ana");
  EXPECT_EQ(map.syncedName(coreID(2)), "Ben");
  EXPECT_EQ(map.syncedName(upper(coreID(3))), "By key");
  EXPECT_EQ(map.syncedName(coreID(4)), std::nullopt);
  EXPECT_EQ(map.syncedName(coreID(5)), std::nullopt);
  EXPECT_EQ(map.syncedName(coreID(7)), "Seven");
}

TEST_F(PeopleMapTest, AsksInSortedBatchesOnlyOncePerPlace) {
  core.on("POST", "/api/v1/pictures/handles", picturesForEvenIDs);
  connect();
  auto wanted = ids(1, 450);
  // Handed over in reverse, so the check that the first batch starts with person 1 proves that ask
  // sorts.
  std::reverse(wanted.begin(), wanted.end());
  // Person 7 is among the 450 wanted, which leaves 449 to ask for: batches of 200, 200 and 49.
  map.knowMe(coreID(7));
  map.ask({.place = place, .ids = wanted});
  const auto sent = handlesRequests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(askedIDs(sent[0]).size(), 200u);
  EXPECT_EQ(askedIDs(sent[1]).size(), 200u);
  EXPECT_EQ(askedIDs(sent[2]).size(), 49u);  // the signed-in person is never asked for
  EXPECT_EQ(askedIDs(sent[0]).front(), coreID(1));
  EXPECT_EQ(askedIDs(sent[2]).back(), coreID(450));
  EXPECT_EQ(map.picture(coreID(2)), kPicture);
  EXPECT_EQ(map.picture(coreID(3), kOther), std::nullopt);  // not named: known to have none

  // Everyone here has been asked for in this place, so nothing is sent.
  map.ask({.place = place, .ids = wanted});
  EXPECT_EQ(handlesRequests().size(), 3u);
  // A place is its kind and its id together, so the space "c-1" is not the conversation "c-1" and
  // its people are asked for afresh.
  map.ask({.place = PicturePlace::make(PicturePlace::Kind::space, "c-1"), .ids = ids(1, 2)});
  EXPECT_EQ(handlesRequests().size(), 4u);
  // The again flag asks although these two were asked before, in a single batch.
  map.ask({.place = place, .ids = ids(1, 2), .again = true});
  EXPECT_EQ(handlesRequests().size(), 5u);
  // Opening a place forgets who was asked there, so the full list goes out once more: 5 requests
  // and 3 batches make 8.
  map.opened(place);
  map.ask({.place = place, .ids = wanted});
  EXPECT_EQ(handlesRequests().size(), 8u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(PeopleMapTest, AFailedBatchIsAskedAgain) {
  core.on("POST", "/api/v1/pictures/handles",
          FakeCoreServer::inTurn({Reply::json("{}", 503), Reply::json(R"({"pictures":{}})")}));
  connect();
  map.ask({.place = place, .ids = ids(1, 3)});
  // The 503 must not mark the three as asked, so the same ids are sent again.
  map.ask({.place = place, .ids = ids(1, 3)});
  const auto sent = handlesRequests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(askedIDs(sent[1]), ids(1, 3));
  // The second answer named nobody, but it was an answer, so a third ask sends nothing.
  map.ask({.place = place, .ids = ids(1, 3)});
  EXPECT_EQ(handlesRequests().size(), 2u);
}

TEST_F(PeopleMapTest, ACancelledAskLeavesWhatItNeverSentUnasked) {
  core.on("POST", "/api/v1/pictures/handles", Reply::json(R"({"pictures":{}})"));
  connect();
  std::stop_source stop;
  // Stopped before ask even starts, so no batch may go out. The 250 ids must also stay unmarked,
  // or the ask below would send nothing instead of its two batches of 200 and 50.
  stop.request_stop();
  withCancellation(stop.get_token(), [&] { map.ask({.place = place, .ids = ids(1, 250)}); });
  EXPECT_EQ(handlesRequests().size(), 0u);
  map.ask({.place = place, .ids = ids(1, 250)});
  EXPECT_EQ(handlesRequests().size(), 2u);
}

TEST_F(PeopleMapTest, AnAnswerAfterAResetLandsNowhere) {
  std::promise<void> release;
  // A shared future can be copied into the handler and waited on more than once, should a second
  // batch arrive.
  auto released = release.get_future().share();
  core.on("POST", "/api/v1/pictures/handles", [&, released](const RecordedRequest& request) {
    released.wait();
    return picturesForEvenIDs(request);
  });
  connect();
  auto asking = spawn([&] { map.ask({.place = place, .ids = ids(1, 250)}); });
  // The reset has to fall between the request and its answer; waiting for the request makes sure
  // that the first batch is under way.
  ASSERT_TRUE(core.waitForRequests(1, 5s));
  map.reset();
  release.set_value();
  // Waits for the task to end, so the checks below see everything it did, including a second batch
  // sent by mistake.
  asking.get();
  EXPECT_EQ(handlesRequests().size(), 1u);  // the second batch is never sent
  // The held answer did name person 2 with kPicture. Getting the fallback shows that the id is
  // still unknown.
  EXPECT_EQ(map.picture(coreID(2), kOther), kOther);
}

TEST_F(PeopleMapTest, AnOwnPictureAfterAResetLandsNowhere) {
  std::promise<void> release;
  auto released = release.get_future().share();
  core.on("GET", "/api/v1/me", [released](const RecordedRequest&) {
    released.wait();
    return Reply::json(R"({"core_user_id":")" + coreID(4) + R"("})");
  });
  connect();
  auto refreshing = spawn([&] { map.refreshMine(); });
  // As with ask, the reset must come while the request is held, so that the id in the answer
  // belongs to a state already dropped.
  ASSERT_TRUE(core.waitForRequests(1, 5s));
  map.reset();
  release.set_value();
  refreshing.get();
  EXPECT_EQ(map.me(), std::nullopt);
}

TEST_F(PeopleMapTest, RefreshMineLearnsTheAnswer) {
  core.on("GET", "/api/v1/me",
          Reply::json(R"({"core_user_id":")" + coreID(4) + R"(","picture":{"key":")" + kPictureKey +
                      R"(","url":"/api/v1/pictures/h1"}})"));
  map.refreshMine();  // not connected: nothing asked
  EXPECT_EQ(core.requestCount(), 0u);
  connect();
  map.refreshMine();
  EXPECT_EQ(map.me(), coreID(4));
  EXPECT_EQ(map.mine(), kPicture);
  // The answer has a picture but no state, so the state is taken as set, with no source.
  EXPECT_EQ(map.state(), PictureState::make(true, std::nullopt, false, false));

  core.on("GET", "/api/v1/me", Reply::json("{}", 500));
  // A failed refresh keeps the picture learned before rather than clearing it.
  map.refreshMine();
  EXPECT_EQ(map.mine(), kPicture);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(PeopleMapTest, ConnectingAgainToTheSameServerKeepsEverything) {
  connect();
  const auto store = map.store();
  ASSERT_TRUE(store);
  map.learn(coreID(1), kPicture);
  // A new API object for the same origin is no new connection: the store must be the very same
  // object and the learned picture must stay.
  connect();
  EXPECT_EQ(map.store(), store);
  EXPECT_EQ(map.picture(coreID(1)), kPicture);

  // Noted now because the reset at the end has to delete this folder from the disk.
  const auto folder = PictureStore::directory();
  ASSERT_TRUE(folder);
  FakeCoreServer other;
  // Pictures belong to one server, so another origin brings a new store and forgets the people
  // learned.
  map.connect(apiOn(other));
  EXPECT_NE(map.store(), store);
  EXPECT_EQ(map.store()->server().origin(), other.origin());
  EXPECT_EQ(map.picture(coreID(1)), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  map.reset();
  EXPECT_EQ(map.store(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(*folder));
}

TEST_F(PeopleMapTest, TrackingHearsTheFirstChangeOfWhatWasRead) {
  int heard = 0;
  // The first function runs at once and what it reads is noted; the second is called at the first
  // later change of any of that, and only once. Two pictures are learned below, yet it is heard
  // one time.
  map.track([&] { map.observePictureChanges(); }, [&] { ++heard; });
  map.cardDismissed();  // the state was not read
  map.hydrateSyncedPeople({});
  EXPECT_EQ(heard, 0);
  map.learn(coreID(1), kPicture);
  map.learn(coreID(2), kPicture);
  EXPECT_EQ(heard, 1);

  int stateHeard = 0;
  map.track([&] { (void)map.state(); }, [&] { ++stateHeard; });
  map.cardDismissed();  // no change: the card was already off
  EXPECT_EQ(stateHeard, 0);
  // Setting a picture changes the state as well, from not set to set, so the tracker that read
  // only the state hears it.
  map.changedMine(kOther);
  EXPECT_EQ(stateHeard, 1);
}

}  // namespace
}  // namespace velto
