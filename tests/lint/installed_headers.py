#!/usr/bin/env python3
"""Fails when an installed header brings a third-party library into a host's program.

A host compiles our installed headers with nothing but the C++ standard library and our own
headers: none of them may include a header of ICU (<unicode/...>), spdlog, fmt, sd-bus
(<systemd/...>), libcurl or simdjson, or name one of their types, namespaces or constants
in its code (icu::, U_ICU_NAMESPACE, UChar, UErrorCode; spdlog::; fmt::; sd_bus...; CURL...,
curl_...; simdjson::), forward declarations included; nor may it include one of our headers
that is not installed. Comments and string literals are not read.

The headers are exactly what the install rule installs: the check installs the component
"headers" of the build into a temporary prefix and reads every file it put there.
Arguments: the cmake program and the build folder. On success it prints how many headers it
read.
"""
import pathlib
import re
import subprocess
import sys
import tempfile

# A third-party header, by the path written in the include.
THIRD_PARTY_INCLUDE = re.compile(
    r"^(unicode/|spdlog/|fmt/|systemd/|curl/|simdjson(\.h|/))")
# A third-party name in code.
THIRD_PARTY_NAME = re.compile(
    r"\b(icu|spdlog|fmt|simdjson)\s*::"
    r"|\bnamespace\s+(icu|icu_\d+|spdlog|fmt|simdjson)\b"
    r"|\bU_ICU_NAMESPACE\w*|\bU_NAMESPACE_\w+"
    r"|\b(UChar\w*|UErrorCode|UDate|UBool)\b"
    r"|\bsd_bus\w*|\bSD_BUS_\w+"
    r"|\bCURL\w*|\bcurl_\w+")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def code_of(text: str) -> str:
    """The text with comments and string and character literals blanked (line ends kept)."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join("\n" if ch == "\n" else " " for ch in text[i:end]))
            i = end
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum()
                                                         or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append("".join("\n" if ch == "\n" else " " for ch in text[i:end]))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (min(j + 1, n) - i))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def installed_headers(cmake: str, build: str, prefix: pathlib.Path) -> list:
    subprocess.run([cmake, "--install", build, "--component", "headers", "--prefix", str(prefix)],
                   check=True, stdout=subprocess.DEVNULL)
    return sorted(path for path in prefix.rglob("*") if path.is_file())


def main() -> int:
    cmake, build = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        prefix = pathlib.Path(work)
        headers = installed_headers(cmake, build, prefix)
        if not headers:
            print("the install rule installed no headers")
            return 1
        # Includes are written from the repository root, which is the installed include folder.
        root = headers[0]
        while root.parent != prefix and not (root / "contract").is_dir():
            root = root.parent
        installed = {path.relative_to(root).as_posix() for path in headers}
        found = []
        for path in headers:
            name = path.relative_to(root).as_posix()
            lines = path.read_text(encoding="utf-8").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                kind, included = match.groups()
                if kind == "<" and THIRD_PARTY_INCLUDE.match(included):
                    found.append(f"{name}:{number}: includes <{included}>")
                elif kind == '"' and included not in installed:
                    found.append(f'{name}:{number}: includes "{included}", which is not installed')
            code_lines = code_of("\n".join(lines)).splitlines()
            for number, line in enumerate(code_lines, 1):
                if INCLUDE.match(lines[number - 1]):
                    continue
                for match in THIRD_PARTY_NAME.finditer(line):
                    found.append(f"{name}:{number}: names {match.group(0)}")
    for place in found:
        print(place)
    if found:
        print(f"{len(found)} places in installed headers bring a third-party library in; "
              "the header moves into an internal/ folder, or the type behind a type of ours")
        return 1
    print(f"{len(headers)} installed headers name no third-party library")
    return 0


if __name__ == "__main__":
    sys.exit(main())
