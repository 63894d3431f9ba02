#include "client/core/http_transport.h"

#include "client/core/bounded_fetch.h"

namespace velto {

RedirectRule RedirectRule::none() { return RedirectRule{}; }

RedirectRule RedirectRule::sameOriginOnly() {
  return RedirectRule{
      .allowed = [](std::string_view from, std::string_view to) { return sameOrigin(from, to); },
      .failWhenRefused = true,
  };
}

}  // namespace velto
