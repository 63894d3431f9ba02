#!/usr/bin/env python3
"""Fails when a file in client/core/ includes a file of another folder of client/.

The core is what every area stands on: text, JSON, the reading toolkit, the HTTP and tool
clients, tasks and the journey context. It includes nothing from an area folder; what core
needs is core's own, and the root of the API hands out each area without knowing it (each
area defines its own getter). The check reads every `#include "client/<folder>/..."` line of
the sources under client/ and reports each one in client/core/ that names another folder, by
file and line. On success it prints the include graph by folder, one line per folder: the
folder, then the other folders of client/ it includes. Argument: the project's source folder.
"""
import collections
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"client/([^/"]+)/')
CORE = "core"


def main() -> int:
    root = pathlib.Path(sys.argv[1]) / "client"
    graph = collections.defaultdict(set)
    found = []
    for path in sorted(root.rglob("*")):
        if not path.is_file() or path.suffix not in (".h", ".cpp"):
            continue
        folder = path.relative_to(root).parts[0]
        if folder == path.name:  # a file directly in client/ belongs to no folder
            continue
        graph[folder]
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or match.group(1) == folder:
                continue
            graph[folder].add(match.group(1))
            if folder == CORE:
                found.append(f"{path.relative_to(root.parent)}:{number}: {line.strip()}")
    for place in found:
        print(place)
    if found:
        print(f"{len(found)} includes in client/core/ name an area folder; what core needs "
              "moves into client/core/, or the area keeps it and core stops needing it")
        return 1
    for folder in sorted(graph):
        print(f"{folder} -> {' '.join(sorted(graph[folder])) or '(nothing)'}")
    print("client/core/ includes no other folder of client/")
    return 0


if __name__ == "__main__":
    sys.exit(main())
