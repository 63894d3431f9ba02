#!/usr/bin/env python3
"""Fails when code opens a file to read it outside the reader of client/core/private_files.

Every file the library or a program reads back goes through private_files::readOwnFile (or
its siblings readOwnFileStart and readFollowingLinks beside it), which never follows a link
of ours, never blocks on open, reads only a regular file and only up to its bound. In
client/, tools/ and extensions/ this check reports every direct open:
  - a std::ifstream or std::fstream;
  - a call of fopen or freopen, or of open, openat or open64 as `::open(...)` or as
    `open(...)` with O_ flags on its line (a member such as ImageDecoder::open or
    decoder.open is not one, nor is a function of ours that is called open).
An open that reads nothing back is named where it stands: a comment on its line, or on the
comment lines right above it, says "opened here:" and why (a writer, a lock file, a folder
synced after a rename, a file the caller names and that is streamed, not read back).
Argument: the project's source folder.
"""
import pathlib
import re
import sys

FOLDERS = ("client", "tools", "extensions")
READER = pathlib.PurePosixPath("client/core/private_files.cpp")
MARKER = "opened here:"

STREAM = re.compile(r"\b(?:std::)?(?:basic_)?i?fstream\b")
CALL = re.compile(r"\b(fopen|freopen|open|openat|open64)\s*\(")
STRING = re.compile(r'"(?:\\.|[^"\\])*"')
QUALIFIER = re.compile(r"(\w*)::\s*$")
FLAGS = re.compile(r"\bO_[A-Z]+\b")


def is_direct_call(code: str, start: int, end: int, name: str) -> bool:
    head = code[:start]
    if head.rstrip().endswith((".", "->")):
        return False  # a member of an object
    qualified = QUALIFIER.search(head)
    if qualified:
        return qualified.group(1) in ("", "std")  # ::open, std::fopen; not Type::open
    if name.startswith("open"):
        # A function of our own that happens to be called open takes no O_ flags.
        return FLAGS.search(code, end) is not None
    return True


def direct_opens(code: str) -> bool:
    if code.lstrip().startswith("#include"):
        return False
    if STREAM.search(code):
        return True
    return any(is_direct_call(code, m.start(), m.end(), m.group(1)) for m in CALL.finditer(code))


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    found = []
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            relative = pathlib.PurePosixPath(path.relative_to(root).as_posix())
            if relative == READER:
                continue
            comments_above = []
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                code, _, comment = line.partition("//")
                if not code.strip():
                    comments_above.append(comment)
                    continue
                named = MARKER in comment or any(MARKER in c for c in comments_above)
                comments_above = []
                if not named and direct_opens(STRING.sub('""', code)):
                    found.append(f"{relative}:{number}: {line.strip()}")
    for place in found:
        print(place)
    if found:
        print(f"{len(found)} places open a file outside the reader of files read back "
              "(client/core/private_files.h); name an open that reads nothing back with "
              f'"{MARKER}" and why')
        return 1
    print("every file is read back through the reader of client/core/private_files.h")
    return 0


if __name__ == "__main__":
    sys.exit(main())
