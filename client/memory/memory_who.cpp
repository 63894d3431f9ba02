// The operations of MemoryAPI that tell what memory knows and how much of the person's work
// it has read: who a name means, the coverage of each source, the first read, and approving
// a missing source's key.
#include <algorithm>
#include <string>
#include <string_view>

#include "client/core/no_input.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/url_parts.h"
#include "client/core/velto_error.h"
#include "client/memory/internal/memory_arguments.h"
#include "client/memory/memory_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = memory_internal::toolTimeout;

// Whether `name` names a person or a project: something left once spaces and tabs (only
// those) are trimmed from both ends, at most 200 characters, and no "@" first.
bool isName(std::string_view name) {
  const auto first = name.find_first_not_of(" \t");
  return first != std::string_view::npos && text::characterCount(name) <= 200 &&
         !name.starts_with('@');
}

bool noCountIsNegative(const Coverage& coverage) {
  return std::none_of(coverage.sources.begin(), coverage.sources.end(),
                      [](const CoverageSource& source) { return source.originals && *source.originals < 0; });
}

// Whether the answer has a page to finish on that parses as a URL, or the key.
bool finishesOrAdds(const KeyAdded& added) {
  const bool page = added.openUrl && !added.openUrl->empty() &&
                    URLParts::split(*added.openUrl).has_value();
  return page || added.key.has_value();
}

bool fitsKeyAdd(std::string_view text) {
  return text::hasCharacterCount(text, 1, FirstRead::KeyAdd::longest);
}

}  // namespace

WhoAnswer MemoryAPI::who(const std::string& name) const {
  VELTO_REQUIRE(isName(name), "a person's or a project's name");
  return tools.call<WhoAnswer>("velto_who", JSONValue(JSONValue::Object{{"name", name}}), kTimeout);
}

Coverage MemoryAPI::coverage() const {
  Coverage coverage = tools.call<Coverage>("velto_coverage", NoInput{}, kTimeout);
  if (!noCountIsNegative(coverage)) throw VeltoError::unreadable("velto_coverage");
  return coverage;
}

FirstRead MemoryAPI::firstRead() const {
  return tools.call<FirstRead>("velto_first_read", NoInput{}, kTimeout);
}

KeyAdded MemoryAPI::approve(const FirstRead::KeyAdd& add) const {
  VELTO_REQUIRE(fitsKeyAdd(add.service), "a service velto_key_add takes");
  VELTO_REQUIRE(!add.keyId || fitsKeyAdd(*add.keyId), "a key named by its id");
  VELTO_REQUIRE(!add.extras || (add.extras->size() <= FirstRead::KeyAdd::mostExtras &&
                                std::all_of(add.extras->begin(), add.extras->end(), fitsKeyAdd)),
                "extras velto_key_add takes");
  KeyAdded added = tools.call<KeyAdded>("velto_key_add", add, kTimeout);
  if (!finishesOrAdds(added)) throw VeltoError::unreadable("velto_key_add");
  return added;
}

}  // namespace velto
