/*
 * Keeps the original bytes of attached files on disk and the records that find them again. A
 * capture checks its input, derives the id, digest, order and custody, and writes the bytes to a
 * temporary file that takes its final name last. The path is always rebuilt from custody and id,
 * so reading and releasing reach the file that capture wrote. A draft form leaves custody out, and
 * it is derived again from the server and account when the draft is read. The same bounds check
 * guards decoding and every use of the path.
 */
#include "client/conversations/chat_stored_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

#include <fmt/format.h>

#include "client/conversations/chat_stored_file_capture_request.h"
#include "client/conversations/internal/chat_file_store.h"
#include "client/core/sha256.h"
#include "client/core/app_group_container.h"
#include "client/core/clock.h"
#include "client/core/id_checks.h"
#include "client/core/optional_view.h"
#include "client/core/private_files.h"
#include "client/core/random_uuid.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/core/velto_server.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

// Upper-case digits are refused. The custody digest becomes a folder name, so this test also keeps
// separators and dots out of the path.
bool isLowercaseHexDigest(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// True for empty text, so the caller tests for that itself. Bytes of non-ASCII characters are 128
// or more and fail.
bool isPrintableASCIIWithoutSpace(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 33 && byte <= 126;
  });
}

bool isBoundedName(std::string_view name) {
  return !name.empty() && text::scalarCount(name) <= 255 && !hasControlCharacter(name);
}

bool isBoundedMediaType(std::string_view mediaType) {
  return !mediaType.empty() && mediaType.size() <= 200 && isPrintableASCIIWithoutSpace(mediaType);
}

// The largest count an earlier order may hold and still force the next one above it.
constexpr std::int64_t kLargestOrderCount = 8'999'999'999'999'999;

// The count in front of the first colon of an earlier order: its first non-empty piece read
// as a decimal integer with an optional sign; 0 when there is none.
std::int64_t previousCount(std::optional<std::string_view> after) {
  if (!after) return 0;
  std::string_view text = *after;
  while (text.starts_with(':')) text.remove_prefix(1);
  // Without a colon `find` gives npos and the whole text is kept. "0000000000000042:abc" leaves
  // "0000000000000042", which reads as 42.
  text = text.substr(0, text.find(':'));
  if (text.empty()) return 0;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Tested before parsing because from_chars would stop at the first other character and accept
  // the "12" of "12a".
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  // Read as negative, so the most negative 64-bit number still reads.
  std::int64_t magnitude = 0;
  std::string digits = std::string("-").append(text);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  // A number beyond 64 bits counts as no earlier order.
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  if (negative) return magnitude;
  // 9223372036854775808 without a minus reads as the most negative number, whose negation does not
  // fit in 64 bits.
  if (magnitude == std::numeric_limits<std::int64_t>::min()) return 0;
  return -magnitude;
}

// Only names the folder and creates nothing. None means the platform gave no support folder:
// locating an original then fails, while releasing one counts as done.
std::optional<std::filesystem::path> originalsFolder() {
  const auto support = AppGroupContainer::applicationSupport();
  if (!support) return std::nullopt;
  return *support / "Velto" / "ChatFiles";
}

[[noreturn]] void throwNotKept() {
  throw VeltoError(VeltoError::Code::unavailable, std::string(ChatStoredFile::notKept));
}

}  // namespace

bool hasControlCharacter(std::string_view text) {
  for (const char32_t scalar : text::Scalars(text)) {
    if (text::isControl(scalar) || text::isFormat(scalar)) return true;
  }
  return false;
}

// The order is bounded in length only; its form is not checked, which is why previousCount copes
// with any text. Nothing here looks at the disk, so a well-formed record may have lost its file.
bool ChatStoredFile::isWellFormed() const {
  if (!isUUIDString(id) || !isUUIDString(generation)) return false;
  if (!isBoundedName(name) || !isBoundedMediaType(mediaType)) return false;
  if (sizeBytes < 0 || sizeBytes > maximumBytes) return false;
  if (!isLowercaseHexDigest(sha256) || !isLowercaseHexDigest(custody)) return false;
  return text::characterCount(order) <= 100;
}

JSONValue ChatStoredFile::draftValue() const {
  VELTO_PRE(isWellFormed(), "validated immutable selection");
  return JSONValue::Object{
      {"id", id},
      {"generation", generation},
      {"name", name},
      {"media_type", mediaType},
      {"size_bytes", sizeBytes},
      {"sha256", sha256},
      {"order", order},
  };
}

// The line feed keeps the two parts distinct, so "ab" with "c" and "a" with "bc" give different
// input. Changing this recipe would send fromDraft to another folder than the one capture wrote
// to.
std::string ChatStoredFile::custodyOf(std::string_view origin, std::string_view account) {
  const auto server = VeltoServer::make(origin);
  std::string input = server ? server->origin() : std::string(origin);
  input += '\n';
  input += text::lowercased(account);
  return Sha256::hexOf(input);
}

// Every check on the input comes before hashing and before the disk is touched. Empty data is
// allowed and gives an original of zero bytes.
ChatStoredFile ChatStoredFile::capture(std::string_view data,
                                       const ChatStoredFileCaptureRequest& request) {
  const std::string_view name = request.name;
  const std::string_view mediaType = request.mediaType;
  const std::string_view generation = request.generation;
  const std::string_view origin = request.origin;
  const std::string_view account = request.account;
  const std::optional<std::string_view> after = optionalView(request.after);
  const std::shared_ptr<const Clock> clock = request.clock ? request.clock : Clock::system();
  const Clock& time = *clock;
  if (!VELTO_PRE(!origin.empty() && !account.empty() && isUUIDString(generation),
                 "exact account and draft")) {
    throw UnexpectedFailure();
  }
  if (static_cast<std::int64_t>(data.size()) > maximumBytes) {
    throw VeltoError::invalidInput(std::string(tooLarge));
  }
  if (!isBoundedName(name)) throw VeltoError::invalidInput(std::string(unusableName));
  if (!isBoundedMediaType(mediaType)) throw VeltoError::invalidInput(std::string(unusableMediaType));

  const std::int64_t previous = previousCount(after);
  // A clock set before 1970 counts as 0, since a minus sign would break the sorting of the
  // zero-filled text.
  const std::int64_t now = std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::milliseconds>(time.now().time_since_epoch())
             .count());
  // Keeps the new file after the earlier one even when the clock stands still or goes back: with
  // 1000 before and 900 now, the count is 1001. The upper bound keeps the raised count within 16
  // digits; an earlier count outside the range is ignored.
  const std::int64_t count = (previous >= 0 && previous <= kLargestOrderCount)
                                 ? std::max(now, previous + 1)
                                 : now;
  std::string id = randomUUID();
  // The values follow the declaration order of the members. Zero-filling makes text order match
  // number order, so 42 becomes "0000000000000042:" and the id, 53 characters in all; equal counts
  // are told apart by the id.
  ChatStoredFile file{id,
                      std::string(generation),
                      std::string(name),
                      std::string(mediaType),
                      static_cast<std::int64_t>(data.size()),
                      Sha256::hexOf(data),
                      fmt::format("{:016d}:{}", count, id),
                      custodyOf(origin, account)};
  VELTO_INVARIANT(file.isWellFormed(), "bounded original selection");

  // Stands outside the try because localURL already throws its own error when there is no support
  // folder.
  const std::filesystem::path url(file.localURL());
  try {
    // The folders must exist before the sweep and the writer, which both work in the custody
    // folder.
    conversations_internal::makePrivateFolders(url.parent_path());
    // What a capture killed before its rename left behind goes once it is old enough.
    private_files::removeStaleTemporaries(
        url.parent_path(), conversations_internal::PrivateFileWriter::isTemporaryName,
        time.now());
    conversations_internal::PrivateFileWriter writer(url.parent_path());
    writer.append(data);
    // Only now does the original appear under its id; a failure before this leaves no file by that
    // name.
    writer.commit(file.id);
  } catch (const std::system_error&) {
    throwNotKept();
  }
  return file;
}

ChatStoredFile ChatStoredFile::fromDraft(const JSONValue& draft, std::string_view origin,
                                         std::string_view account) {
  if (!VELTO_PRE(!origin.empty() && !account.empty(), "exact local account")) {
    throw UnexpectedFailure();
  }
  JSONValue::Object stored;
  const auto copy = [&](std::string_view from, std::string_view to) {
    // A draft that is not an object, or lacks a member, copies nothing; the decoding below then
    // reports what is missing.
    if (const JSONValue* member = draft.object() ? draft.object()->find(from) : nullptr) {
      stored.insertOrAssign(to, *member);
    }
  };
  copy("id", "id");
  copy("generation", "generation");
  copy("name", "name");
  copy("media_type", "mediaType");
  copy("size_bytes", "sizeBytes");
  copy("sha256", "sha256");
  copy("order", "order");
  // Set from the arguments, and a "custody" in the draft is not among the copied members, so a
  // draft cannot choose its folder.
  stored.insertOrAssign("custody", custodyOf(origin, account));
  return StoredForm::decode<ChatStoredFile>(JSONValue(std::move(stored)));
}

std::string ChatStoredFile::localURL() const {
  if (!VELTO_PRE(isWellFormed(), "validated stored selection")) throw UnexpectedFailure();
  const auto folder = originalsFolder();
  if (!folder) throwNotKept();
  return (*folder / custody / id).string();
}

void ChatStoredFile::releaseAfterAcceptance() const {
  if (!VELTO_PRE(isWellFormed(), "one generated local original")) throw UnexpectedFailure();
  const auto folder = originalsFolder();
  if (!folder) return;
  const std::filesystem::path url = *folder / custody / id;
  // ENOENT counts as success, so releasing twice, or after a release whose result was lost, does
  // no harm.
  if (::unlink(url.c_str()) != 0 && errno != ENOENT) {
    throw VeltoError(VeltoError::Code::unavailable, std::string(notReleased));
  }
}

// Writes the record without checking its bounds; they are enforced on the way back in.
JSONValue StoredCoding<ChatStoredFile>::encode(const ChatStoredFile& file) {
  return stored_form_internal::encodeRecord(file,
                                            veltoStoredFields(std::type_identity<ChatStoredFile>{}));
}

ChatStoredFile StoredCoding<ChatStoredFile>::decode(const JSONValue& value, StoredPath& path) {
  ChatStoredFile file = stored_form_internal::decodeRecord<ChatStoredFile>(
      value, path, veltoStoredFields(std::type_identity<ChatStoredFile>{}));
  // Runs after the members have been read with their types. The error names "id" whichever field
  // is out of bounds.
  if (!file.isWellFormed()) {
    path.fail(DecodingError::Kind::dataCorrupted, "id", "invalid retained file selection");
  }
  return file;
}

}  // namespace velto
