#include "client/home/notifications_api.h"

#include "client/core/velto_api.h"

namespace velto {

// The API root's getter of this area, defined here so that the root includes no area.
NotificationsAPI VeltoAPI::notifications() const { return {tools}; }

}  // namespace velto
