// Counts of failure reports that could not be kept, held in a folder as empty marker files
// ("<uuid>_<count>.dropped"), so that the host app and its extensions can add to one count
// without rewriting a shared file, and the next kept report can say how many were lost.
//
// Not the reports themselves (extension_failure_reports.h) and not a general counter.
#ifndef VELTO_CLIENT_TELEMETRY_DROPPED_FAILURES_H_
#define VELTO_CLIENT_TELEMETRY_DROPPED_FAILURES_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace velto {

// Static operations over one counted folder. Never instantiated; none throws.
//
// Thread and process safety: additions write files with unique names, so concurrent
// additions never overwrite each other. Compaction (from 64 counted files on) holds an
// advisory lock on the folder's ".dropped.lock" file while it reads, writes the sum and
// removes the files it read, so two processes compacting at once never count a file twice.
//
// Crash safety: a compaction first writes its sum as a hidden pending file
// (".<uuid>_<sum>.pending", not counted) that names the files it replaces, then removes
// them, then renames the pending file to "<uuid>_<sum>.dropped". A process killed at any
// point leaves either the old files or a pending file, which `finishCompactions` completes
// (the next start, the next compaction and every report do so under the lock): nothing is
// counted twice and nothing is lost.
//
// A file that carries the waiting counts (a kept report, `carry`) is first written whole as
// a hidden draft (".<name>.carrying"); each count file it carries is then claimed by a
// rename to a hidden name tied to it (".<name>.<k>_<count>.claimed", not counted); the draft
// is renamed to its name, and the claims are removed. That rename is the one moment the
// counts move into the file. `settleCarries` (the next start and every report do so under
// the lock) returns the claims of a draft still there to counting and removes those whose
// draft is gone, whether or not the file itself is still there (the host app removes
// delivered reports).
struct DroppedFailures {
  DroppedFailures() = delete;

  // The largest count, per file and in total; larger sums are capped.
  static constexpr std::int64_t most = 1'000'000'000;
  // Counted files read per folder.
  static constexpr std::size_t maximumFiles = 1000;
  // The longest pending file read (private_files::readOwnFile): the names of at most
  // `maximumFiles` counted files, one a line.
  static constexpr std::size_t maximumPendingBytes = 256 * 1024;
  // Counted files from which the next addition compacts.
  static constexpr std::size_t compactFrom = 64;
  // The advisory lock file of compaction, inside the counted folder (hidden: never counted).
  static constexpr std::string_view lockName = ".dropped.lock";
  // The extension of a compaction's sum before it counts (hidden: never counted).
  static constexpr std::string_view pendingExtension = ".pending";
  // The extension of a carrying file's draft before it appears (hidden: never counted).
  static constexpr std::string_view draftExtension = ".carrying";
  // The extension of a count file claimed by a carrying file (hidden: never counted).
  static constexpr std::string_view claimedExtension = ".claimed";

  // What waits to be reported: the capped total and the files holding it.
  struct Waiting {
    std::int64_t count = 0;
    std::vector<std::filesystem::path> files;
  };

  // An advisory lock (flock) on the folder's lock file, held from construction to
  // destruction; shared by every process on the device. Creates the folder (0700) and the
  // lock file when needed. `held()` is false when the lock could not be taken (the caller
  // then goes on without it). Not copyable.
  class FolderLock {
   public:
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    [[nodiscard]] bool held() const noexcept { return fd_ >= 0; }

   private:
    int fd_ = -1;
  };

  // Adds `count` to the folder's count: true when recorded (also for 0, which touches
  // nothing). Creates the folder (mode 0700) as needed and writes one empty file named by a
  // fresh lower-case UUID, "_", the value and ".dropped"; from 64 counted files on, the file
  // carries the whole sum and the files read are removed. Precondition "a count, and a folder
  // on this device" (count >= 0, absolute folder), else false. A file error is logged
  // ("dropped failure count not changed: <errno>") and gives false.
  [[nodiscard]] static bool add(std::int64_t count, const std::filesystem::path& folder);

  // The total waiting in `folder` (capped at 1,000,000,000) and the files holding it: the
  // first 1,000 counted files in listing order; hidden files and files whose count is not 1
  // to 1,000,000,000 are left out. A compaction cut short counts by its pending sum, which
  // comes first among the files, in place of the files it names (and of the name it takes
  // once finished), so the total never reads low before it is finished; a pending file
  // that does not read is left out. A folder that cannot be listed gives (0, none).
  // Precondition "a folder on this device".
  [[nodiscard]] static Waiting waiting(const std::filesystem::path& folder);

  // Removes `files`; a failure is logged and the others are still removed. A pending sum
  // among them goes with the files it names (or, once finished, its counted file).
  static void forget(const std::vector<std::filesystem::path>& files);

  // Finishes the compactions in `folder` that a killed process left pending: removes the
  // counted files each pending sum names (those still there), then lets the sum count.
  // Returns how many were finished. A pending file that cannot be read, or that names
  // anything but counted files, is left as it is. First removes the temporary files of this
  // writer's atomic writes killed before their rename, once a minute old. Takes the folder
  // lock.
  static std::size_t finishCompactions(const std::filesystem::path& folder);
  // The same, for a caller that holds the folder's lock already (`held`).
  static std::size_t finishCompactions(const std::filesystem::path& folder,
                                       const FolderLock& held);

  // Writes `content` as the file `name` in `folder` (atomically, mode 0600) and forgets the
  // counted files `carried` (as `waiting` read them; a pending sum among them is finished
  // first and its counted file carried) at the moment it appears: a process killed at any
  // step leaves either the file and no count, or the counts and no file, once settled (see
  // above). Returns 0, or the errno of the failure, after which the file is not
  // there and the counts still wait (EINVAL when `name` is not a plain visible file name).
  // Callers hold the folder lock where they can, so that no settling runs meanwhile.
  [[nodiscard]] static int carry(const std::filesystem::path& folder, std::string_view name,
                                 std::string_view content,
                                 const std::vector<std::filesystem::path>& carried);

  // Settles the carrying files that a killed process left in `folder`: the claims of a draft
  // still there count again (under fresh names) and the draft is removed; claims whose draft
  // is gone are removed. Returns how many claims were settled. Hidden names of any other
  // form are left as they are. Takes the folder lock.
  static std::size_t settleCarries(const std::filesystem::path& folder);
  // The same, for a caller that holds the folder's lock already (`held`).
  static std::size_t settleCarries(const std::filesystem::path& folder, const FolderLock& held);

  // The counted value of a file name ("<anything>_<count>.dropped"): 1 to 1,000,000,000, or
  // none.
  [[nodiscard]] static std::optional<std::int64_t> countOf(std::string_view fileName);
};

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_DROPPED_FAILURES_H_
