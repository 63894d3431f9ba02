// ChatAPI's file operations: announcing and uploading a stored original, and fetching a
// file's bytes, verified against its manifest, into memory or into a private folder.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "client/conversations/chat_api.h"
#include "client/conversations/chat_stored_file.h"
#include "client/conversations/internal/chat_file_store.h"
#include "client/core/core_client.h"
#include "client/core/sha256.h"
#include "client/core/answer_reading.h"
#include "client/core/app_group_container.h"
#include "client/core/id_checks.h"
#include "client/core/random_uuid.h"
#include "client/core/task.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/url_parts.h"
#include "client/core/velto_error.h"
#include "contract/cancellation_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kPrepareTool = "velto_file_prepare";
constexpr std::string_view kStatusTool = "velto_file_status";
constexpr std::string_view kManifest = "file manifest";
constexpr std::string_view kRoutePrefix = "/api/conversations/";
constexpr std::string_view kRouteSuffix = "/bytes";
constexpr std::string_view kNoAccount = "Sign in to the original account before uploading.";
constexpr std::string_view kOtherCustody = "This saved file belongs to another account or server.";
constexpr std::string_view kDigestMismatch =
    "The original did not match its retained digest. Retry the download.";
// Counted in bytes of UTF-8, not in characters.
constexpr std::size_t kLongestFileName = 255;

using conversations_internal::PrivateFileWriter;

// VELTO_PRE alone reports and goes on; the throw stops the operation before a tool is called with
// an id that breaks the rule.
void requireConversation(std::string_view conversationID) {
  if (!VELTO_PRE(ChatAPI::isConversationID(conversationID), "one selected conversation")) {
    throw UnexpectedFailure();
  }
}

// What fileBytes and downloadFile need of a manifest.
struct Manifest {
  std::string attachmentID;
  std::string sha256;
  std::int64_t sizeBytes = 0;
};

Manifest readManifest(const JSONValue& file) {
  const auto id = file["attachment_id"].string();
  const auto sha256 = file["sha256"].string();
  const auto size = file["size_bytes"].intValue();
  // An empty file (size 0) is allowed. A size over the limit is refused here, before any bytes are
  // fetched.
  if (!id || !isUUIDString(*id) || !sha256 || !size || *size < 0 ||
      *size > ChatStoredFile::maximumBytes) {
    throw VeltoError::unreadable(kManifest);
  }
  return Manifest{std::string(*id), std::string(*sha256), *size};
}

[[noreturn]] void throwDigestMismatch() {
  throw VeltoError(VeltoError::Code::unreadable, std::string(kDigestMismatch));
}

[[noreturn]] void throwNotKept() {
  throw VeltoError(VeltoError::Code::unavailable, std::string(ChatStoredFile::notKept));
}

// The route velto_file_status names for a manifest, after checking the answer.
std::string downloadPath(const ChatAPI& api, std::string_view conversationID,
                         const JSONValue& file, const Manifest& manifest) {
  JSONValue::Object input{{"conversationId", conversationID}, {"fileId", manifest.attachmentID}};
  if (api.expectedAccount) input.insertOrAssign("expectedAccount", *api.expectedAccount);
  const JSONValue answer =
      api.tools.call<JSONValue>(Tool(std::string(kStatusTool)), JSONValue(std::move(input)), kTimeout);
  const JSONValueRef echoed = answer["file"];
  const auto path = answer["downloadPath"].string();
  // The echoed file must equal the caller's manifest in full, not just by id, so the route is tied
  // to the very digest and size the bytes are checked against later. The test of `echoed` comes
  // first because the comparison dereferences it.
  if (!echoed || *echoed.get() != file || !path || !ChatAPI::isFileRoute(*path)) {
    throw VeltoError::unreadable(kStatusTool);
  }
  return std::string(*path);
}

// Looks at the decoded text, so "%2e%2e" and "a%2Fb" are refused just as ".." and a stray slash
// are. A segment that cannot be decoded is refused too.
bool isPlainSegment(std::string_view segment) {
  if (segment.empty()) return false;
  const auto decoded = percentDecoded(segment);
  return decoded && *decoded != "." && *decoded != ".." &&
         std::none_of(decoded->begin(), decoded->end(), [](char c) {
           // Plain char may be signed; without the cast, bytes from 0x80 up would be negative,
           // count as below 0x20 and shut out non-ASCII names.
           const auto byte = static_cast<unsigned char>(c);
           return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
         });
}

}  // namespace

// Tests a route the server named before the Core client uses it. For
// "/api/conversations/c1/files/f1/bytes" the middle is "c1/files/f1", and each of its three
// segments must be plain.
bool ChatAPI::isFileRoute(std::string_view path) {
  // The length test also guards the subtraction below: "/api/conversations/bytes" has both the
  // prefix (19) and the suffix (6) because they share a slash, but at 24 characters the middle's
  // length would wrap below zero.
  if (!path.starts_with(kRoutePrefix) || !path.ends_with(kRouteSuffix) ||
      path.size() <= kRoutePrefix.size() + kRouteSuffix.size()) {
    return false;
  }
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || c == '?' || c == '#' || c == '\\') return false;
  }
  std::string_view middle =
      path.substr(kRoutePrefix.size(), path.size() - kRoutePrefix.size() - kRouteSuffix.size());
  while (true) {
    const auto slash = middle.find('/');
    // At the last segment `slash` is npos and substr takes all that remains. A doubled or trailing
    // slash leaves an empty segment, which is refused.
    if (!isPlainSegment(middle.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    middle.remove_prefix(slash + 1);
  }
}

// Makes one path component of a name: "../a.txt" becomes ".._a.txt". Replacing scalars, not
// dropping them, keeps the rest of the name recognisable.
std::string ChatAPI::safeDownloadName(std::string_view name, std::string_view attachmentID) {
  std::string safe;
  safe.reserve(name.size());
  const text::Scalars scalars(name);
  for (auto it = scalars.begin(); it != scalars.end(); ++it) {
    const char32_t scalar = *it;
    if (scalar == U'/' || scalar == U'\\' || text::isControl(scalar) || text::isFormat(scalar) ||
        scalar == 0xFFFD) {
      safe += '_';
    } else {
      // The scalar's own bytes are copied from `name`, so what is kept stays byte for byte as
      // given.
      const auto decoded = text::decodeScalar(name, it.offset());
      safe.append(name.substr(it.offset(), decoded.length));
    }
  }
  // Tested after the replacement, on the name that would really be used. A name that is too long
  // gives way to the attachment id as a whole; it is not cut.
  if (safe.empty() || safe == "." || safe == ".." || safe.size() > kLongestFileName) {
    return std::string(attachmentID);
  }
  return safe;
}

// Announces the file first and sends its bytes only if Core does not have them ready. The manifest
// returned is the one from the announcement, whether or not an upload followed.
JSONValue ChatAPI::uploadFile(std::string_view conversationID,
                              const ChatStoredFile& selection) const {
  requireConversation(conversationID);
  if (!expectedAccount) {
    throw VeltoError(VeltoError::Code::unauthorized, std::string(kNoAccount));
  }
  // Custody is derived from the server's origin and the account, so a file saved under either a
  // different account or a different server stops here, before anything is sent.
  if (ChatStoredFile::custodyOf(core->server.origin(), *expectedAccount) != selection.custody) {
    throw VeltoError(VeltoError::Code::unauthorized, std::string(kOtherCustody));
  }
  const JSONValue input(JSONValue::Object{
      {"expectedAccount", *expectedAccount},
      {"conversationId", conversationID},
      {"clientFileKey", "chat:file:" + selection.id},
      {"draftGeneration", selection.generation},
      {"name", selection.name},
      {"mediaType", selection.mediaType},
      {"sizeBytes", selection.sizeBytes},
      {"sha256", selection.sha256},
  });
  JSONValue answer = tools.call<JSONValue>(Tool(std::string(kPrepareTool)), input, kTimeout);
  const JSONValueRef file = answer["file"];
  const auto digest = file["sha256"].string();
  const auto uploadPath = answer["uploadPath"].string();
  // Checked even when the file is ready: the digest must be the selection's own, so a manifest for
  // other content is never returned.
  if (!file || !digest || *digest != selection.sha256 || !uploadPath ||
      !isFileRoute(*uploadPath)) {
    throw VeltoError::unreadable(kPrepareTool);
  }
  // Returns before the local original is looked up, so a ready file needs no local copy.
  if (reading::flag(answer["ready"])) return *file.get();

  std::filesystem::path original;
  try {
    // Looked up only now; a VeltoError from here is turned into the one message that the original
    // is missing.
    original = selection.localURL();
  } catch (const VeltoError&) {
    throw VeltoError::invalidInput(std::string(ChatStoredFile::originalMissing));
  }
  core->uploadFile(*uploadPath, original, ChatStoredFile::maximumBytes);
  return *file.get();
}

std::string ChatAPI::fileBytes(std::string_view conversationID, const JSONValue& file) const {
  requireConversation(conversationID);
  const Manifest manifest = readManifest(file);
  const std::string path = downloadPath(*this, conversationID, file, manifest);
  std::string bytes = core->fileBytes(path);
  // The size is compared first, so bytes of the wrong length are refused without hashing them.
  if (static_cast<std::int64_t>(bytes.size()) != manifest.sizeBytes ||
      Sha256::hexOf(bytes) != manifest.sha256) {
    throwDigestMismatch();
  }
  return bytes;
}

// Streams the file into a new folder of its own, checks it there and only then gives it its final
// name. On success the folder stays and the caller gets the file's path; on any failure after the
// folder is made, the folder is removed.
std::string ChatAPI::downloadFile(std::string_view conversationID,
                                  const JSONValue& file) const {
  requireConversation(conversationID);
  const auto id = file["attachment_id"].string();
  const auto name = file["name"].string();
  if (!id || !isUUIDString(*id) || !name) throw VeltoError::unreadable(kManifest);
  const Manifest manifest = readManifest(file);
  const std::string path = downloadPath(*this, conversationID, file, manifest);
  // The last point to stop before the disk is touched.
  checkCancellation();

  const auto caches = AppGroupContainer::caches();
  if (!caches) throwNotKept();
  const std::filesystem::path parent = *caches / "Velto" / "ChatFiles";
  // A random folder for each call lets two downloads with the same file name stand side by side.
  const std::filesystem::path folder = parent / ("velto-file-" + randomUUID());
  try {
    conversations_internal::makePrivateFolders(parent);
    conversations_internal::makeNewPrivateFolder(folder);
  } catch (const std::system_error&) {
    throwNotKept();
  }

  const std::string safeName = safeDownloadName(*name, manifest.attachmentID);
  try {
    // The inner block turns file system errors into the "not kept" error; the outer one cleans up
    // after every failure, that one included. The writer lives in the inner block, so it is
    // destroyed before its folder is removed.
    try {
      PrivateFileWriter writer(folder);
      Sha256 digest;
      core->streamedDownload(path, {}, CoreClient::fileTransferBound,
                            [&](std::string_view piece) {
                              // Past the announced size the bytes cannot match: stop early.
                              if (static_cast<std::int64_t>(writer.size() + piece.size()) >
                                  manifest.sizeBytes) {
                                throwDigestMismatch();
                              }
                              digest.update(piece);
                              writer.append(piece);
                            });
      // Catches what the callback cannot: a transfer that ended short, or bytes of the right
      // length with other content.
      if (static_cast<std::int64_t>(writer.size()) != manifest.sizeBytes ||
          digest.hexDigest() != manifest.sha256) {
        throwDigestMismatch();
      }
      checkCancellation();
      writer.commit(safeName);
      // A cancellation during the commit still counts: the throw leads to the cleanup, so no
      // finished file is left that the caller never hears of.
      checkCancellation();
    } catch (const std::system_error&) {
      throwNotKept();
    }
  } catch (...) {
    // The error_code form keeps remove_all from throwing a file system error inside the handler. A
    // folder that cannot be removed takes precedence over the first error and over a cancellation.
    std::error_code removal;
    std::filesystem::remove_all(folder, removal);
    if (removal) throwNotKept();
    // A transfer stopped by the cancellation ends as a lost answer; it is the cancellation.
    if (isCancelled()) throw CancellationError();
    throw;
  }
  return (folder / safeName).string();
}

}  // namespace velto
