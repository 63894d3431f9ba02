#!/usr/bin/env python3
"""Fails when code outside client/core/ walks a JSON array of an answer by itself.

Every list an area reads from a server's answer goes through the bounded list reader of
client/core/answer_reading.h (reading::items, reading::records, reading::members), so that
the list is cut at its bound before any element is read. What this check allows in the area
folders of client/:
  - a presence test of an array: `x.array() == nullptr`, `x.array() != nullptr`, `!x.array()`;
  - JSONValue::Array as a value the client builds (an input it sends), never a pointer or a
    reference to one it reads;
  - a line whose comment says "walked whole:" and why (a walk that must see every element,
    such as the search for secrets in a request the client is about to send).
Everything else that calls `.array()` or holds a `JSONValue::Array*` / `JSONValue::Array&`
is reported with its file and line. Argument: the project's source folder.
"""
import pathlib
import re
import sys

CALL = re.compile(r"(?:\.|->)array\(\)")
PRESENCE_AFTER = re.compile(r"\s*[!=]=\s*nullptr")
HELD = re.compile(r"JSONValue::Array\s*(?:const\s*)?[*&]")


def is_presence_test(line: str, start: int, end: int) -> bool:
    if PRESENCE_AFTER.match(line, end):
        return True
    # `!x.array()`, `!json["steps"].array()`: a "!" before the expression the call ends.
    head = line[:start]
    depth = 0
    i = len(head) - 1
    while i >= 0:
        c = head[i]
        if c in ")]":
            depth += 1
        elif c in "([":
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and not (c.isalnum() or c in '_."\'->:'):
            break
        i -= 1
    return i >= 0 and head[i] == "!"


def main() -> int:
    root = pathlib.Path(sys.argv[1]) / "client"
    found = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path.relative_to(root).parts[0] == "core":
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            code, _, comment = line.partition("//")
            if "walked whole:" in comment:
                continue
            for match in CALL.finditer(code):
                if not is_presence_test(code, match.start(), match.end()):
                    found.append(f"{path.relative_to(root.parent)}:{number}: {line.strip()}")
                    break
            else:
                if HELD.search(code):
                    found.append(f"{path.relative_to(root.parent)}:{number}: {line.strip()}")
    for place in found:
        print(place)
    if found:
        print(f"{len(found)} places walk an answer's array outside the bounded list reader "
              "(client/core/answer_reading.h)")
        return 1
    print("every list is read through the bounded list reader")
    return 0


if __name__ == "__main__":
    sys.exit(main())
