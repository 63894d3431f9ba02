// Small file helpers of the failure-report folders: private folders and atomic writes that
// answer with the POSIX error number instead of throwing.
//
// Not a general file layer; the journey queue file keeps its own writer.
#ifndef VELTO_CLIENT_TELEMETRY_FAILURE_FILES_H_
#define VELTO_CLIENT_TELEMETRY_FAILURE_FILES_H_

#include <filesystem>
#include <string_view>

namespace velto::failure_files {

// Creates `folder` and its missing parents with mode 0700 (an existing folder is fine).
// Returns 0, or the errno of the first failure.
[[nodiscard]] int makeFolders(const std::filesystem::path& folder);

// Writes `content` to `file` so that readers see the old file or the whole new one: a
// temporary file beside it (mode 0600), written, synced and renamed over it. Returns 0, or
// the errno of the failure (the temporary file is removed).
[[nodiscard]] int writeAtomically(const std::filesystem::path& file, std::string_view content);

}  // namespace velto::failure_files

#endif  // VELTO_CLIENT_TELEMETRY_FAILURE_FILES_H_
