// SecretStore: where the client keeps a small secret item on this device (a signed-in
// session: a host's, through client/account/session_keychain.h, or the voice
// assistant's): four operations on one item named by a service, an account and an optional
// access group, and the statuses they end with. On Linux the desktop's Secret
// Service (libsecret) keeps the items where the session bus offers one, else a folder of
// private files does.
//
// Not a reader of what an item holds: the owner of an item decodes its bytes. Nothing here
// logs an item's bytes.
#ifndef VELTO_CLIENT_ACCOUNT_SECRET_STORE_H_
#define VELTO_CLIENT_ACCOUNT_SECRET_STORE_H_

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velto {

// The name of one item: the service and account it is kept under and the access group it
// lives in (none: the program's default place).
struct SecretItemName {
  std::string service{};
  std::string account{};
  std::optional<std::string> group{};

  friend bool operator==(const SecretItemName&, const SecretItemName&) = default;
};

// How an operation on an item ended.
enum class SecretStatus {
  success,   // done
  notFound,  // there is no such item
  noStore,   // this device offers no store at all (no Secret Service and no data folder)
  failed,    // the store failed or refused
};

// What copying an item gave: the status and, on success, the item's bytes.
struct SecretRead {
  SecretStatus status = SecretStatus::failed;
  std::string data{};
};

// A store of secret items. Implementations are safe to call from many threads at once and
// never throw; each operation is one call to the store, which may block.
class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The bytes of `item`.
  [[nodiscard]] virtual SecretRead copy(const SecretItemName& item) = 0;
  // Replaces the bytes of an existing `item`; notFound when there is none.
  [[nodiscard]] virtual SecretStatus update(const SecretItemName& item, std::string_view data) = 0;
  // Adds `item` with `data` (replacing one of the same name).
  [[nodiscard]] virtual SecretStatus add(const SecretItemName& item, std::string_view data) = 0;
  // Removes `item`; notFound when there is none.
  [[nodiscard]] virtual SecretStatus remove(const SecretItemName& item) = 0;

  // The store of this device, chosen on first use: the Secret Service when the session bus
  // (DBUS_SESSION_BUS_ADDRESS, or $XDG_RUNTIME_DIR/bus) has one running or activatable, else
  // the file store under the user's data folder, else a store that answers noStore.
  [[nodiscard]] static std::shared_ptr<SecretStore> system();

  // The file store in `folder` (see FileSecretStore).
  [[nodiscard]] static std::shared_ptr<SecretStore> files(std::filesystem::path folder);
  // The desktop's Secret Service over the process's session bus, or null when the bus has
  // none.
  [[nodiscard]] static std::shared_ptr<SecretStore> secretService();
  // A store that answers noStore to everything.
  [[nodiscard]] static std::shared_ptr<SecretStore> none();
};

// The file store: one file per item, mode 0600, in `folder` (made with mode 0700 on the
// first write), written through a temporary file and a rename. The file's name is the
// service, account and group, each percent-encoded, joined by "+", then ".secret". An item
// is read through private_files::readOwnFile: a symbolic link, a FIFO, a device or a folder
// in its place, or a file of more than maximumBytes, reads as failed at once.
class FileSecretStore final : public SecretStore {
 public:
  // The largest item read.
  static constexpr std::size_t maximumBytes = 1 << 20;
  // The folder under the user's data folder that the system store uses.
  static constexpr std::string_view folderName = "velto-keychain";

  explicit FileSecretStore(std::filesystem::path folder);

  [[nodiscard]] SecretRead copy(const SecretItemName& item) override;
  [[nodiscard]] SecretStatus update(const SecretItemName& item, std::string_view data) override;
  [[nodiscard]] SecretStatus add(const SecretItemName& item, std::string_view data) override;
  [[nodiscard]] SecretStatus remove(const SecretItemName& item) override;

  // The file that holds `item`.
  [[nodiscard]] std::filesystem::path file(const SecretItemName& item) const;

 private:
  SecretStatus write(const SecretItemName& item, std::string_view data) const;

  std::filesystem::path folder_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_SECRET_STORE_H_
