// Arbitrary bytes as what the programs read: an information file (the app group, the
// keychain group and the link scheme it names), the notice service's standard input (the
// push notice and its sender), and the app group's defaults file the host app shares (the
// server origin the notice service reads from it, and the store's own reads and writes).
//
// An information file loads exactly when it is a JSON object within the bound, and what the
// programs take from it keeps their rules. A notice reads exactly when its text is a JSON
// object, and its sender keeps the rules of its record. A defaults file that is not a JSON
// object reads as empty and is moved aside whole on the next change; one that is keeps every
// member through it; the origin read from it is one the server rules accept. Nothing may
// crash, throw or break a rule. The steps that cost most run for a steady share of the
// inputs (fuzz::costlyStep).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "client/account/secret_store.h"
#include "client/assistant/assistant_keychain.h"
#include "client/core/defaults_store.h"
#include "client/core/json_value.h"
#include "client/core/text.h"
#include "client/core/velto_server.h"
#include "client/people/bundle.h"
#include "client/people/communication_notice.h"
#include "client/people/notification_sender.h"
#include "extensions/notice-service/notice_input.h"
#include "extensions/widgets/velto_intent_links.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace velto;
using fuzz::require;

constexpr std::string_view kSuite = "8RZT2PLQ3V.morvetta.velto";

std::optional<JSONValue> objectOf(std::string_view bytes) {
  auto value = JSONValue::tryParse(bytes);
  if (!value || value->object() == nullptr) return std::nullopt;
  return value;
}

void checkInformation(std::string_view bytes, const std::optional<JSONValue>& object) {
  const auto file = fuzz::scratchFolder() / "share" / "velto" / "velto-widgets.json";
  fuzz::writeFile(file, bytes);
  const auto bundle = Bundle::load(file);
  const bool withinBound = static_cast<std::int64_t>(bytes.size()) <= Bundle::maximumFileBytes;
  require(bundle.has_value() == (object.has_value() && withinBound));
  if (!bundle) return;

  if (const auto group = CommunicationNotice::appGroup(*bundle)) {
    require(!group->empty() && !group->starts_with("$("));
    if (AppGroupDefaults::isSuiteName(*group)) {
      (void)notificationServerOrigin(*group, fuzz::scratchFolder() / "defaults");
    }
  }
  const auto keychain = AssistantKeychain::forThisApp(*bundle, SecretStore::none());
  require(keychain != nullptr);
  if (const auto& group = keychain->accessGroup()) {
    require(!group->empty() && text::trimmed(*group) == *group && !group->starts_with("$(") &&
            !group->starts_with('.'));
  }
  Bundle::setMain(*bundle);
  const std::string scheme = VeltoIntentLinks::scheme();
  require(scheme == "velto" || scheme == "velto-debug");
}

void checkNotice(std::string_view bytes, const std::optional<JSONValue>& object) {
  const auto request = notice_service::readNotice(bytes);
  require(request.has_value() == object.has_value());
  if (!request) return;
  require(request->content.userInfo == *object);
  (void)JSONValue::tryParse(notice_service::printedContent(request->content));

  const auto sender = NotificationSender::read(request->content.userInfo);
  if (!sender) return;
  require(!sender->id.empty() && sender->id.size() <= 64 * 4);
  require(!sender->name.empty() && text::trimmed(sender->name) == sender->name);
  if (sender->conversationID) require(!sender->conversationID->empty());
  if (sender->conversationTitle) require(!sender->conversationTitle->empty());
  if (sender->picturePath) {
    require(sender->isPerson && NotificationSender::isNoticePicturePath(*sender->picturePath));
    const auto url = sender->pictureURL("https://velto.example");
    require(url && url->starts_with("https://velto.example/"));
  } else {
    require(!sender->pictureURL("https://velto.example"));
  }
}

void checkDefaults(std::string_view bytes, const std::optional<JSONValue>& object) {
  const auto folder = fuzz::scratchFolder() / "defaults";
  AppGroupDefaults defaults(kSuite, folder);
  auto aside = defaults.file();
  aside += ".unreadable";
  std::error_code ignored;
  std::filesystem::remove(aside, ignored);
  fuzz::writeFile(defaults.file(), bytes);

  if (const auto origin = notificationServerOrigin(kSuite, folder)) {
    const auto server = VeltoServer::make(*origin);
    require(server && server->origin() == *origin);
  }
  const auto members = defaults.all();
  if (!object) {
    require(members.empty() && !defaults.get(NotificationSender::originKey));
  } else {
    require(JSONValue(members) == *object);
  }

  // A change rewrites the file under its lock: one input in 16.
  if (!fuzz::costlyStep(bytes, 16)) return;
  const std::string key = "velto.fuzz";
  require(defaults.set(key, JSONValue(1)));
  require(defaults.get(key) == JSONValue(1));
  if (!object) {
    require(defaults.all().size() == 1);
    std::error_code error;
    require(std::filesystem::file_size(aside, error) == bytes.size());
  } else {
    for (const auto& [name, value] : *object->object()) {
      if (name != key) require(defaults.get(name) == value);
    }
  }
  require(defaults.remove(key));
  require(!defaults.get(key));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::stopOnBrokenRules();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto object = objectOf(bytes);
  // The defaults first: an information file naming the same app group then reads the file
  // this input left, not one of an earlier input.
  checkDefaults(bytes, object);
  checkInformation(bytes, object);
  checkNotice(bytes, object);
  return 0;
}
