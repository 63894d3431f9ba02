// std::shared_ptr, std::weak_ptr and std::unique_ptr without the rest of <memory>, for
// headers that hold or hand out a shared value.
//
// In libstdc++ <memory> also brings the allocator algorithms, the uninitialized-memory
// algorithms, the parallel ones' declarations and std::pointer_traits' helpers (about 52,000
// lines for every file that includes it, some 7,000 above the smart pointers themselves);
// <bits/shared_ptr.h> is the part its own headers use, and it holds std::make_shared and
// std::unique_ptr too. Other standard libraries get the whole <memory>. Code that calls
// anything else of <memory> (std::addressof, std::uninitialized_copy, std::allocator's
// traits) includes <memory> itself.
#ifndef VELTO_CLIENT_CORE_STD_SHARED_PTR_H_
#define VELTO_CLIENT_CORE_STD_SHARED_PTR_H_

#if __has_include(<bits/shared_ptr.h>)
#include <bits/shared_ptr.h>
#else
#include <memory>
#endif

#endif  // VELTO_CLIENT_CORE_STD_SHARED_PTR_H_
