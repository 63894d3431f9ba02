// The acts of the template conversation and the step of CapsAPI that sends one.
#include "client/caps/template_act.h"

#include <type_traits>

#include "client/caps/caps_api.h"
#include "client/core/answer_reading.h"
#include "client/core/localized_date.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr const char* kTool = "velto_cap_template";
constexpr std::size_t kLongestTemplateID = 60;
constexpr std::size_t kLongestConversationID = 40;

}  // namespace

// Turns the act into the members that templateConversation adds to its request. Each branch must
// set "action", which is read again after the visit.
JSONValue::Object TemplateAct::members() const {
  JSONValue::Object out = std::visit(
      [](const auto& a) -> JSONValue::Object {
        using A = std::decay_t<decltype(a)>;
        // Tap, Words and Hours share the action "answer"; the other members tell them apart:
        // "tap", "text", or the hours with their days.
        if constexpr (std::is_same_v<A, Tap>) {
          return {{"action", "answer"}, {"question", a.question}, {"tap", a.value}};
        } else if constexpr (std::is_same_v<A, Words>) {
          // Words that are too long are cut to maxWords, not refused; KeyWords and Beyond do the
          // same with their own limits.
          return {{"action", "answer"},
                  {"question", a.question},
                  {"text", reading::cut(a.text, maxWords)}};
        } else if constexpr (std::is_same_v<A, Hours>) {
          JSONValue::Array days;
          for (const std::string& day : a.days) days.push_back(day);
          // The server reads the days under "day", singular.
          return {{"action", "answer"}, {"question", a.question}, {"from", a.from},
                  {"to", a.to},         {"zone", a.zone},         {"day", std::move(days)}};
        } else if constexpr (std::is_same_v<A, Edit>) {
          return {{"action", "edit"}, {"question", a.question}};
        } else if constexpr (std::is_same_v<A, Key>) {
          return {{"action", "key"}, {"need", a.need}, {"keyId", a.keyID}};
        } else if constexpr (std::is_same_v<A, Rechoose>) {
          return {{"action", "rechoose"}, {"need", a.need}};
        } else if constexpr (std::is_same_v<A, KeyWords>) {
          return {{"action", "keywords"},
                  {"need", a.need},
                  {"text", reading::cut(a.text, maxKeyWords)}};
        } else if constexpr (std::is_same_v<A, Beyond>) {
          return {{"action", "beyond"}, {"text", reading::cut(a.text, maxBeyond)}};
        } else {
          // A case added to the variant without a branch of its own stops the build here instead
          // of being sent as "back".
          static_assert(std::is_same_v<A, Back>);
          return {{"action", "back"}};
        }
      },
      act);
  // Done once here for all three kinds of answer. The zone is the device's at the time of the
  // call, and goes beside the "zone" that Hours carries itself.
  if (out.find("action")->string() == "answer") {
    out.insertOrAssign("deviceZone", LocalizedDate::currentTimeZone());
  }
  VELTO_POST(out.contains("action"), "an action");
  return out;
}

TemplateConversation CapsAPI::templateConversation(const TemplateRef& ref,
                                                   const std::optional<TemplateAct>& act) const {
  JSONValue::Object input;
  // Exactly one id is sent: "templateId" when the reference names a template, else
  // "conversationId".
  if (const auto* named = std::get_if<TemplateRef::Template>(&ref.ref)) {
    VELTO_REQUIRE(text::hasCharacterCount(named->id, 1, kLongestTemplateID), "a template, by its id");
    input.insertOrAssign("templateId", named->id);
  } else {
    const auto& conversation = std::get<TemplateRef::Conversation>(ref.ref);
    VELTO_REQUIRE(text::hasCharacterCount(conversation.id, 1, kLongestConversationID),
                       "a conversation, by its id");
    input.insertOrAssign("conversationId", conversation.id);
  }
  if (act) {
    // No act uses the key "templateId" or "conversationId", so this cannot overwrite the id set
    // above. A new act must keep clear of both. Without an act the request is the id alone.
    for (const auto& [key, value] : act->members()) input.insertOrAssign(key, value);
  }
  const auto answer = tools.call<JSONValue>(kTool, JSONValue(std::move(input)), kTimeout);
  auto conversation = TemplateConversation::read(answer);
  if (!conversation) throw VeltoError::unreadable(kTool);
  // The server has taken the act; a picture without its id cannot be gone on with.
  if (!VELTO_POST(!act || conversation->id.has_value(), "an act begins the conversation")) {
    // Only a call with an act gets here; without one, a conversation that has no id yet is
    // returned as it is. The answer did read, so this is not reported as unreadable.
    throw UnexpectedFailure();
  }
  return std::move(*conversation);
}

}  // namespace velto
