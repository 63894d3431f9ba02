#include "client/core/active_org.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

constexpr const char* kFile = "VeltoClient/active_org.cpp";
const std::string kOrigin = "https://core.example.com";

// A scope of kOrigin over a suite in a temporary folder; `reopen()` makes a second store
// and scope on the same folder, as another program of the app group would.
class ActiveOrgTest : public ContractRecorderTest {
 protected:
  ActiveOrgTest() {
    std::string pattern = (fs::temp_directory_path() / "velto-org-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    defaults = std::make_shared<AppGroupDefaults>("group.app.velto", folder_);
    org = std::make_unique<ActiveOrg>(server, defaults);
  }
  ~ActiveOrgTest() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  [[nodiscard]] std::unique_ptr<ActiveOrg> reopen() const {
    return std::make_unique<ActiveOrg>(
        server, std::make_shared<AppGroupDefaults>("group.app.velto", folder_));
  }
  [[nodiscard]] std::optional<std::string> stored(const std::string& key) const {
    return defaults->string(key);
  }
  void store(const std::string& key, const std::string& value) const {
    ASSERT_TRUE(defaults->set(key, JSONValue(value)));
  }

  const VeltoServer server = VeltoServer::fromOrigin(kOrigin);
  std::shared_ptr<AppGroupDefaults> defaults;
  std::unique_ptr<ActiveOrg> org;

 private:
  fs::path folder_;
};

TEST(ActiveOrgIDs, CountCharactersAndRefuseSpacesAndControls) {
  struct Case {
    std::string name, text;
    bool person, org;
  };
  const std::string e = "\xC3\xA9";  // é: two bytes, one character
  std::string orgOf64Characters;
  for (int i = 0; i < 64; ++i) orgOf64Characters += e;
  const Case cases[] = {
      {"empty", "", false, false},
      {"64 characters", std::string(64, 'o'), true, true},
      {"65 characters", std::string(65, 'o'), true, false},
      {"64 two-byte characters", orgOf64Characters, true, true},
      {"200 characters", std::string(200, 'p'), true, false},
      {"201 characters", std::string(201, 'p'), false, false},
      {"space", "a b", false, false},
      {"tab", "a\tb", false, false},
      {"newline", "a\nb", false, false},
      {"no-break space", "a\xC2\xA0" "b", false, false},
      {"zero-width space", "a\xE2\x80\x8B" "b", false, false},
      {"NUL", std::string("a\0b", 3), false, false},
      {"hyphens and case", "Org-1_x", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ActiveOrg::personID(c.text).has_value(), c.person);
    EXPECT_EQ(ActiveOrg::orgID(c.text).has_value(), c.org);
    if (c.org) {
      EXPECT_THAT(ActiveOrg::orgID(c.text), Optional(c.text));
    }
  }
}

TEST_F(ActiveOrgTest, BindKeepsPersonAsGivenAndChoicesUnderTheLowerCasedPerson) {
  EXPECT_EQ(org->bind("Ann", {"o1", "o2"}), std::nullopt);
  org->choose("o2");
  EXPECT_THAT(stored("velto.org.person." + kOrigin), Optional(std::string("Ann")));
  EXPECT_THAT(stored("velto.org.scope." + kOrigin + "|ann"), Optional(std::string("o2")));

  EXPECT_THAT(org->bind("ANN", {"o1", "o2"}), Optional(std::string("o2")));
  EXPECT_EQ(org->state(), (ActiveOrg::State{"ANN", "o2"}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ActiveOrgTest, BindChecksTheKeptChoiceAgainstThePersonsOrgs) {
  const std::string scopeKey = "velto.org.scope." + kOrigin + "|ann";
  const std::string choiceKey = "velto.org.choice." + kOrigin + "|ann";

  store(scopeKey, "o2");
  store(choiceKey, "old");
  EXPECT_THAT(org->bind("ann", {"o1", "o2"}), Optional(std::string("o2")));
  EXPECT_EQ(org->scope(), "o2");
  EXPECT_EQ(stored(choiceKey), std::nullopt);  // the older form goes on every bind

  // No longer a member of o2: the choice is dropped from the store.
  EXPECT_EQ(org->bind("ann", {"o1"}), std::nullopt);
  EXPECT_EQ(org->scope(), std::nullopt);
  EXPECT_EQ(stored(scopeKey), std::nullopt);

  // A kept value that is not an org id is read as none and left alone.
  store(scopeKey, "o 2");
  EXPECT_EQ(org->bind("ann", {"o1", "o 2"}), std::nullopt);
  EXPECT_THAT(stored(scopeKey), Optional(std::string("o 2")));

  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "orgs by their ids", kFile)));
}

TEST_F(ActiveOrgTest, BindWithABadPersonIDSignsOut) {
  for (const std::string& person : {std::string(), std::string(201, 'p'), std::string("a b")}) {
    SCOPED_TRACE(person);
    ScopedContractRecorder local;
    static_cast<void>(org->bind("ann", {"o1"}));
    org->choose("o1");

    EXPECT_EQ(org->bind(person, {"o1"}), std::nullopt);
    EXPECT_EQ(org->state(), ActiveOrg::State{});
    EXPECT_EQ(stored("velto.org.person." + kOrigin), std::nullopt);
    EXPECT_THAT(local.violations(),
                ElementsAre(IsViolation(ContractKind::precondition, "a person by their id", kFile)));
  }
}

TEST_F(ActiveOrgTest, ChoicesSurviveSignOutAndOtherInstancesOfTheStore) {
  org->bind("ann", {"o1", "o2"});
  org->choose("o1");
  org->made("o2");

  // Another program of the group starts: it finds the person and the choice.
  auto other = reopen();
  EXPECT_EQ(other->state(), (ActiveOrg::State{"ann", "o1"}));
  EXPECT_EQ(other->lastMade(), "o2");
  other->choose("o2");
  EXPECT_EQ(reopen()->scope(), "o2");
  EXPECT_EQ(org->scope(), "o1");  // each instance keeps its own state until the next bind

  org->signedOut();
  EXPECT_EQ(org->state(), ActiveOrg::State{});
  EXPECT_EQ(org->lastMade(), std::nullopt);
  EXPECT_EQ(reopen()->state(), ActiveOrg::State{});

  // The same person with the same orgs comes back to the choice made in the other program.
  EXPECT_THAT(org->bind("ann", {"o1", "o2"}), Optional(std::string("o2")));
  EXPECT_EQ(org->lastMade(), "o2");

  // Choosing all orgs removes the choice: the next bind has none.
  org->choose(std::nullopt);
  EXPECT_EQ(stored("velto.org.scope." + kOrigin + "|ann"), std::nullopt);
  EXPECT_EQ(org->bind("ann", {"o1", "o2"}), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ActiveOrgTest, InitReadsOnlyValidIDsAndOnlyThisServersKeys) {
  store("velto.org.person." + kOrigin, "a b");
  store("velto.org.scope." + kOrigin + "|a b", "o1");
  EXPECT_EQ(reopen()->state(), ActiveOrg::State{});

  store("velto.org.person." + kOrigin, "ann");
  store("velto.org.scope." + kOrigin + "|ann", std::string(65, 'o'));
  EXPECT_EQ(reopen()->state(), (ActiveOrg::State{"ann", std::nullopt}));

  store("velto.org.scope." + kOrigin + "|ann", "o9");  // not checked against orgs until bind
  EXPECT_EQ(reopen()->state(), (ActiveOrg::State{"ann", "o9"}));

  const ActiveOrg elsewhere(VeltoServer::fromOrigin("https://other.example.com"), defaults);
  EXPECT_EQ(elsewhere.state(), ActiveOrg::State{});
  EXPECT_EQ(elsewhere.origin(), "https://other.example.com");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ActiveOrgTest, ChooseAndMadeRefuseBadIDsAndNeedABoundPerson) {
  org->choose("o1");  // nobody bound
  org->made("o1");    // nobody bound: no report
  EXPECT_EQ(org->scope(), std::nullopt);
  EXPECT_EQ(org->lastMade(), std::nullopt);
  EXPECT_TRUE(defaults->all().empty());
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a choice is a person's", kFile),
                          IsViolation(ContractKind::postcondition,
                                      "the scope chosen is the one kept", kFile)));

  ScopedContractRecorder bound;
  org->bind("ann", {"o1"});
  org->choose("o1");
  org->choose("bad org");
  org->made(std::string(65, 'm'));
  EXPECT_EQ(org->scope(), "o1");
  EXPECT_EQ(org->lastMade(), std::nullopt);
  EXPECT_THAT(bound.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "an org by its id", kFile),
                          IsViolation(ContractKind::precondition, "an org by its id", kFile)));

  // A kept last-made value that is not an org id reads as none.
  store("velto.org.made." + kOrigin + "|ann", "m 1");
  EXPECT_EQ(org->lastMade(), std::nullopt);
}

}  // namespace
}  // namespace velto
