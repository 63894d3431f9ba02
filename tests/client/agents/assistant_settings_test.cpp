/*
 * Checks that assistant settings decode from a JSON answer and that a change encodes just the
 * fields it touches. AssistantSettingsChange carries a device in three states, keep, clear and
 * choose, because leaving the key out and sending null are different messages. The make test adds
 * the length limits, reported through the contract recorder.
 */
#include "client/agents/assistant_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/stored_form.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Device = AssistantSettingsChange::Device;

TEST(AssistantSettings, DecodesTheAnswer) {
  const auto answer = StoredForm::decodeJSON<AssistantSettingsAnswer>(
      R"({"settings":{"follow":true,"mode":"Take_On","deviceId":null,"instructions":" x "}})");
  EXPECT_EQ(answer.settings.follow, true);
  // The mode is compared letter for letter, so Take_On does not count as take_on.
  EXPECT_FALSE(answer.settings.takesItOn());
  EXPECT_EQ(answer.settings.instructions, " x ");
  EXPECT_TRUE((AssistantSettings{std::nullopt, "take_on"}).takesItOn());
  EXPECT_EQ(StoredForm::decodeJSON<AssistantSettingsAnswer>(R"({"settings":{}})").settings,
            AssistantSettings{});
  // Fields inside settings may be missing, but settings itself may be neither missing nor null,
  // and a field with the wrong type is an error, not a default.
  for (const char* json : {R"({})", R"({"settings":null})", R"({"settings":{"follow":"yes"}})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<AssistantSettingsAnswer>(json), DecodingError);
  }
}

TEST(AssistantSettingsChange, EncodesOnlyWhatItChanges) {
  const struct {
    // In field order: follow, the mode as a boolean where true encodes as take_on and false as
    // ask, the device, and the instructions, which go out untrimmed.
    AssistantSettingsChange change;
    const char* json;
  } cases[] = {
      {{std::nullopt, std::nullopt, Device::clear(), std::nullopt}, R"({"deviceId":null})"},
      {{true, false, Device::keep(), std::nullopt}, R"({"follow":true,"mode":"ask"})"},
      {{std::nullopt, true, Device::choose("d1"), " Be kind "},
       R"({"deviceId":"d1","instructions":" Be kind ","mode":"take_on"})"},
      {{}, "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(c.change.encoded().encoded(), c.json);
  }
  EXPECT_TRUE(AssistantSettingsChange{}.isEmpty());
  // Clearing the device is a change of its own, even though it names no device.
  EXPECT_FALSE((AssistantSettingsChange{std::nullopt, std::nullopt, Device::clear(), std::nullopt}).isEmpty());
}

TEST(AssistantSettingsChange, MakeReportsBoundsAndBuildsAllTheSame) {
  ScopedContractRecorder contracts;
  const char* file = "VeltoClient/assistant_settings.cpp";
  (void)AssistantSettingsChange::make(std::nullopt, std::nullopt, Device::choose(std::string(200, 'd')),
                                      std::string(4000, 'i'));
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // One character over the limit is reported, yet the text comes back at its full 4001 characters
  // and is not cut.
  const auto long4001 = AssistantSettingsChange::make(std::nullopt, std::nullopt, Device::keep(),
                                                      std::string(4001, 'i'));
  EXPECT_EQ(long4001.instructions->size(), 4001u);
  (void)AssistantSettingsChange::make(std::nullopt, std::nullopt, Device::choose(""), std::nullopt);
  (void)AssistantSettingsChange::make(std::nullopt, std::nullopt, Device::choose(std::string(201, 'd')),
                                      std::nullopt);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "instructions of at most 4000 characters", file),
                          IsViolation(ContractKind::precondition, "a machine is named by its device id", file),
                          IsViolation(ContractKind::precondition, "a machine is named by its device id", file)));
}

}  // namespace
}  // namespace velto
