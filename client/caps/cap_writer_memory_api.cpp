#include "client/caps/cap_writer_memory_api.h"

#include "client/core/velto_api.h"

namespace velto {

// The API root's getter of this area, defined here so that the root includes no area.
CapWriterMemoryAPI VeltoAPI::capWriterMemory() const { return {tools}; }

}  // namespace velto
