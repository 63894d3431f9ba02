// The bound the keys area puts on the lists of its answers whose own rules name none.
// Internal to client/keys.
#ifndef VELTO_CLIENT_KEYS_INTERNAL_LIST_BOUND_H_
#define VELTO_CLIENT_KEYS_INTERNAL_LIST_BOUND_H_

#include <cstddef>

namespace velto::keys_internal {

// The most elements read from such a list; the elements past it are never read.
inline constexpr std::size_t kListBound = 1000;

}  // namespace velto::keys_internal

#endif  // VELTO_CLIENT_KEYS_INTERNAL_LIST_BOUND_H_
