// The operations of CapWriterMemoryAPI: listing what cap writers remember, saying a fact again
// in the person's words, and forgetting one.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/caps/cap_writer_memory_api.h"
#include "client/core/answer_reading.h"
#include "client/core/random_uuid.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr const char* kListTool = "velto_cap_memory";
constexpr const char* kSaveTool = "velto_cap_memory_save";
constexpr const char* kSession = "what cap writers remember";
constexpr const char* kWordsOutOfBounds = "Say it in 1 to 1,000 characters.";
constexpr const char* kWhyForgotten = "Forgotten from what cap writers remember.";

}  // namespace

std::vector<WriterFact> CapWriterMemoryAPI::list() const {
  const auto answer = tools.call<JSONValue>(kListTool, NoInput{}, kTimeout);
  if (answer["facts"].array() == nullptr) throw VeltoError::unreadable(kListTool);
  std::vector<WriterFact> facts;
  std::set<std::string> handles;
  for (const JSONValue& item : reading::items(answer["facts"], maxFacts)) {
    auto fact = WriterFact::read(item);
    if (fact && handles.insert(fact->handle).second) facts.push_back(std::move(*fact));
  }
  return facts;
}

std::string CapWriterMemoryAPI::change(const std::string& about, const std::string& words) const {
  const std::string_view said = text::trimmed(words);
  const std::size_t length = text::characterCount(said);
  if (length == 0 || length > maxWords) throw VeltoError::invalidInput(kWordsOutOfBounds);
  const JSONValue input = JSONValue::Object{
      {"about", about},
      {"words", said},
      {"value", text::prefixCharacters(said, maxValue)},
      {"session", kSession},
      {"idempotencyKey", "app:" + text::uppercased(randomUUID())},
  };
  const auto answer = tools.call<JSONValue>(kSaveTool, input, kTimeout);
  auto line = JSONValue::readText(answer["line"]);
  if (!line) throw VeltoError::unreadable(kSaveTool);
  return std::move(*line);
}

void CapWriterMemoryAPI::forget(const std::string& handle) const {
  // The key is the handle's id after "o/", so a second forget of one fact is one request.
  const std::size_t prefix = text::prefixCharacters(handle, 2).size();
  const JSONValue input = JSONValue::Object{
      {"handle", handle},
      {"why", kWhyForgotten},
      {"idempotencyKey", "app-forget:" + handle.substr(prefix)},
  };
  const auto answer = tools.call<JSONValue>("velto_forget", input, kTimeout);
  // Any answer means it is gone, except one that says it is not.
  if (answer["ok"].boolValue() == false) throw VeltoError::unconfirmed();
}

}  // namespace velto
