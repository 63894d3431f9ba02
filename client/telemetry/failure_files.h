// Small file helpers of the failure-report folders: private folders and atomic writes that
// answer with the POSIX error number instead of throwing.
//
// Not a general file layer; the journey queue file keeps its own writer.
#ifndef VELTO_CLIENT_TELEMETRY_FAILURE_FILES_H_
#define VELTO_CLIENT_TELEMETRY_FAILURE_FILES_H_

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "client/core/date.h"

namespace velto::failure_files {

// Creates `folder` and its missing parents with mode 0700 (an existing folder is fine).
// Returns 0, or the errno of the first failure.
[[nodiscard]] int makeFolders(const std::filesystem::path& folder);

// Whether `name` is a temporary file of `writeAtomically`: ".<target>.<uuid>.tmp".
[[nodiscard]] bool isTemporary(std::string_view name);

// Removes the temporary files of writers killed before their rename from `folder`, once
// they are a minute old at `now` (private_files::smallFileStaleAfter). Returns how many were removed.
std::size_t removeStaleTemporaries(const std::filesystem::path& folder, Date now);

// Writes `content` to `file` so that readers see the old file or the whole new one: a
// temporary file beside it (".<name>.<uuid>.tmp", mode 0600), written, synced and renamed
// over it. Returns 0, or
// the errno of the failure (the temporary file is removed).
[[nodiscard]] int writeAtomically(const std::filesystem::path& file, std::string_view content);

}  // namespace velto::failure_files

#endif  // VELTO_CLIENT_TELEMETRY_FAILURE_FILES_H_
