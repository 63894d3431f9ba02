/*
 * Defines the service's constructor, which only default-constructs its base class.
 */
#include "extensions/notice-service/notification_service.h"

namespace velto {

NotificationService::NotificationService() = default;

}  // namespace velto
