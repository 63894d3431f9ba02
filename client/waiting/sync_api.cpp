#include "client/waiting/sync_api.h"

#include "client/core/velto_api.h"

namespace velto {

// The API root's getter of this area, defined here so that the root includes no area.
SyncAPI VeltoAPI::sync() const { return {tools}; }

}  // namespace velto
