#include "client/caps/public_cap_address.h"

namespace velto {

std::string PublicCapAddress::address() const {
  if (url) return *url;
  return "@" + publicName.value_or("?") + "/" + name;
}

}  // namespace velto
