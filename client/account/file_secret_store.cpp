// The file store of secret items and the store that has none.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "client/account/secret_store.h"
#include "client/core/private_files.h"
#include "client/core/url_encoding.h"

namespace velto {
namespace {

// An item's finished name holds two "+" from file(), while this prefix has none, which keeps
// temporaries apart from items in the same folder.
constexpr std::string_view kTemporaryPrefix = ".secret-";

// Answers noStore rather than notFound, so a caller can tell having nowhere to keep secrets from
// an item that is absent.
class NoSecretStore final : public SecretStore {
 public:
  SecretRead copy(const SecretItemName&) override { return {SecretStatus::noStore, {}}; }
  SecretStatus update(const SecretItemName&, std::string_view) override {
    return SecretStatus::noStore;
  }
  SecretStatus add(const SecretItemName&, std::string_view) override { return SecretStatus::noStore; }
  SecretStatus remove(const SecretItemName&) override { return SecretStatus::noStore; }
};

}  // namespace

FileSecretStore::FileSecretStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path FileSecretStore::file(const SecretItemName& item) const {
  // "+" is always encoded inside a piece, so distinct names never meet, and no name is "."
  // or "..".
  std::string name = percentEncodeQueryComponent(item.service);
  // Both separators are written even without a group: service "velto" and account "a+b" give
  // "velto+a%2Bb+.secret".
  name += '+';
  name += percentEncodeQueryComponent(item.account);
  name += '+';
  if (item.group) name += percentEncodeQueryComponent(*item.group);
  name += ".secret";
  return folder_ / name;
}

SecretRead FileSecretStore::copy(const SecretItemName& item) {
  auto read = private_files::readOwnFile(file(item), maximumBytes);
  // ENOTDIR means that part of the folder's path is not a folder, so no item can be there either.
  if (read.error == ENOENT || read.error == ENOTDIR) return {SecretStatus::notFound, {}};
  // A link, a FIFO, a device, a folder or a file past the bound: there, but not ours to read.
  if (read.error != 0) return {SecretStatus::failed, {}};
  return {SecretStatus::success, std::move(read.bytes)};
}

// Replaces the whole item by writing a temporary and renaming it, so a reader finds the old bytes
// or the new ones, not a mixture. The temporary sits in the same folder because rename cannot
// cross file systems.
SecretStatus FileSecretStore::write(const SecretItemName& item, std::string_view data) const {
  if (private_files::makeFolders(folder_) != 0) return SecretStatus::failed;
  std::string temporary = (folder_ / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
  // Overwrites the six X's in place, so the path must be a writable string that later calls reuse.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return SecretStatus::failed;
  // The bytes are flushed before the rename; otherwise a crash could leave the item's name on
  // incomplete content.
  const bool written = ::fchmod(fd, 0600) == 0 && private_files::writeAll(fd, data) == 0 && ::fsync(fd) == 0;
  // Runs even when writing failed, so the descriptor is not leaked; its result counts because
  // close can report a late write error.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), file(item).c_str()) != 0) {
    ::unlink(temporary.c_str());
    return SecretStatus::failed;
  }
  return SecretStatus::success;
}

SecretStatus FileSecretStore::update(const SecretItemName& item, std::string_view data) {
  struct stat status {};
  // lstat looks at the entry itself, so a symbolic link fails the regular file test below instead
  // of being followed.
  if (::lstat(file(item).c_str(), &status) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? SecretStatus::notFound : SecretStatus::failed;
  }
  if (!S_ISREG(status.st_mode)) return SecretStatus::failed;
  return write(item, data);
}

SecretStatus FileSecretStore::add(const SecretItemName& item, std::string_view data) {
  // Does not look for the item first, unlike update; the rename in write replaces a file already
  // there.
  return write(item, data);
}

SecretStatus FileSecretStore::remove(const SecretItemName& item) {
  if (::unlink(file(item).c_str()) == 0) return SecretStatus::success;
  return errno == ENOENT || errno == ENOTDIR ? SecretStatus::notFound : SecretStatus::failed;
}

std::shared_ptr<SecretStore> SecretStore::files(std::filesystem::path folder) {
  return std::make_shared<FileSecretStore>(std::move(folder));
}

std::shared_ptr<SecretStore> SecretStore::none() { return std::make_shared<NoSecretStore>(); }

}  // namespace velto
