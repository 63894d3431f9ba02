// WorldFilingSource: the five filing operations (tracked projects, the filing of a space or
// of a conversation, naming a space's projects, filing a scope), as an interface a host can
// stand in for; WorldFilingAPI is the library's one implementation.
//
// Not the records (filing_read.h, filing_receipt.h).
#ifndef VELTO_CLIENT_WORLD_WORLD_FILING_SOURCE_H_
#define VELTO_CLIENT_WORLD_WORLD_FILING_SOURCE_H_

#include <string>
#include <vector>

#include "client/world/filing_read.h"
#include "client/world/filing_receipt.h"

namespace velto {

// The filing operations. Each blocks the calling thread and throws as WorldFilingAPI's
// operation of the same name does. The two filing reads take their argument's label
// (filingSpace, filingConversation), as their C++ overloads would collide.
class WorldFilingSource {
 public:
  virtual ~WorldFilingSource() = default;

  [[nodiscard]] virtual std::vector<FilingProject> trackedProjects() const = 0;
  [[nodiscard]] virtual FilingRead filingSpace(const std::string& space) const = 0;
  [[nodiscard]] virtual FilingRead filingConversation(const std::string& conversation) const = 0;
  [[nodiscard]] virtual SpaceProjectsReceipt nameProjects(const std::string& spaceID,
                                                          const std::vector<std::string>& projects,
                                                          const std::string& key) const = 0;
  [[nodiscard]] virtual FilingReceipt file(const std::string& scope,
                                           const std::vector<std::string>& projects,
                                           const std::string& key) const = 0;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_FILING_SOURCE_H_
