/*
 * Turns the JSON objects of a directory answer into typed rows, and makes changed copies of those
 * rows. A reader gives none when an identifying member is missing, while optional members fall
 * back to none, zero or a default flag. Readers and changed copies build through the same
 * constructors, so a value read and a value altered locally meet the same checks. Those checks
 * report a broken rule and carry on, so a row can exist that breaks one. Rows are plain values
 * with no shared state; a copy leaves its source as it was.
 */
#include "client/directory/directory_rows.h"

#include <unordered_set>

#include "client/core/answer_reading.h"
#include "client/directory/directory_fields.h"
#include "client/directory/directory_row_key.h"
#include "contract/check.h"

namespace velto {

namespace {

namespace f = directory_fields;
constexpr std::string_view kFile = "VeltoClient/DirectoryRows";
// The archive reader and the archive constructor both take this limit, so changing it here keeps
// what is accepted and what is checked in step.
constexpr std::size_t kMaxVersion = 80;
// Stands in for a discussion's title when the answer has none, so the discussion is still listed
// instead of being dropped.
constexpr std::string_view kUntitledPart = "A discussion";
// The escape is a middle dot, with one space on each side; line() puts it only between two pieces.
constexpr std::string_view kJoiner = " \u00B7 ";

// No key passes, since a row may lack one. "space:ab-1" passes; "guest:ab-1" and "velto" do not,
// because neither has a placeable kind word before a colon.
bool placeableOrNone(const std::optional<std::string>& key) {
  return !key || DirectoryRowKey::isPlaceable(*key);
}

// Wider than the row key test by the guest keys: "guest:ab-1" passes here and fails
// placeableOrNone. "velto" fails both.
bool archivableOrNone(const std::optional<std::string>& key) {
  return !key || DirectoryRowKey::isArchivable(*key);
}

// Shared by the space, person and agent constructors. Because the checks sit here, a report
// carries this function's line and not that of the constructor that called it; the message tells
// only which of the two keys was wrong.
void checkKeys(const std::optional<std::string>& rowKey,
               const std::optional<std::string>& archiveKey) {
  check(ContractKind::precondition, placeableOrNone(rowKey), "a row key", kFile, __LINE__);
  check(ContractKind::precondition, archivableOrNone(archiveKey), "an archive key", kFile,
        __LINE__);
}

}  // namespace

DirectoryCounts::DirectoryCounts(std::int64_t unread_, std::int64_t needsInput_)
    : unread(unread_), needsInput(needsInput_) {
  // Zero is allowed. A negative value in either count gives the same single report, which does not
  // say which one it was.
  check(ContractKind::precondition, unread >= 0 && needsInput >= 0, "counts are not negative",
        kFile, __LINE__);
}

// ---------------------------------------------------------------------------------------
// DirectoryVelto

DirectoryVelto::DirectoryVelto(std::string conversationID_, std::int64_t unread_,
                               std::int64_t waiting_, bool markedUnread_,
                               std::optional<std::string> preview_, bool muted_,
                               std::int64_t news_)
    : conversationID(std::move(conversationID_)),
      unread(unread_),
      waiting(waiting_),
      markedUnread(markedUnread_),
      preview(std::move(preview_)),
      muted(muted_),
      news(news_) {
  // Tests the members and not the parameters: by now conversationID_ has been moved from, so
  // testing it would not tell whether an id was given. The other constructors that move strings in
  // rely on the same order.
  check(ContractKind::precondition,
        !conversationID.empty() && unread >= 0 && waiting >= 0 && news >= 0,
        "a conversation, with counts", kFile, __LINE__);
}

// Only the conversation id decides whether there is a row; a missing count, flag or preview does
// not refuse it. No row key is read here, as this row has a fixed one.
std::optional<DirectoryVelto> DirectoryVelto::read(JSONValueRef value) {
  std::optional<std::string> conversation = JSONValue::readText(value["conversationId"]);
  if (!conversation) return std::nullopt;
  return DirectoryVelto(std::move(*conversation), reading::countOrDigits(value["unread"]),
                        reading::countOrDigits(value["waiting"]),
                        reading::flag(value["markedUnread"]), JSONValue::readText(value["preview"]),
                        reading::flag(value["muted"]), reading::countOrDigits(value["news"]));
}

// ---------------------------------------------------------------------------------------
// DirectoryListedArchive

DirectoryListedArchive::DirectoryListedArchive(std::optional<Date> archivedAt_,
                                               std::string version_)
    : archivedAt(archivedAt_), version(std::move(version_)) {
  check(ContractKind::precondition, reading::hasCharacters(version, 1, kMaxVersion),
        "an archive's version", kFile, __LINE__);
}

std::optional<DirectoryListedArchive> DirectoryListedArchive::read(JSONValueRef value) {
  // Held once, because the member is tested for presence first and only then read as text.
  const JSONValueRef member = value["archiveVersion"];
  if (!member) return std::nullopt;
  std::optional<std::string> version = reading::displayText(member, kMaxVersion);
  if (!version) return std::nullopt;
  // The time is optional and the version is not: a marker whose time does not read is still
  // returned, with archivedAt empty.
  return DirectoryListedArchive(reading::time(value["archivedAt"]), std::move(*version));
}

// ---------------------------------------------------------------------------------------
// DirectoryPart and DirectorySpace

DirectoryPart::DirectoryPart(std::string id_, std::string title_, SpaceTally tally_)
    : id(std::move(id_)), title(std::move(title_)), tally(std::move(tally_)) {
  check(ContractKind::precondition, !id.empty() && !title.empty(), "a part, by its id and title",
        kFile, __LINE__);
}

DirectorySpace::DirectorySpace(SpaceCountRow row_, bool unfolded_,
                               std::vector<DirectoryPart> parts_,
                               std::optional<std::string> rowKey_, bool muted_, bool hidden_,
                               std::int64_t news_, std::optional<std::string> archiveKey_,
                               std::optional<DirectoryListedArchive> archive_,
                               std::optional<RowOrg> org_, std::optional<RowOrg> host_,
                               bool mixed_)
    : row(std::move(row_)),
      unfolded(unfolded_),
      parts(std::move(parts_)),
      rowKey(std::move(rowKey_)),
      muted(muted_),
      hidden(hidden_),
      news(news_),
      archiveKey(std::move(archiveKey_)),
      archive(std::move(archive_)),
      org(std::move(org_)),
      host(std::move(host_)),
      mixed(mixed_) {
  // Views are enough here because they point into the parts member, which does not change during
  // the loop. After the first repeat, once stays false and the short circuit stops further
  // inserts, so several repeats still give one report.
  std::unordered_set<std::string_view> ids;
  bool once = true;
  for (const DirectoryPart& part : parts) once = once && ids.insert(part.id).second;
  check(ContractKind::precondition, once, "each part once", kFile, __LINE__);
  checkKeys(rowKey, archiveKey);
  check(ContractKind::precondition, news >= 0, "a count", kFile, __LINE__);
}

std::optional<DirectorySpace> DirectorySpace::read(JSONValueRef value) {
  // Anything but an object is refused before the counts row is tried. That row is read from this
  // same object, not from a nested member, and it supplies the id of the space.
  if (value.object() == nullptr) return std::nullopt;
  std::optional<SpaceCountRow> row = SpaceCountRow::read(value);
  if (!row) return std::nullopt;
  std::vector<DirectoryPart> parts;
  if (value["parts"].array() != nullptr) {
    // Owns its strings, unlike the set in the constructor: each id is moved into parts further
    // down, and parts may reallocate as it grows, so views could dangle.
    std::unordered_set<std::string> ids;
    for (const JSONValue& element : reading::items(value["parts"])) {
      const auto* object = element.object();
      // An unusable element costs only itself; the space and its other parts are kept.
      if (object == nullptr || object->empty()) continue;
      std::optional<std::string> id = JSONValue::readText(element["discussionId"]);
      // The insert copies the id, so moving it into the part below is still valid. With ids "a",
      // "b", "a" the third insert fails and the parts are the first "a" and "b", which keeps the
      // constructor's "each part once".
      if (!id || !ids.insert(*id).second) continue;
      parts.emplace_back(std::move(*id),
                         JSONValue::readText(element["title"]).value_or(std::string(kUntitledPart)),
                         SpaceTally::read(element));
    }
  }
  return DirectorySpace(std::move(*row), reading::flag(value["unfolded"]), std::move(parts),
                        f::rowKey(value["rowKey"]), reading::flag(value["muted"]),
                        reading::flag(value["hidden"]), reading::countOrDigits(value["news"]),
                        f::archiveKey(value["archiveKey"]),
                        DirectoryListedArchive::read(value["archive"]), RowOrg::read(value["org"]),
                        RowOrg::read(value["host"]), reading::flag(value["mixed"]));
}

// ---------------------------------------------------------------------------------------
// DirectoryPerson

DirectoryPerson::DirectoryPerson(
    std::optional<std::string> capID_, std::optional<std::string> conversationID_,
    std::optional<std::string> spaceID_, std::optional<std::string> userID_, std::string name_,
    std::optional<PersonPicture> picture_, bool introduced_, std::int64_t unread_,
    bool markedUnread_, std::optional<Date> lastAt_, std::optional<std::string> rowKey_,
    bool muted_, std::int64_t waiting_, std::int64_t news_,
    std::optional<std::string> archiveKey_, std::optional<DirectoryListedArchive> archive_)
    : capID(std::move(capID_)),
      conversationID(std::move(conversationID_)),
      spaceID(std::move(spaceID_)),
      userID(std::move(userID_)),
      name(std::move(name_)),
      picture(std::move(picture_)),
      introduced(introduced_),
      unread(unread_),
      markedUnread(markedUnread_),
      lastAt(lastAt_),
      rowKey(std::move(rowKey_)),
      muted(muted_),
      waiting(waiting_),
      news(news_),
      archiveKey(std::move(archiveKey_)),
      archive(std::move(archive_)) {
  check(ContractKind::precondition, !name.empty() && unread >= 0 && waiting >= 0 && news >= 0,
        "a person, with counts", kFile, __LINE__);
  // Comparing the two presences with != is an exclusive or: a conversation alone or a space alone
  // passes, while both together or neither is reported.
  check(ContractKind::precondition, conversationID.has_value() != spaceID.has_value(),
        "a conversation or a space", kFile, __LINE__);
  checkKeys(rowKey, archiveKey);
}

// The name is reached only for a row made with neither id, which the constructor has already
// reported. readDirectory compares these ids to check that each person appears once, so changing
// the order here changes what counts as the same person.
const std::string& DirectoryPerson::id() const& {
  if (conversationID) return *conversationID;
  if (spaceID) return *spaceID;
  return name;
}

std::optional<DirectoryPerson> DirectoryPerson::read(JSONValueRef value) {
  std::optional<std::string> name = JSONValue::readText(value["name"]);
  if (!name) return std::nullopt;
  std::optional<std::string> conversation = JSONValue::readText(value["conversationId"]);
  std::optional<std::string> space;
  // The space id is looked up only without a conversation id. Reading both regardless would break
  // the constructor's rule of exactly one whenever an answer carries the two.
  if (!conversation) {
    space = JSONValue::readText(value["spaceId"]);
    if (!space) return std::nullopt;
  }
  return DirectoryPerson(
      JSONValue::readText(value["capId"]), std::move(conversation), std::move(space),
      JSONValue::readText(value["userId"]), std::move(*name), PersonPicture::read(value["picture"]),
      reading::flag(value["introduced"]), reading::countOrDigits(value["unread"]),
      reading::flag(value["markedUnread"]), reading::time(value["lastAt"]),
      f::rowKey(value["rowKey"]), reading::flag(value["muted"]),
      reading::countOrDigits(value["waiting"]), reading::countOrDigits(value["news"]),
      f::archiveKey(value["archiveKey"]), DirectoryListedArchive::read(value["archive"]));
}

DirectoryPerson DirectoryPerson::marking(std::int64_t newUnread, bool newMarkedUnread) const {
  check(ContractKind::precondition, newUnread >= 0, "a count", kFile, __LINE__);
  // With news at 3, marking(0, false) gives 0, while marking(0, true) and marking(2, false) both
  // keep 3. The waiting count is left alone in each case.
  const std::int64_t newNews = newUnread == 0 && !newMarkedUnread ? 0 : news;
  // Arguments go by position, and the first four are all optional strings, so a swapped pair would
  // still compile. A field added to the type but not to the constructor would fall back to its
  // default in this copy.
  return DirectoryPerson(capID, conversationID, spaceID, userID, name, picture, introduced,
                         newUnread, newMarkedUnread, lastAt, rowKey, muted, waiting, newNews,
                         archiveKey, archive);
}

DirectoryPerson DirectoryPerson::withPictureFromKey() const {
  if (!picture) return *this;
  return DirectoryPerson(capID, conversationID, spaceID, userID, name, picture->byKey(),
                         introduced, unread, markedUnread, lastAt, rowKey, muted, waiting, news,
                         archiveKey, archive);
}

// ---------------------------------------------------------------------------------------
// DirectoryAgent

DirectoryAgent::DirectoryAgent(std::string agentID_, std::string handle_,
                               std::optional<std::string> purpose_, std::string conversationID_,
                               std::optional<std::string> preview_, std::optional<Date> lastAt_,
                               std::int64_t unread_, std::int64_t waiting_, bool twoWay_,
                               bool paused_, std::optional<std::string> statusWhy_,
                               std::int64_t owedWork_, bool legacyPauseReady_,
                               std::optional<std::string> rowKey_, bool muted_, bool hidden_,
                               std::int64_t news_, std::optional<std::string> archiveKey_,
                               std::optional<DirectoryListedArchive> archive_)
    : agentID(std::move(agentID_)),
      handle(std::move(handle_)),
      purpose(std::move(purpose_)),
      conversationID(std::move(conversationID_)),
      preview(std::move(preview_)),
      lastAt(lastAt_),
      unread(unread_),
      waiting(waiting_),
      twoWay(twoWay_),
      paused(paused_),
      statusWhy(std::move(statusWhy_)),
      owedWork(owedWork_),
      legacyPauseReady(legacyPauseReady_),
      rowKey(std::move(rowKey_)),
      muted(muted_),
      hidden(hidden_),
      news(news_),
      archiveKey(std::move(archiveKey_)),
      archive(std::move(archive_)) {
  check(ContractKind::precondition,
        !agentID.empty() && !handle.empty() && !conversationID.empty(),
        "an agent, by its id, handle and conversation", kFile, __LINE__);
  check(ContractKind::precondition, unread >= 0 && waiting >= 0 && owedWork >= 0 && news >= 0,
        "counts are not negative", kFile, __LINE__);
  checkKeys(rowKey, archiveKey);
}

// A one-way agent with the preview "Hi" gives "Hi · Updates only", and "Paused · Updates only"
// once paused. The choice goes by whether a preview is present, not by its length, so a present
// but empty preview still hides the purpose.
std::string DirectoryAgent::line() const {
  std::string first;
  if (paused) {
    first = pausedWord;
  } else if (preview) {
    first = *preview;
  } else if (purpose) {
    first = *purpose;
  }
  const std::string_view second = twoWay ? std::string_view() : updatesOnly;
  std::string out = std::move(first);
  if (!second.empty()) {
    // Without this test a one-way agent with no first piece would start its line with the joiner.
    if (!out.empty()) out += kJoiner;
    out += second;
  }
  return out;
}

std::optional<DirectoryAgent> DirectoryAgent::read(JSONValueRef value) {
  std::optional<std::string> agent = JSONValue::readText(value["agentId"]);
  if (!agent) return std::nullopt;
  std::optional<std::string> handle = JSONValue::readText(value["handle"]);
  if (!handle) return std::nullopt;
  std::optional<std::string> conversation = JSONValue::readText(value["conversationId"]);
  if (!conversation) return std::nullopt;
  // The two-way flag alone passes a fallback of true; with false, line() would add "Updates only"
  // to an agent whose answer leaves the member out. The reason, owed work and legacy flag are read
  // whether or not the agent is paused.
  return DirectoryAgent(
      std::move(*agent), std::move(*handle), JSONValue::readText(value["purpose"]),
      std::move(*conversation), JSONValue::readText(value["preview"]),
      reading::time(value["lastAt"]), reading::countOrDigits(value["unread"]),
      reading::countOrDigits(value["waiting"]), reading::flag(value["twoWay"], true),
      reading::flag(value["paused"]), JSONValue::readText(value["statusWhy"]),
      reading::countOrDigits(value["owedWork"]), reading::flag(value["legacyPauseReady"]),
      f::rowKey(value["rowKey"]), reading::flag(value["muted"]), reading::flag(value["hidden"]),
      reading::countOrDigits(value["news"]), f::archiveKey(value["archiveKey"]),
      DirectoryListedArchive::read(value["archive"]));
}

// Pausing keeps the reason, owed work and legacy flag the row already holds and invents none.
// Resuming drops them for good: pausing that copy again gives no reason, 0 owed work and a false
// flag.
DirectoryAgent DirectoryAgent::marking(bool newPaused) const {
  return DirectoryAgent(agentID, handle, purpose, conversationID, preview, lastAt, unread,
                        waiting, twoWay, newPaused, newPaused ? statusWhy : std::nullopt,
                        newPaused ? owedWork : 0, newPaused && legacyPauseReady, rowKey, muted,
                        hidden, news, archiveKey, archive);
}

// News is the caller's to give, unlike in DirectoryPerson::marking, which works it out: marking(0,
// 2) leaves news at 2. A negative count is reported here and again by the constructor, and the
// copy is still made.
DirectoryAgent DirectoryAgent::marking(std::int64_t newUnread, std::int64_t newNews) const {
  check(ContractKind::precondition, newUnread >= 0 && newNews >= 0, "counts", kFile, __LINE__);
  return DirectoryAgent(agentID, handle, purpose, conversationID, preview, lastAt, newUnread,
                        waiting, twoWay, paused, statusWhy, owedWork, legacyPauseReady, rowKey,
                        muted, hidden, newNews, archiveKey, archive);
}

}  // namespace velto
