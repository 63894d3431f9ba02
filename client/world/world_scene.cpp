/*
 * Turns a scene and its parts to and from stored JSON, and decides whether a decoded scene may be
 * used. Decoding reads back the keys that encoding writes and fills plain values without applying
 * the scene's rules. A scene from the server therefore goes through decode first and then
 * validated(), which throws at the first broken rule. The read bounds in decode are tied to the
 * limits validated() tests, so the two must change together.
 */
#include "client/world/world_scene.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "client/core/answer_reader.h"
#include "client/core/site_path.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/core/velto_instant.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr std::string_view kTool = "velto_world_read";

// The set holds views into the records' own id strings, so it must not outlive the records or a
// change to them. Equal ids collapse: a, b, a give a set of 2 against 3 records, which is how
// validated() finds duplicates.
template <typename Records>
std::unordered_set<std::string_view> idsOf(const Records& records) {
  std::unordered_set<std::string_view> ids;
  ids.reserve(records.size());
  for (const auto& record : records) ids.insert(record.id);
  return ids;
}

template <std::size_t N>
bool oneOf(const std::string_view (&words)[N], std::string_view word) {
  return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

bool atMost(std::string_view text, std::size_t max) {
  return text::hasCharacterCount(text, 0, max);
}

bool filled(std::string_view text, std::size_t max) {
  return text::hasCharacterCount(text, 1, max);
}

// An empty list holds. A range may lack either end, but a given bound must not be negative, and
// the two may be equal: 5 to 5 holds, 5 to 4 does not.
bool evidenceHolds(const std::vector<WorldEvidence>& evidence) {
  if (evidence.size() > static_cast<std::size_t>(WorldScene::maxEvidence)) return false;
  return std::all_of(evidence.begin(), evidence.end(), [](const WorldEvidence& e) {
    if (!e.handle.starts_with("a/") && !e.handle.starts_with("o/")) return false;
    if (!atMost(e.handle, 200)) return false;
    if (!e.start) return !e.end || *e.end >= 0;
    return *e.start >= 0 && (!e.end || *e.end >= *e.start);
  });
}

// No href holds. The backslash is refused because browsers read it as a slash in web addresses, so
// "/\host" would be taken as "//host" and lead to another site.
bool hrefHolds(const std::optional<std::string>& href) {
  return !href || (isSitePath(*href) && href->find('\\') == std::string::npos &&
                   atMost(*href, 1000));
}

bool scopeHolds(const WorldScene& scene) {
  return scene.schemaVersion == 1 &&
         (scene.scope.kind == "private" || scene.scope.kind == "space") &&
         atMost(scene.scope.label, 160) && text::hasCharacterCount(scene.revision, 64, 64);
}

// The members of one record's stored form, written one by one.
class Members {
 public:
  template <typename T>
  Members& put(std::string_view key, const T& value) {
    object_.insertOrAssign(key, StoredForm::encode(value));
    return *this;
  }
  // Overload resolution prefers this more specialised form for an optional. An empty one adds no
  // key at all, rather than a null.
  template <typename T>
  Members& put(std::string_view key, const std::optional<T>& value) {
    if (value) object_.insertOrAssign(key, StoredForm::encode(*value));
    return *this;
  }
  JSONValue done() { return JSONValue(std::move(object_)); }

 private:
  JSONValue::Object object_;
};

// Comes to 65, one past the limit, so that excess stays visible: 70 entries decode to 65 and
// evidenceHolds refuses them. Reading only 64 would cut the list silently and let it pass.
constexpr std::size_t kEvidenceRead = WorldScene::maxEvidence + 1;
constexpr std::size_t kLinesRead = WorldScene::maxCoverageLines + 1;

}  // namespace

JSONValue StoredCoding<WorldContext>::encode(const WorldContext& v) {
  return Members()
      .put("id", v.id)
      .put("title", v.title)
      .put("summary", v.summary)
      .put("provenance", v.provenance)
      .put("evidence", v.evidence)
      .done();
}

WorldContext StoredCoding<WorldContext>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  // The values fill the fields by position, and the first four are all strings, so a changed order
  // here or in the struct would still compile and mix them up.
  return WorldContext{in.required<std::string>("id"), in.required<std::string>("title"),
                      in.required<std::string>("summary"), in.required<std::string>("provenance"),
                      in.required<std::vector<WorldEvidence>>("evidence")};
}

JSONValue StoredCoding<WorldItem>::encode(const WorldItem& v) {
  return Members()
      .put("id", v.id)
      .put("role", v.role)
      .put("title", v.title)
      .put("summary", v.summary)
      .put("context", v.context)
      .put("provenance", v.provenance)
      .put("qualification", v.qualification)
      .put("priority", v.priority)
      .put("horizon", v.horizon)
      .put("evidence", v.evidence)
      .put("href", v.href)
      .put("state", v.state)
      .done();
}

WorldItem StoredCoding<WorldItem>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  WorldItem item;
  item.id = in.required<std::string>("id");
  item.role = in.required<std::string>("role");
  item.title = in.required<std::string>("title");
  item.summary = in.required<std::string>("summary");
  item.context = in.required<std::string>("context");
  item.provenance = in.required<std::string>("provenance");
  item.qualification = in.required<std::string>("qualification");
  item.priority = in.optional<std::string>("priority");
  item.horizon = in.optional<std::string>("horizon");
  item.evidence = in.list<WorldEvidence>("evidence", kEvidenceRead);
  item.href = in.optional<std::string>("href");
  item.state = in.optional<std::string>("state");
  return item;
}

JSONValue StoredCoding<WorldConnection>::encode(const WorldConnection& v) {
  return Members()
      .put("id", v.id)
      .put("from", v.from)
      .put("to", v.to)
      .put("label", v.label)
      .put("provenance", v.provenance)
      .put("qualification", v.qualification)
      .put("evidence", v.evidence)
      .done();
}

WorldConnection StoredCoding<WorldConnection>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  return WorldConnection{in.required<std::string>("id"),
                         in.required<std::string>("from"),
                         in.required<std::string>("to"),
                         in.required<std::string>("label"),
                         in.required<std::string>("provenance"),
                         in.required<std::string>("qualification"),
                         in.list<WorldEvidence>("evidence", kEvidenceRead)};
}

JSONValue StoredCoding<WorldScene::Coverage>::encode(const WorldScene::Coverage& v) {
  return Members()
      .put("acquired", v.acquired)
      .put("interpreted", v.interpreted)
      .put("gaps", v.gaps)
      .put("mapped", v.mapped)
      .put("displayed", v.displayed)
      .put("remaining", v.remaining)
      .done();
}

WorldScene::Coverage StoredCoding<WorldScene::Coverage>::decode(const JSONValue& value,
                                                                StoredPath& path) {
  const AnswerReader in(value, path);
  WorldScene::Coverage coverage;
  coverage.acquired = in.list<std::string>("acquired", kLinesRead);
  coverage.interpreted = in.list<std::string>("interpreted", kLinesRead);
  coverage.gaps = in.list<std::string>("gaps", kLinesRead);
  coverage.mapped = in.required<std::int64_t>("mapped");
  coverage.displayed = in.required<std::int64_t>("displayed");
  coverage.remaining = in.required<std::int64_t>("remaining");
  return coverage;
}

JSONValue StoredCoding<WorldScene>::encode(const WorldScene& v) {
  return Members()
      .put("schemaVersion", v.schemaVersion)
      .put("scope", v.scope)
      .put("revision", v.revision)
      .put("observedAt", v.observedAt)
      .put("expiresAt", v.expiresAt)
      .put("status", v.status)
      .put("summary", v.summary)
      .put("contexts", v.contexts)
      .put("items", v.items)
      .put("links", v.links)
      .put("coverage", v.coverage)
      .done();
}

WorldScene StoredCoding<WorldScene>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  WorldScene scene;
  scene.schemaVersion = in.required<std::int64_t>("schemaVersion");
  scene.scope = in.required<WorldScene::Scope>("scope");
  scene.revision = in.required<std::string>("revision");
  scene.observedAt = in.required<std::string>("observedAt");
  scene.expiresAt = in.required<std::string>("expiresAt");
  scene.status = in.required<std::string>("status");
  scene.summary = in.required<std::string>("summary");
  // These read at most 25 contexts, 201 items and 401 links. An answer with 350 items thus decodes
  // to 201, still over the limit of 200, so validated() refuses it.
  scene.contexts = in.list<WorldContext>("contexts", WorldScene::maxContexts + 1);
  scene.items = in.list<WorldItem>("items", WorldScene::maxItems + 1);
  scene.links = in.list<WorldConnection>("links", WorldScene::maxLinks + 1);
  scene.coverage = in.required<WorldScene::Coverage>("coverage");
  return scene;
}

// Returns this same object, not a copy. The id sets built first serve both the duplicate test and
// the lookups from items to contexts and from links to items.
const WorldScene& WorldScene::validated() const& {
  const auto itemIDs = idsOf(items);
  const auto contextIDs = idsOf(contexts);
  const auto linkIDs = idsOf(links);
  const auto itemCount = static_cast<std::int64_t>(items.size());
  const auto refuse = [] { return VeltoError::unreadable(kTool); };

  if (!scopeHolds(*this)) throw refuse();
  if (itemCount > maxItems || static_cast<std::int64_t>(contexts.size()) > maxContexts ||
      static_cast<std::int64_t>(links.size()) > maxLinks) {
    throw refuse();
  }
  // Must stay ahead of the link test, where an id has to stand for exactly one item.
  if (itemIDs.size() != items.size() || contextIDs.size() != contexts.size() ||
      linkIDs.size() != links.size()) {
    throw refuse();
  }
  if (!VeltoInstant::parse(observedAt) || !VeltoInstant::parse(expiresAt)) throw refuse();
  // With 150 items and mapped at 180, displayed must be 150 and remaining 30. Testing mapped
  // against the count first means the subtraction runs only when its result is 0 or more, so it
  // cannot overflow.
  if (coverage.displayed != itemCount || coverage.mapped < itemCount ||
      coverage.remaining != coverage.mapped - itemCount) {
    throw refuse();
  }
  for (const WorldContext& context : contexts) {
    if (context.id.empty() || !filled(context.title, 160) || !atMost(context.summary, 1000)) {
      throw refuse();
    }
  }
  for (const WorldItem& item : items) {
    // The context must be one of this scene's own, so a scene without contexts can hold no items.
    // Summary and qualification may be empty; id and title may not.
    const bool holds = filled(item.id, 300) && oneOf(roles, item.role) &&
                       oneOf(provenances, item.provenance) && filled(item.title, 160) &&
                       atMost(item.summary, 1000) && atMost(item.qualification, 1000) &&
                       contextIDs.contains(item.context) && hrefHolds(item.href) &&
                       evidenceHolds(item.evidence);
    if (!holds) throw refuse();
  }
  for (const WorldConnection& link : links) {
    // Both ends must be items of this scene, not contexts, and must differ. Two links between the
    // same pair are accepted as long as their ids differ.
    const bool holds = itemIDs.contains(link.from) && itemIDs.contains(link.to) &&
                       link.from != link.to && filled(link.label, 160) &&
                       atMost(link.qualification, 1000) && oneOf(provenances, link.provenance) &&
                       evidenceHolds(link.evidence);
    if (!holds) throw refuse();
  }
  // The limit is on the sum: lists of 40, 40 and 30 lines make 110 and are refused, though each
  // alone is short enough.
  const std::size_t lines =
      coverage.acquired.size() + coverage.interpreted.size() + coverage.gaps.size();
  if (lines > static_cast<std::size_t>(maxCoverageLines)) throw refuse();
  // Pointers keep the loop from copying the three lists, which a braced list of the vectors
  // themselves would do.
  for (const auto* list : {&coverage.acquired, &coverage.interpreted, &coverage.gaps}) {
    for (const std::string& line : *list) {
      if (!atMost(line, 4000)) throw refuse();
    }
  }
  // Repeats the duplicate test above, so it can fail only if that one is changed. It then reports
  // a broken rule in this code, not an unreadable answer.
  VELTO_ENSURE(itemIDs.size() == items.size(), "admitted unique World identities");
  return *this;
}

}  // namespace velto
