// std::hash without the rest of <functional>, for headers that specialise it for a record
// kept in a hash set or map, or that hash one of their members.
//
// In libstdc++ <functional> also brings std::function, the hash tables, searchers and
// algorithms (about 39,000 lines for every file that includes it), while std::hash and its
// specialisations for the built-in types take a few hundred: <bits/functional_hash.h> is the
// part its own headers use. The standard types' own specialisations (std::hash<std::string>,
// std::hash<std::optional<T>>) come with their types' headers. Other standard libraries get
// the whole <functional>.
#ifndef VELTO_CLIENT_CORE_STD_HASH_H_
#define VELTO_CLIENT_CORE_STD_HASH_H_

#if __has_include(<bits/functional_hash.h>)
#include <bits/functional_hash.h>
#else
#include <functional>
#endif

#endif  // VELTO_CLIENT_CORE_STD_HASH_H_
