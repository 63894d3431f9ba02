// CoreDownloadRequest: what one bounded download on a Core route reads and where its bytes
// go (CoreClient::download, under boundedDownload and streamedDownload), built with
// designated initialisers:
// `download({.path = route, .query = query, .limit = limit, .onBytes = keep})`.
//
// Not the download itself, whose comment says what each member means.
#ifndef VELTO_CLIENT_CORE_CORE_DOWNLOAD_REQUEST_H_
#define VELTO_CLIENT_CORE_CORE_DOWNLOAD_REQUEST_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/velto_server.h"

namespace velto {

// One download; all but `onLength` are required. A value; copying copies the query and the
// callbacks.
struct CoreDownloadRequest {
  // The Core route.
  std::string path;
  // The query items, in order.
  std::vector<URLQueryItem> query;
  // The most body bytes of a 2xx answer.
  std::int64_t limit;
  // Gets the announced length of a 2xx answer before its first piece, when given.
  std::function<void(std::optional<std::uint64_t>)> onLength = nullptr;
  // Gets the 2xx body piece by piece.
  std::function<void(std::string_view)> onBytes;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_CORE_DOWNLOAD_REQUEST_H_
