/*
 * Rebuilds a message notice around its sender, and keeps the server origin that the picture is
 * fetched from. The update reads the sender, fetches the picture, checks for cancellation, builds
 * the intent, donates it and only then asks the platform for the new content. A missing picture
 * does not stop this path; the other failures fall back to the content passed in. The origin
 * travels separately: one process writes it to the app group's defaults, and another reads it back
 * and passes it to the update.
 */
#include "client/people/communication_notice.h"

#include <spdlog/logger.h>

#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/bounded_fetch.h"
#include "client/core/curl_transport.h"
#include "client/core/defaults_store.h"
#include "client/core/internal/logger.h"
#include "client/core/task.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "contract/cancellation_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kLongestBudget = 30;

// The casts matter where char is signed: the byte 0xFF would read as -1 there and never equal
// 0xFF. The size test comes first, so a shorter body is never indexed past its end.
bool startsLikeJPEG(std::string_view data) {
  return data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xFF &&
         static_cast<unsigned char>(data[1]) == 0xD8 && static_cast<unsigned char>(data[2]) == 0xFF;
}

// Names are compared exactly, so the caller passes the name in the case the head stores. The first
// match wins, and the view returned points into the head, which has to outlive it.
std::optional<std::string_view> headerOf(const HTTPResponseHead& head, std::string_view name) {
  for (const auto& [key, value] : head.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// Testing the start alone lets parameters through, as in "image/jpeg; charset=binary".
bool isJPEGType(std::optional<std::string_view> contentType) {
  return contentType && text::startsWithASCIINoCase(*contentType, "image/jpeg");
}

// The suite of `suiteName` in `folder`, or none when it cannot be opened.
std::unique_ptr<AppGroupDefaults> openSuite(std::string_view suiteName,
                                            const std::optional<std::filesystem::path>& folder) {
  VELTO_PRE(!suiteName.empty(), "an app group");
  // An empty name is only reported above and execution goes on, so this test still has to turn
  // away names that cannot be a suite.
  if (!AppGroupDefaults::isSuiteName(suiteName)) return nullptr;
  try {
    return std::make_unique<AppGroupDefaults>(suiteName,
                                              folder ? *folder : AppGroupDefaults::defaultFolder());
  } catch (const UnexpectedFailure&) {
    return nullptr;
  }
}

// The same id serves as handle and custom identifier. Without a picture the person still carries
// the name.
IntentPerson senderPerson(const NotificationSender& sender, std::optional<std::string> picture) {
  IntentPerson person;
  person.handle = PersonHandle{sender.id, PersonHandle::Type::unknown};
  person.displayName = sender.name;
  person.image = std::move(picture);
  person.customIdentifier = sender.id;
  return person;
}

IntentPerson receivingPerson() {
  IntentPerson me;
  me.handle = PersonHandle{"me", PersonHandle::Type::unknown};
  me.isMe = true;
  return me;
}

}  // namespace

std::optional<std::string> CommunicationNotice::appGroup(const Bundle& bundle) {
  std::optional<std::string> name =
      reading::stringOfLength(bundle.infoValue(appGroupKey), 1, maximumAppGroupLength);
  if (name && name->starts_with("$(")) name.reset();
  return name;
}

std::optional<std::string> CommunicationNotice::picture(const NotificationSender& sender,
                                                        const std::optional<std::string>& origin,
                                                        double budget) {
  if (!origin) return std::nullopt;
  const auto url = sender.pictureURL(*origin);
  if (!url) return std::nullopt;
  // Finiteness has to be tested as well: NaN compares false with 0 and would pass the second test,
  // then reach the duration conversion below.
  if (!std::isfinite(budget) || budget <= 0) return std::nullopt;
  try {
    // A session of its own for this one request: nothing is kept once it is gone.
    CurlTransport session(HTTPTransportOptions{.connectTimeout = budget});
    HTTPRequest request;
    request.url = *url;
    request.method = "GET";
    request.timeout = budget;
    request.setHeader("Accept", "image/jpeg");
    VeltoHTTP::stamp(request);
    // The deadline is fixed once, before the request starts, so all phases draw on one budget: of
    // 5 seconds, a connection that takes 4 leaves 1 for the rest. The cast is needed because the
    // clock counts whole ticks while the budget may be a fraction such as 2.5.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(budget));
    const auto answer =
        boundedData(request, session, maximumPictureBytes, RedirectPolicy::refuseAll(), deadline);
    if (!answer || answer->response.status != 200) return std::nullopt;
    // The declared type and the leading bytes must both agree, since a header alone does not prove
    // what the body holds.
    if (!isJPEGType(headerOf(answer->response, "content-type"))) return std::nullopt;
    if (!startsLikeJPEG(answer->data)) return std::nullopt;
    return answer->data;
  } catch (const CancellationError&) {
    return std::nullopt;
  } catch (const VeltoError&) {
    return std::nullopt;
  } catch (...) {
    VELTO_FAILED(std::current_exception());
    return std::nullopt;
  }
}

NotificationContent CommunicationNotice::update(const NotificationContent& content,
                                                const std::optional<std::string>& origin,
                                                double budget, NoticePlatform& platform) {
  VELTO_PRE(budget > 0 && budget <= kLongestBudget, "a budget of up to 30 seconds");
  const auto sender = NotificationSender::read(content.userInfo);
  if (!sender) return content;
  auto image = picture(*sender, origin, budget);
  // picture() turns a cancellation into a missing picture, so without this check a cancelled task
  // would go on to donate.
  if (isCancelled()) return content;

  SendMessageIntent intent;
  intent.sender = senderPerson(*sender, std::move(image));
  intent.recipients.push_back(receivingPerson());
  // A group notice thus has two recipients, me and the sender, and a direct one has only me. The
  // sender must be filled in before this copy, which carries the picture too.
  if (sender->group) intent.recipients.push_back(intent.sender);
  intent.outgoingMessageType = SendMessageIntent::OutgoingMessageType::text;
  intent.content = content.body;
  if (sender->group) intent.speakableGroupName = sender->conversationTitle;
  intent.conversationIdentifier = sender->conversationID;

  try {
    // The intent is copied into the interaction, not moved, because the update below needs it
    // again. A donation that throws skips the update.
    platform.donate(Interaction{intent, Interaction::Direction::incoming});
    return platform.updating(content, intent);
  } catch (const NoticePlatformError& error) {
    if (error.isPlatformDomain()) {
      logger("pictures")->info("notice.not_updated {} {}", error.domain(), error.code());
    } else {
      VELTO_FAILED(error);
    }
  } catch (...) {
    VELTO_FAILED(std::current_exception());
  }
  return content;
}

std::optional<std::string> notificationServerOrigin(
    std::string_view suiteName, const std::optional<std::filesystem::path>& folder) {
  const auto suite = openSuite(suiteName, folder);
  if (!suite) return std::nullopt;
  const auto text = suite->string(NotificationSender::originKey);
  if (!text) return std::nullopt;
  // The stored text is not returned as it stands: the caller gets the origin that the parsed
  // server reports.
  const auto server = VeltoServer::make(*text);
  if (!server) return std::nullopt;
  return server->origin();
}

void writeNotificationServerOrigin(const std::optional<std::string>& origin,
                                   std::string_view suiteName,
                                   const std::optional<std::filesystem::path>& folder) {
  const auto suite = openSuite(suiteName, folder);
  if (!suite) return;
  // Removing the key makes the reader find no origin, and the update then shows the sender without
  // a picture.
  if (origin) {
    (void)suite->set(NotificationSender::originKey, JSONValue(*origin));
  } else {
    (void)suite->remove(NotificationSender::originKey);
  }
}

}  // namespace velto
