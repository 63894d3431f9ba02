// CommunicationNotificationService: the whole work of the notice service for one incoming
// notice: keeps the content handler and the notice as it arrived, starts the work that
// updates the notice into a communication notice (CommunicationNotice::update, within a
// budget of 5 seconds), and hands exactly one content to the handler: the updated one when
// it is ready in time, otherwise the original when the host's time runs out.
//
// Not the host: a program (extensions/notice-service/) reads the notice, calls
// didReceive, calls serviceExtensionTimeWillExpire at its deadline and shows what the
// handler gets.
#ifndef VELTO_CLIENT_PEOPLE_COMMUNICATION_NOTIFICATION_SERVICE_H_
#define VELTO_CLIENT_PEOPLE_COMMUNICATION_NOTIFICATION_SERVICE_H_

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "client/people/notice_platform.h"
#include "client/people/notification_content.h"
#include "client/people/unstructured_task.h"

namespace velto {

// One service object serves one notice: after its first delivery it hands nothing more to
// any handler. Make it with std::make_shared (or derive from it and do the same): the work
// holds the service only weakly, and a service released before the work ends gets nothing
// delivered.
//
// Thread safety: didReceive and serviceExtensionTimeWillExpire may come on any threads; the
// work runs on a thread of its own. One lock guards the handler, the original content, the
// work and the delivered flag; it is never held while the handler runs, the work starts or
// is cancelled. Not copyable.
class CommunicationNotificationService
    : public std::enable_shared_from_this<CommunicationNotificationService> {
 public:
  // Takes the content to show.
  using ContentHandler = std::function<void(const NotificationContent&)>;

  // What the service works with besides the notice.
  struct Settings {
    // The intents and content updates of the desktop.
    std::shared_ptr<NoticePlatform> platform = NoticePlatform::linuxDesktop();
    // The folder of the app group's defaults that hold the server origin; none: the app
    // group's usual folder.
    std::optional<std::filesystem::path> defaultsFolder;
  };

  // The seconds the work may spend fetching the sender's picture.
  static constexpr double budget = 5;
  // The surface name of the failure reports this service installs.
  static constexpr std::string_view surface = "notification extension";

  // A service with nothing in hand. Installs the extension failure reports under
  // "notification extension".
  CommunicationNotificationService();
  explicit CommunicationNotificationService(Settings settings);
  virtual ~CommunicationNotificationService() = default;
  CommunicationNotificationService(const CommunicationNotificationService&) = delete;
  CommunicationNotificationService& operator=(const CommunicationNotificationService&) = delete;

  // Keeps `handler` and the request's content (replacing what was kept) and starts the work:
  // the server origin from the defaults of the app group the main bundle names (none without
  // either), CommunicationNotice::update with a budget of 5 seconds, then deliver() with its
  // result while the service still exists. Returns at once.
  void didReceive(const NotificationRequest& request, ContentHandler handler);

  // The host's time for the notice is nearly over: cancels the work and delivers the
  // content as it arrived. Does nothing before a notice arrived.
  void serviceExtensionTimeWillExpire();

  // Hands `content` to the handler, at most once in the service's life; later calls, and a
  // call without a handler, hand nothing. Postcondition "a notice is delivered once".
  virtual void deliver(const NotificationContent& content);

 private:
  Settings settings_;
  std::mutex lock_;
  ContentHandler handler_;
  std::optional<NotificationContent> original_;
  std::optional<UnstructuredTask<void>> work_;
  bool delivered_ = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_COMMUNICATION_NOTIFICATION_SERVICE_H_
