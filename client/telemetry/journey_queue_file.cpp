// The journey reporter's queue file: loading, pruning, the time stamps and the atomic save.
#include <fcntl.h>
#include <spdlog/logger.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <tuple>

#include "client/core/date_time_text.h"
#include "client/core/internal/logger.h"
#include "client/core/json_writer.h"
#include "client/core/private_files.h"
#include "client/telemetry/journey_reporter.h"
#include "client/telemetry/journey_reporter_testing.h"
#include "contract/check.h"

namespace velto {
namespace {

std::atomic<std::int64_t> fileWriteCount{0};

// ---- Writing, members in the order of each record's field list -------------------------

template <typename T>
void appendOrdered(std::string& out, const T& value);

template <typename T>
void appendMember(std::string& out, bool& first, std::string_view key, const T& value) {
  if (!first) out += ',';
  first = false;
  JSONWriter::appendString(out, key);
  out += ':';
  appendOrdered(out, value);
}

template <typename T>
void appendOrdered(std::string& out, const T& value) {
  using namespace stored_form_internal;
  if constexpr (HasFields<T>) {
    out += '{';
    bool first = true;
    std::apply(
        [&](const auto&... field) {
          (
              [&] {
                const auto& member = value.*(field.member);
                using Member = std::remove_cvref_t<decltype(member)>;
                if constexpr (IsOptional<Member>::value) {
                  if (member) appendMember(out, first, field.key, *member);  // none: no key
                } else {
                  appendMember(out, first, field.key, member);
                }
              }(),
              ...);
        },
        veltoStoredFields(std::type_identity<T>{}));
    out += '}';
  } else if constexpr (IsVector<T>::value) {
    out += '[';
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i > 0) out += ',';
      appendOrdered(out, value[i]);
    }
    out += ']';
  } else {
    JSONWriter::append(out, encodeStored(value));
  }
}

// ---- Files -----------------------------------------------------------------------------

// The prefix of the queue writer's temporary files ("journey-queue.json.", then six letters
// or digits).
std::string temporaryPrefix() { return std::string(JourneyReporter::fileName) + "."; }

bool isQueueTemporary(std::string_view name) {
  return private_files::isMkstempName(name, temporaryPrefix());
}

// Replaces `target` in `folder` with `data` so that no reader, crash or other process ever
// sees a part of it: a new temporary file beside it, written and synced, then renamed over
// the target, then the folder synced. Returns 0 or errno; a failure leaves the old file.
int replaceAtomically(const std::filesystem::path& folder, std::string_view target,
                      std::string_view data) {
  if (const int made = private_files::makeFolders(folder); made != 0) return made;
  const std::filesystem::path destination = folder / target;
  std::string temporary = (folder / (temporaryPrefix() + "XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return errno;
  int failure = private_files::writeAll(fd, data);
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temporary.c_str(), destination.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporary.c_str());
    return failure;
  }
  // The rename itself survives a power cut once the folder is synced; the file is kept
  // either way, so a failure here is not one of the save (opened here: a folder, synced,
  // not read).
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return 0;
}

// What the queue file holds: nothing to read (missing, empty, or not a regular file, which
// is not ours to move), more than the limit, or its text.
struct QueueFileText {
  enum class Kind { nothing, tooLarge, text };
  Kind kind = Kind::nothing;
  std::string text;
};

// Reads the whole file when it is a regular file of 1 to `limit` bytes, never following a
// link to one (too large also when it grew past the limit while being read). Throws
// std::system_error for an open or read error other than a missing file.
QueueFileText readBounded(const std::filesystem::path& file, std::uintmax_t limit) {
  using Kind = QueueFileText::Kind;
  auto read = private_files::readOwnFile(file, static_cast<std::size_t>(limit));
  switch (read.error) {
    case 0:
      if (read.bytes.empty()) return {};
      return {Kind::text, std::move(read.bytes)};
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case EISDIR:
    case ENXIO:
      return {};
    case EFBIG:
      return {Kind::tooLarge, {}};
    default:
      throw std::system_error(read.error, std::generic_category(), "read");
  }
}

// Moves a queue file that does not read to "journey-queue.json.unreadable" (replacing an
// older one), so the next save does not overwrite its records. Returns 0 or errno.
int setAside(const std::filesystem::path& folder) {
  const auto file = folder / JourneyReporter::fileName;
  auto aside = file;
  aside += ".unreadable";
  return ::rename(file.c_str(), aside.c_str()) == 0 ? 0 : errno;
}

}  // namespace

namespace journey_reporter_internal {
void resetFileWrites() { fileWriteCount.store(0); }
}  // namespace journey_reporter_internal

namespace journey_reporter_testing {
std::int64_t fileWrites() { return fileWriteCount.load(); }
}  // namespace journey_reporter_testing

std::string JourneyReporter::hourStamp(const JourneyHourStampRequest& request) {
  Date moment = request.moment;
  if (request.floored) moment = std::chrono::floor<std::chrono::hours>(moment);
  return date_time_text::writeDateTime(moment, false);
}

bool JourneyReporter::prune(Queue& queue, Date now) {
  const Date cutoff = now - std::chrono::seconds(keptSeconds);
  const std::string oldestAt = hourStamp({.moment = cutoff});
  const std::string oldestHour = hourStamp({.moment = cutoff, .floored = true});
  queue.dropped += static_cast<std::int64_t>(
      std::erase_if(queue.outcomes, [&](const Outcome& o) { return o.at < oldestAt; }));
  std::erase_if(queue.counts, [&](const Count& c) { return c.hour < oldestHour; });
  if (queue.outcomes.size() > maximumOutcomes) {
    const auto extra = queue.outcomes.size() - maximumOutcomes;
    queue.outcomes.erase(queue.outcomes.begin(),
                         queue.outcomes.begin() + static_cast<std::ptrdiff_t>(extra));
    queue.dropped += static_cast<std::int64_t>(extra);
  }
  return VELTO_POST(queue.outcomes.size() <= maximumOutcomes, "the queue within its bound");
}

std::string JourneyReporter::encodeQueue(const Queue& queue) {
  std::string out;
  appendOrdered(out, queue);
  return out;
}

std::optional<JourneyReporter::Queue> JourneyReporter::loadQueue(
    const std::filesystem::path& folder) {
  if (!VELTO_PRE(folder.is_absolute(), "a folder on this device")) return std::nullopt;
  try {
    // A save killed between its temporary file and the rename left the file behind.
    private_files::removeStaleTemporaries(folder, isQueueTemporary, now(),
                                          private_files::smallFileStaleAfter);
    const auto read = readBounded(folder / fileName, maximumFileBytes);
    if (read.kind == QueueFileText::Kind::nothing) return Queue{};
    if (read.kind == QueueFileText::Kind::text) {
      try {
        auto queue = StoredForm::decodeJSON<Queue>(read.text);
        (void)prune(queue, now());
        return queue;
      } catch (const DecodingError&) {
        // malformed: set aside below
      }
    }
  } catch (const std::system_error&) {
    // there, but not permitted or unreadable: set aside below
  } catch (const std::exception& error) {
    VELTO_FAILED(error);
    return std::nullopt;
  }
  // The file is there and does not read: keep its bytes beside it and start afresh. When
  // it cannot be moved, the folder is not used, so no save overwrites it.
  if (const int code = setAside(folder); code != 0) {
    logger("journey-reporter")->error("journey queue not set aside: {}", code);
    return std::nullopt;
  }
  return Queue{};
}

bool JourneyReporter::saveQueue(const Queue& queue,
                                const std::optional<std::filesystem::path>& folder) {
  if (!folder) return false;
  try {
    std::string data;
    try {
      data = encodeQueue(queue);
    } catch (const EncodingError& error) {
      logger("journey-reporter")->error("journey queue not written: {}", error.what());
      return false;
    }
    if (const int code = replaceAtomically(*folder, fileName, data); code != 0) {
      logger("journey-reporter")->error("journey queue not kept: {}", code);
      return false;
    }
    fileWriteCount.fetch_add(1);
    return true;
  } catch (const std::exception& error) {
    VELTO_FAILED(error);
    return false;
  }
}

}  // namespace velto
