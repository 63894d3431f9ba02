/*
 * Races two deliveries for one notice: the updated content from background work, and the content
 * as it arrived, sent when the host's time runs out. didReceive stores the handler and the
 * original before starting the work; either path then ends in deliver(), where the delivered flag,
 * set under the lock, lets the first one through.
 */
#include "client/people/communication_notification_service.h"

#include <string>
#include <utility>

#include "client/people/bundle.h"
#include "client/people/communication_notice.h"
#include "client/telemetry/extension_failure_reports.h"
#include "contract/check.h"

namespace velto {

CommunicationNotificationService::CommunicationNotificationService()
    : CommunicationNotificationService(Settings{}) {}

CommunicationNotificationService::CommunicationNotificationService(Settings settings)
    : settings_(std::move(settings)) {
  // A caller may pass a null platform; the work dereferences it, so the default fills in here.
  if (!settings_.platform) settings_.platform = NoticePlatform::linuxDesktop();
  (void)ExtensionFailureReports::install(surface);
}

void CommunicationNotificationService::didReceive(const NotificationRequest& request,
                                                  ContentHandler handler) {
  const NotificationContent& content = request.content;
  {
    const std::lock_guard guard(lock_);
    handler_ = std::move(handler);
    original_ = content;
  }
  std::optional<std::string> origin;
  if (const auto group = CommunicationNotice::appGroup(Bundle::main())) {
    origin = notificationServerOrigin(*group, settings_.defaultsFolder);
  }
  // Weak, so running work does not keep the service alive; it is empty unless a shared_ptr owns
  // the service, and then nothing could be delivered.
  std::weak_ptr<CommunicationNotificationService> service = weak_from_this();
  VELTO_PRE(!service.expired(), "a service its owner shares");
  auto work =
      UnstructuredTask<void>::start([service = std::move(service), content,
                                     origin = std::move(origin), platform = settings_.platform] {
        const NotificationContent result =
            CommunicationNotice::update(content, origin, budget, *platform);
        if (const auto alive = service.lock()) alive->deliver(result);
      });
  const std::lock_guard guard(lock_);
  work_ = std::move(work);
}

void CommunicationNotificationService::serviceExtensionTimeWillExpire() {
  std::optional<UnstructuredTask<void>> work;
  std::optional<NotificationContent> original;
  {
    const std::lock_guard guard(lock_);
    work = work_;
    original = original_;
  }
  // Both calls run after the lock is released, because deliver() takes the same non-recursive
  // mutex.
  if (work) work->cancel();
  if (original) deliver(*original);
}

void CommunicationNotificationService::deliver(const NotificationContent& content) {
  ContentHandler handler;
  {
    const std::lock_guard guard(lock_);
    if (delivered_) return;
    // Set before the handler runs, so a second delivery arriving meanwhile returns above.
    delivered_ = true;
    handler = std::move(handler_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    handler_ = nullptr;
  }
  if (!handler) return;
  handler(content);
  bool delivered = false;
  {
    const std::lock_guard guard(lock_);
    delivered = delivered_;
  }
  VELTO_POST(delivered, "a notice is delivered once");
}

}  // namespace velto
