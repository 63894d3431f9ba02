// std::function without the rest of <functional>, for headers that only name it in a
// declaration or hold one as a member.
//
// In libstdc++ <functional> also brings the hash tables, searchers and algorithms (about
// 39,000 lines for every file that includes it), while std::function itself takes a few
// hundred: <bits/std_function.h> is the part its own headers use. Other standard libraries
// get the whole <functional>. Code that calls std::invoke, std::bind or the like includes
// <functional> itself.
#ifndef VELTO_CLIENT_CORE_STD_FUNCTION_H_
#define VELTO_CLIENT_CORE_STD_FUNCTION_H_

#if __has_include(<bits/std_function.h>)
#include <bits/std_function.h>
#else
#include <functional>
#endif

#endif  // VELTO_CLIENT_CORE_STD_FUNCTION_H_
