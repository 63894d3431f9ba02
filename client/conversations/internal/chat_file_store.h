// The disk side of chat files: a writer that puts one new file into a private folder
// without ever exposing it half-written. Internal
// to client/conversations (stored originals and verified downloads).
//
// Not for choosing where files go: the callers name the folders.
#ifndef VELTO_CLIENT_CONVERSATIONS_INTERNAL_CHAT_FILE_STORE_H_
#define VELTO_CLIENT_CONVERSATIONS_INTERNAL_CHAT_FILE_STORE_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace velto::conversations_internal {

// One new file being written into `folder`: a temporary file of mode 0600 made there
// exclusively (mkstemp), filled with append(), then given its final name by commit(), which
// refuses to replace a file of that name. A writer that is not committed removes its
// temporary file when it goes.
//
// Failures: the errno of the failing call, as std::system_error.
class PrivateFileWriter {
 public:
  explicit PrivateFileWriter(const std::filesystem::path& folder);
  ~PrivateFileWriter();
  PrivateFileWriter(const PrivateFileWriter&) = delete;
  PrivateFileWriter& operator=(const PrivateFileWriter&) = delete;

  // Writes `bytes` at the end of the file.
  void append(std::string_view bytes);
  // How many bytes were appended.
  [[nodiscard]] std::uint64_t size() const noexcept { return size_; }
  // Flushes the file to disk and names it `name` in the folder; EEXIST when that name is
  // taken. The temporary name is gone afterwards.
  void commit(std::string_view name);

  // Whether `name` is the name of a writer's temporary file.
  [[nodiscard]] static bool isTemporaryName(std::string_view name);

 private:
  std::filesystem::path folder_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  bool committed_ = false;
};

// Makes `folder` (mode 0700) with every missing folder above it (also 0700); throws
// std::system_error with the errno of the first failure.
void makePrivateFolders(const std::filesystem::path& folder);

// Makes the one new folder `folder` (mode 0700); EEXIST when it is there already. The folder
// above must exist.
void makeNewPrivateFolder(const std::filesystem::path& folder);

}  // namespace velto::conversations_internal

#endif  // VELTO_CLIENT_CONVERSATIONS_INTERNAL_CHAT_FILE_STORE_H_
