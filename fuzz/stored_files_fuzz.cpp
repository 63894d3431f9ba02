// Arbitrary bytes as the client's own files read back from disk: a picture disk cache entry
// (and, line by line, the names of files in a cache folder), the keychain's file fallback
// holding the voice assistant's session, and the stored form of an authority mirror.
//
// A cache entry reads only for its own URL and keeps what it holds: its status, version,
// body and user info write and read back unchanged; trimming keeps the folder within its
// capacity and dropping every entry leaves the files that are not entries alone. The
// keychain's item reads as a whole session or as unreadable, never half of one, and a session
// read saves and reads back equal. A restored mirror keeps its record's rules and writes the
// same stored form again. Nothing may crash, throw or break a rule. The steps that cost most
// run for a steady share of the inputs (fuzz::costlyStep).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "client/access/authority_document.h"
#include "client/account/secret_store.h"
#include "client/assistant/assistant_keychain.h"
#include "client/core/date.h"
#include "client/core/id_checks.h"
#include "client/core/json_value.h"
#include "client/core/sha256.h"
#include "client/people/picture_disk_cache.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace velto;
using fuzz::require;

constexpr std::string_view kPictureURL =
    "https://velto.example/api/people/pictures/8c1f2a3e?size=128";
constexpr std::string_view kAccount = "6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b";
constexpr std::string_view kOrigin = "https://velto.example";

// 2025-03-04T05:06:07Z.
const Date kNow = Date(std::chrono::seconds(1741064767));

void checkPictureEntry(std::string_view bytes) {
  // The cache reads every entry into a buffer of the largest entry: one input in 16.
  if (!fuzz::costlyStep(bytes, 16)) return;
  const auto folder = fuzz::scratchFolder() / "pictures";
  const PictureDiskCache cache(folder);
  fuzz::writeFile(folder / (Sha256::hexOf(kPictureURL) + ".picture"), bytes);
  require(!cache.cachedResponse("https://velto.example/api/people/pictures/other").has_value());
  const auto entry = cache.cachedResponse(kPictureURL);
  if (!entry) return;
  require(bytes.ends_with(entry->body));
  require(entry->userInfo.object() != nullptr);
  (void)entry->isFresh(kNow);
  (void)entry->header("Content-Type");
  (void)entry->header("ETag");

  PictureDiskCache writer(folder);
  writer.store(kPictureURL, *entry);
  const auto back = cache.cachedResponse(kPictureURL);
  require(back.has_value());
  require(back->status == entry->status && back->version == entry->version &&
          back->body == entry->body && back->userInfo == entry->userInfo);
}

void checkPictureNames(std::string_view bytes) {
  // The folder is rebuilt from the input: one input in 32.
  if (!fuzz::costlyStep(bytes, 32)) return;
  const auto folder = fuzz::scratchFolder() / "picture-names";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  fuzz::emptyFolder(folder);
  const auto names = fuzz::fileNames(bytes);
  for (const auto& name : names) fuzz::writeFile(folder / name, bytes.substr(0, 64));

  constexpr std::int64_t capacity = 256;
  PictureDiskCache cache(folder, capacity);
  PictureDiskEntry entry;
  entry.body = "\xFF\xD8\xFF";
  cache.store(kPictureURL, entry);
  std::int64_t kept = 0;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (file.path().extension() == ".picture") kept += static_cast<std::int64_t>(file.file_size());
  }
  require(kept <= capacity);

  cache.removeAll();
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    require(file.path().extension() != ".picture");
  }
  for (const auto& name : names) {
    if (std::filesystem::path(name).extension() != ".picture") {
      require(std::filesystem::exists(folder / name));
    }
  }
}

void checkKeychain(std::string_view bytes) {
  const auto folder = fuzz::scratchFolder() / "keychain";
  const auto store = std::make_shared<FileSecretStore>(folder);
  const std::string group = "8RZT2PLQ3V.morvetta.velto.assistant";
  const SecretItemName item{std::string(AssistantKeychain::service),
                            std::string(AssistantKeychain::account), group};
  fuzz::writeFile(store->file(item), bytes);

  const AssistantKeychain keychain(group, store);
  const auto kept = keychain.read();
  require(kept.session.has_value() == (kept.kind == AssistantKeychain::Kept::Kind::session));
  require(kept.kind != AssistantKeychain::Kept::Kind::missing);
  if (bytes.size() > AssistantKeychain::maximumBytes) {
    require(kept.kind == AssistantKeychain::Kept::Kind::unreadable);
  }
  if (!kept.session) return;
  require(kept.session->isWhole());
  require(keychain.save(*kept.session));
  require(keychain.read() == kept);
}

void checkAuthority(std::string_view bytes) {
  require(!AuthorityDocument::restore(bytes, "", kOrigin));
  const auto document = AuthorityDocument::restore(bytes, kAccount, kOrigin);
  if (!document) return;
  require(isUUIDString(document->person));
  require(AuthorityDocument::isCursor(document->cursor));
  require(AuthorityDocument::isPolicyHash(document->policyHash));
  require(!document->schemas.empty() && !document->policies.empty() && !document->entities.empty());
  const auto load = JSONValue::tryParse(document->engineLoad());
  require(load && load->object() != nullptr);
  const std::string stored = document->stored(kAccount, kOrigin);
  const auto back = AuthorityDocument::restore(stored, kAccount, kOrigin);
  require(back && *back == *document && back->sameAuthority(&*document));
  require(back->stored(kAccount, kOrigin) == stored);
  require(!AuthorityDocument::restore(stored, kAccount, "https://other.example"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::stopOnBrokenRules();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkPictureEntry(bytes);
  checkPictureNames(bytes);
  checkKeychain(bytes);
  checkAuthority(bytes);
  return 0;
}
