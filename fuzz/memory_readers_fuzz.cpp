// Arbitrary bytes, read as JSON, through the readers of memory answers: recall pages, shown
// originals, search, browse and views pages, memory writes, who answers, projects and line
// sources. A reader may refuse an answer only with DecodingError; it must never crash, throw
// anything else or report a broken rule, and every continuation it keeps must be one the
// next call accepts. The bytes themselves also go through MemoryLinks::web.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/memory/browse_page.h"
#include "client/memory/line_sources.h"
#include "client/memory/memory_api.h"
#include "client/memory/memory_links.h"
#include "client/memory/memory_project.h"
#include "client/memory/originals_page.h"
#include "client/memory/recall_page.h"
#include "client/memory/remembered.h"
#include "client/memory/views_page.h"
#include "client/memory/who_answer.h"
#include "contract/contract.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace velto;
using fuzz::require;

// Whether a kept continuation has 1 to `max` characters.
bool fits(const std::optional<std::string>& text, std::size_t max) {
  if (!text) return true;
  const std::size_t count = text::characterCount(*text);
  return count >= 1 && count <= max;
}

void lookAt(const Passage& passage) {
  (void)passage.title();
  (void)passage.at();
  if (const auto link = passage.link()) require(MemoryLinks::web(*link) == link);
  (void)passage.authorship();
  (void)passage.isGone();
}

template <typename T, typename Check>
void decode(const JSONValue& value, Check&& check) {
  try {
    check(StoredForm::decode<T>(value));
  } catch (const DecodingError&) {
  }
}

void readAll(const JSONValue& value) {
  decode<RecallPage>(value, [](const RecallPage& page) {
    require(fits(page.cursor, RecallPage::cursorLimit));
    (void)page.partlyUnavailable();
    for (const Passage& passage : page.passages) lookAt(passage);
  });
  decode<ShownOriginal>(value, [](const ShownOriginal& shown) {
    require(fits(shown.next, ShownOriginal::nextLimit));
    if (!shown.handle.empty()) lookAt(shown.passage());
  });
  decode<OriginalsPage>(value, [](const OriginalsPage& page) {
    for (const Passage& passage : page.passages()) {
      require(passage.handle.starts_with("a/"));
      lookAt(passage);
    }
  });
  decode<BrowsePage>(value, [](const BrowsePage& page) {
    require(fits(page.cursor, BrowsePage::cursorLimit));
    for (const BrowseEntry& entry : page.entries) (void)entry.name();
  });
  decode<ViewsPage>(value, [](const ViewsPage& page) {
    require(fits(page.next, ViewsPage::nextLimit));
    for (const MemoryViewSummary& view : page.views) {
      require(!view.viewKey.empty());
      if (const auto handle = view.handle()) require(MemoryAPI::isHandle(*handle));
    }
  });
  decode<Remembered>(value, [](const Remembered&) {});
  decode<Forgotten>(value, [](const Forgotten&) {});
  decode<EvidencePage>(value, [](const EvidencePage&) {});
  decode<WhoAnswer>(value, [](const WhoAnswer& answer) {
    if (answer.card) {
      (void)answer.card->isSelf();
      (void)answer.card->writtenByVelto();
      if (const auto handle = answer.card->handle()) require(MemoryAPI::isHandle(*handle));
    }
  });
  decode<ProjectsRead>(value, [](const ProjectsRead& read) {
    for (const MemoryProject& project : read.projects) {
      require(!project.title().empty() || project.id.empty());
      (void)project.hasPage();
    }
  });
  decode<ProjectReviewed>(value, [](const ProjectReviewed&) {});
  if (const auto sources = LineSources::read(value)) {
    require(sources->list.size() <= LineSources::maximumSources);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = [] {
    Contract::onFailure([](const ContractViolation&) { std::abort(); });
    return true;
  }();
  (void)installed;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto link = MemoryLinks::web(bytes)) require(*link == bytes);
  const auto value = JSONValue::tryParse(bytes);
  if (!value) return 0;
  readAll(*value);
  return 0;
}
