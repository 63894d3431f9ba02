// NotificationService: the notice service's principal class. Everything it does comes from
// CommunicationNotificationService of the client library.
//
// Not the program's entry: main.cpp reads the notice and shows what the service delivers.
#ifndef VELTO_EXTENSIONS_NOTICE_SERVICE_NOTIFICATION_SERVICE_H_
#define VELTO_EXTENSIONS_NOTICE_SERVICE_NOTIFICATION_SERVICE_H_

#include "client/people/communication_notification_service.h"

namespace velto {

// The principal class; no state and no operations of its own. Make it with std::make_shared.
class NotificationService final : public CommunicationNotificationService {
 public:
  // The base class's service: its lock, and failure reports under "notification extension".
  NotificationService();
};

}  // namespace velto

#endif  // VELTO_EXTENSIONS_NOTICE_SERVICE_NOTIFICATION_SERVICE_H_
