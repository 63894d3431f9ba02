#!/usr/bin/env python3
"""Fails when an area header costs every file that includes it more than the bound.

Each client/*/*_api.h (the API root client/core/velto_api.h among them) is preprocessed on its
own, as `<compiler> -std=c++20 -E -I<source folder> -x c++ <header>`, and its lines counted,
line markers included (bench/header_weight.sh prints the same figures), and held to 60,000
lines (OWN_BOUNDS names the exceptions and why). A header over its bound names itself and
its count: what it includes is lightened, moved to the sources or declared in place of
defined. Arguments: the project's source folder and the C++ compiler. On success it prints
every header's count.
"""
import concurrent.futures
import pathlib
import subprocess
import sys

# The most lines an area header may preprocess to.
BOUND = 60_000
# Headers held to a bound of their own, and why. The sign-in client holds its clock and its
# HTTP client (shared transports) by value, so it needs the smart pointers, which bring
# <ostream> in C++20, and it returns the phone hand-off whole, which needs the clock types.
OWN_BOUNDS = {"client/account/sign_in_api.h": 62_000}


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
        bound = OWN_BOUNDS.get(name, BOUND)
        print(f"{name}: {count} lines")
        if count > bound:
            over.append(f"{name}: {count} lines, over {bound}")
    for place in over:
        print(place)
    if over:
        print(f"{len(over)} area headers preprocess to more lines than their bound")
        return 1
    print(f"{len(headers)} area headers preprocess to at most {BOUND} lines each, but for "
          f"{len(OWN_BOUNDS)} held to a bound of their own")
    return 0


if __name__ == "__main__":
    sys.exit(main())
