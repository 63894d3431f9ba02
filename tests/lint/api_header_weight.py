#!/usr/bin/env python3
"""Fails when an area header preprocesses to more lines than the standard headers give.

What an area header costs a host is its compile time, which bench/header_weight.sh measures
(seconds of a syntax-only compile, beside these lines); template instantiation costs time that
no line count shows. This check is the coarse guard that runs with the tests: each
client/*/*_api.h (the API root client/core/velto_api.h among them) is preprocessed on its own,
as `<compiler> -std=c++20 -E -I<source folder> -x c++ <header>`, its lines counted, line
markers included, and held to BOUND. A header over it names itself and its count: what it
includes is moved to the sources or declared in place of defined. Arguments: the project's
source folder and the C++ compiler. On success it prints every header's count.
"""
import concurrent.futures
import pathlib
import subprocess
import sys

# The standard headers that the records of an area need (<chrono>, <functional>, <map>,
# <memory>, <optional>, <set>, <string>, <variant>, <vector>) preprocess to 86,557 lines on
# their own (g++ 12, libstdc++ 12); the bound leaves an area header some 13,000 lines of its
# own above them.
BOUND = 100_000


def lines_of(compiler: str, root: pathlib.Path, header: pathlib.Path) -> int:
    out = subprocess.run([compiler, "-std=c++20", "-E", f"-I{root}", "-x", "c++", str(header)],
                         check=True, stdout=subprocess.PIPE).stdout
    return out.count(b"\n")


def main() -> int:
    root, compiler = pathlib.Path(sys.argv[1]), sys.argv[2]
    headers = sorted(root.glob("client/*/*_api.h"))
    if not headers:
        print("no area headers under client/")
        return 1
    with concurrent.futures.ThreadPoolExecutor() as pool:
        counts = list(pool.map(lambda header: lines_of(compiler, root, header), headers))
    over = []
    for header, count in zip(headers, counts):
        name = header.relative_to(root).as_posix()
        print(f"{name}: {count} lines")
        if count > BOUND:
            over.append(f"{name}: {count} lines, over {BOUND}")
    for place in over:
        print(place)
    if over:
        print(f"{len(over)} area headers preprocess to more lines than {BOUND}")
        return 1
    print(f"{len(headers)} area headers preprocess to at most {BOUND} lines each")
    return 0


if __name__ == "__main__":
    sys.exit(main())
