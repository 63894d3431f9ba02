// Reads arbitrary bytes as the show answer into a ThreadPage in one pass from the text
// (ThreadPage::readInOnePass, from a copy and from an answer body read where it lies;
// ThreadPage::readJSON) and through a parsed JSONValue (ThreadPage::read): every road
// must give the same page, or all must fail alike; a one-pass read that gives up is none
// only where the JSONValue road decides.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "client/conversations/thread_page.h"
#include "client/core/answer_body.h"
#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr std::string_view kConversation = "c1";

// The page, or what the failure is.
struct Outcome {
  std::optional<velto::ThreadPage> page;
  std::string failure;
  bool operator==(const Outcome&) const = default;
};

template <typename Read>
Outcome outcome(const Read& read) {
  try {
    return {read(), {}};
  } catch (const velto::DecodingError&) {
    return {std::nullopt, "not JSON"};
  } catch (const velto::VeltoError& error) {
    return {std::nullopt, error.what()};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const velto::AnswerBody body(input);
  const Outcome parsed = outcome([&] {
    return velto::ThreadPage::read(velto::JSONValue::parse(input), kConversation);
  });
  const Outcome whole = outcome([&] {
    return velto::ThreadPage::readJSON(body, kConversation);
  });
  if (whole != parsed) std::abort();
  const std::optional<velto::ThreadPage> copied =
      velto::ThreadPage::readInOnePass(input, kConversation);
  const std::optional<velto::ThreadPage> inPlace =
      velto::ThreadPage::readInOnePass(body, kConversation);
  if (copied != inPlace) std::abort();
  if (copied && copied != parsed.page) std::abort();
  return 0;
}
