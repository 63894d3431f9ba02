// std::less without the rest of <functional>, for headers whose maps and sets compare their
// keys with std::less<> (finding a std::string key by a std::string_view).
//
// In libstdc++ <functional> also brings std::function, the hash tables, searchers and
// algorithms (about 39,000 lines for every file that includes it), while the comparison
// objects take a few hundred: <bits/stl_function.h> is the part its own <map> and <set> use.
// Other standard libraries get the whole <functional>.
#ifndef VELTO_CLIENT_CORE_STD_LESS_H_
#define VELTO_CLIENT_CORE_STD_LESS_H_

#if __has_include(<bits/stl_function.h>)
#include <bits/stl_function.h>
#else
#include <functional>
#endif

#endif  // VELTO_CLIENT_CORE_STD_LESS_H_
