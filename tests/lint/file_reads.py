#!/usr/bin/env python3
"""Fails when code opens a file to read it outside the reader of client/core/private_files.

Every file the library or a program reads back goes through private_files::readOwnFile (or
its siblings readOwnFileStart and readFollowingLinks beside it), which never follows a link
of ours, never blocks on open, reads only a regular file and only up to its bound. In
client/, contract/, tools/ and extensions/ (every C and C++ source and header) this check
reports every direct open:
  - a std::ifstream, std::fstream or std::filebuf (and their basic_ and w forms);
  - a call of fopen, fopen64, freopen, freopen64, popen, creat, creat64, openat2 or
    open_by_handle_at, of syscall with an SYS_open, SYS_openat, SYS_openat2 or SYS_creat
    number, and of open, open64, openat or openat64 as `::open(...)` or as `open(...)` with
    O_ flags among its arguments (a member such as ImageDecoder::open or decoder.open is not
    one, nor is a function of ours that is called open);
  - the file readers of the libraries linked: std::filesystem::copy_file and copy, GLib's
    g_open, g_fopen, g_file_get_contents, g_key_file_load_from_file, g_mapped_file_new and
    their kin, OpenSSL's BIO_new_file and the *_file loaders of a TLS context, simdjson's
    padded_string::load, libheif's heif_context_read_from_file and TurboJPEG's LoadImage.
The source is read as the compiler reads it: strings, character literals and raw strings are
blanked before comments are cut (so a "//" in a string starts no comment), and a call that
runs over several lines is read whole.

An open that reads nothing back is named where it stands: a comment on the lines of its
statement, or on the comment lines right above the statement, says "opened here:" and why (a
writer, a lock file, a folder synced after a rename, a file the caller names and that is
streamed, not read back). Such a site must open close-on-exec with flags the check can see:
  - an open of the open family spells its O_ flags in the call, and they hold O_CLOEXEC;
    with O_CREAT they also hold O_NOFOLLOW, or O_EXCL (which never follows a link either):
    no link at a name the code creates is ours;
  - an fopen or popen mode is a string literal holding "e"; an fopen mode that creates
    holds "x" as well ("wxe": no link followed), and one that appends ("a") is reported;
  - an opener that cannot take those flags (a stream, creat, openat2, the libraries' readers)
    is reported: open it with ::open instead.
A marker that names no open the check knows is reported too, so that no site goes unchecked.
Argument: the project's source folder.
"""
import bisect
import pathlib
import re
import sys

FOLDERS = ("client", "contract", "tools", "extensions")
SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".ipp", ".inl", ".tcc", ".c", ".cc", ".cpp", ".cxx")
READER = pathlib.PurePosixPath("client/core/private_files.cpp")
MARKER = "opened here:"

# Openers whose flags are O_ constants among the call's arguments.
FLAGGED = ("open", "open64", "openat", "openat64", "open_by_handle_at", "g_open")
# Openers whose flags are a mode string, and which of its arguments that is (from 0).
MODED = {"fopen": 1, "fopen64": 1, "freopen": 1, "freopen64": 1, "popen": 1, "g_fopen": 1,
         "g_freopen": 1}
# Openers that cannot be asked to open close-on-exec (or whose flags are out of sight).
UNFLAGGED = (
    "creat", "creat64", "g_creat", "openat2",
    # std::filesystem
    "copy_file",
    # GLib and GIO
    "g_file_get_contents", "g_file_load_contents", "g_file_load_contents_async",
    "g_file_load_partial_contents_async", "g_file_read", "g_file_read_async",
    "g_file_open_readwrite", "g_file_open_readwrite_async", "g_file_open_tmp", "g_file_copy",
    "g_file_copy_async", "g_mapped_file_new", "g_key_file_load_from_file",
    "g_key_file_load_from_dirs", "g_key_file_load_from_data_dirs", "g_io_channel_new_file",
    # OpenSSL
    "BIO_new_file", "BIO_read_filename", "SSL_CTX_load_verify_locations",
    "SSL_CTX_load_verify_file", "SSL_CTX_load_verify_dir", "SSL_CTX_use_certificate_file",
    "SSL_CTX_use_certificate_chain_file", "SSL_CTX_use_PrivateKey_file",
    "X509_LOOKUP_load_file",
    # libheif, TurboJPEG
    "heif_context_read_from_file", "tjLoadImage", "tj3LoadImage8", "tj3LoadImage12",
    "tj3LoadImage16",
)
# Names that open only as the member of a library's type or namespace named beside them.
QUALIFIED_ONLY = {"load": ("padded_string",), "copy": ("filesystem",)}
SYSCALL_NUMBER = re.compile(r"^\s*(?:SYS|__NR)_(?:open\w*|creat)\b")
# syscall numbers whose flags are out of sight (openat2 takes them in a struct).
SYSCALL_UNFLAGGED = re.compile(r"^\s*(?:SYS|__NR)_(?:openat2|creat)\b")

CALL = re.compile(r"\b(" + "|".join(
    sorted(set(FLAGGED) | set(MODED) | set(UNFLAGGED) | set(QUALIFIED_ONLY) | {"syscall"},
           key=len, reverse=True)) + r")\s*\(")
STREAM = re.compile(r"\b(?:basic_|w)?(?:i?fstream|filebuf)\b")
QUALIFIER = re.compile(r"(\w*)\s*::\s*$")
FLAG = re.compile(r"\bO_[A-Z0-9_]+\b")
FILESYSTEM_ALIAS = re.compile(r"\bnamespace\s+(\w+)\s*=\s*(?:::\s*)?std\s*::\s*filesystem\s*;")
INCLUDE = re.compile(r"^([ \t]*#[ \t]*(?:include|include_next|import)\b)(.*)$", re.M)
HAS_INCLUDE = re.compile(r"\b__has_include(?:_next)?\s*\(\s*<[^>\n]*>\s*\)")
RAW_PREFIXES = ("R", "u8R", "uR", "UR", "LR")
WORD = re.compile(r"[A-Za-z0-9_]")


class Source:
    """One source file as the compiler reads it.

    `code` has the length and the lines of `text`, with comments cut (spaces in their place)
    and the insides of strings and character literals blanked, so that what is left is code
    only; `comments` maps a line number (from 1) to the text of the comments on it.
    """

    def __init__(self, text: str):
        self.text = text
        self.line_starts = [0] + [k + 1 for k, ch in enumerate(text) if ch == "\n"]
        code = list(text)
        self.comments = {}
        self.literals = []  # (start, end) of each string literal, quotes included
        i, n = 0, len(text)

        def blank(start, end, keep_ends):
            for k in range(start + keep_ends, end - keep_ends):
                if code[k] != "\n":
                    code[k] = " "

        while i < n:
            c = text[i]
            if c == "/" and text.startswith("//", i):
                end = i + 2
                while end < n and (text[end] != "\n" or text[end - 1] == "\\"):
                    end += 1
                self._note_comment(i + 2, end)
                blank(i, end, 0)
                i = end
            elif c == "/" and text.startswith("/*", i):
                close = text.find("*/", i + 2)
                end = n if close < 0 else close + 2
                self._note_comment(i + 2, end - 2 if close >= 0 else end)
                blank(i, end, 0)
                i = end
            elif c == '"':
                end = self._string_end(i)
                self.literals.append((i, end))
                blank(i, end, 1)
                i = end
            elif c == "'":
                start = i
                while start > 0 and (WORD.match(text[start - 1]) or text[start - 1] in ".'"):
                    start -= 1
                if start < i and text[start].isdigit():
                    i += 1  # a digit separator: 1'000
                    continue
                end = self._quoted_end(i, "'")
                blank(i, end, 1)
                i = end
            else:
                i += 1
        joined = "".join(code)
        joined = INCLUDE.sub(lambda m: m.group(1) + " " * len(m.group(2)), joined)
        joined = HAS_INCLUDE.sub(lambda m: " " * len(m.group(0)), joined)
        self.code = joined
        self.code_lines = joined.split("\n")

    def _note_comment(self, start, end):
        line = self.line_of(start)
        for offset, piece in enumerate(self.text[start:end].split("\n")):
            self.comments.setdefault(line + offset, []).append(piece)

    def _quoted_end(self, i, quote):
        n = len(self.text)
        k = i + 1
        while k < n and self.text[k] != quote:
            if self.text[k] == "\\":
                k += 1
            elif self.text[k] == "\n":
                return k  # unterminated: ends with its line
            k += 1
        return min(k + 1, n)

    def _string_end(self, i):
        start = i
        while start > 0 and WORD.match(self.text[start - 1]):
            start -= 1
        if self.text[start:i] in RAW_PREFIXES:
            delimiter = re.match(r'[^()\\\s"]{0,16}\(', self.text[i + 1:i + 18])
            if delimiter:
                closing = ")" + delimiter.group(0)[:-1] + '"'
                close = self.text.find(closing, i + 1 + len(delimiter.group(0)))
                return len(self.text) if close < 0 else close + len(closing)
        return self._quoted_end(i, '"')

    def line_of(self, offset: int) -> int:
        return bisect.bisect_right(self.line_starts, offset)

    def has_code(self, line: int) -> bool:
        return 0 < line <= len(self.code_lines) and bool(self.code_lines[line - 1].strip())

    def comment(self, line: int) -> str:
        return " ".join(self.comments.get(line, []))

    def is_directive(self, line: int) -> bool:
        if not 0 < line <= len(self.code_lines):
            return False
        return self.code_lines[line - 1].lstrip().startswith("#")


def closing_paren(code: str, opening: int) -> int:
    depth = 0
    for k in range(opening, len(code)):
        if code[k] in "([{":
            depth += 1
        elif code[k] in ")]}":
            depth -= 1
            if depth == 0:
                return k
    return len(code)


def arguments(code: str, opening: int, closing: int):
    """The (start, end) of each top-level argument of the call whose parentheses these are."""
    spans, depth, start = [], 0, opening + 1
    for k in range(opening + 1, closing):
        if code[k] in "([{":
            depth += 1
        elif code[k] in ")]}":
            depth -= 1
        elif code[k] == "," and depth == 0:
            spans.append((start, k))
            start = k + 1
    spans.append((start, closing))
    return spans


def statement_start(source: Source, offset: int) -> int:
    """The line on which the statement holding `offset` begins."""
    code = source.code
    k = offset
    while k > 0:
        ch = code[k - 1]
        if ch in ";{}":
            break
        if ch == "\n" and source.is_directive(source.line_of(k - 1)):
            break
        k -= 1
    while k < offset and code[k].isspace():
        k += 1
    return source.line_of(k)


class Open:
    """One direct open: where it stands and what kind of flags it takes."""

    def __init__(self, source, name, start, opening, closing, kind):
        self.name = name
        self.start = start
        self.line = source.line_of(start)
        self.first_line = statement_start(source, start)
        self.last_line = source.line_of(closing)
        self.opening = opening
        self.closing = closing
        self.kind = kind  # "flags", "mode", "none"


def direct_opens(source: Source):
    code = source.code
    aliases = set(FILESYSTEM_ALIAS.findall(code))
    found = []
    for m in STREAM.finditer(code):
        found.append(Open(source, m.group(0), m.start(), m.end(), m.end(), "none"))
    for m in CALL.finditer(code):
        name, start = m.group(1), m.start()
        opening = m.end() - 1
        closing = closing_paren(code, opening)
        head = code[max(0, start - 300):start]
        if head.rstrip().endswith((".", "->")):
            continue  # a member of an object
        qualified = QUALIFIER.search(head)
        qualifier = qualified.group(1) if qualified else None
        args = code[opening + 1:closing]
        if name in QUALIFIED_ONLY:
            alias = name == "copy" and qualifier in aliases
            if qualifier not in QUALIFIED_ONLY[name] and not alias:
                continue
            kind = "none"
        elif name == "syscall":
            if qualifier not in (None, "") or not SYSCALL_NUMBER.match(args):
                continue
            kind = "none" if SYSCALL_UNFLAGGED.match(args) else "flags"
        elif name == "copy_file":
            kind = "none"  # std::filesystem::copy_file under any name of the namespace
        elif qualifier not in (None, "", "std"):
            continue  # a type's own function: ImageDecoder::open
        elif name in ("open", "open64", "openat", "openat64") and qualifier is None \
                and not FLAG.search(args):
            continue  # a function of our own that happens to be called open takes no O_ flags
        elif name in FLAGGED:
            kind = "flags"
        elif name in MODED:
            kind = "mode"
        else:
            kind = "none"
        found.append(Open(source, name, start, opening, closing, kind))
    found.sort(key=lambda o: o.start)
    return found


def marker_lines(source: Source, site: Open):
    """The lines whose comments name `site`: those of its statement and the block above."""
    lines = list(range(site.first_line, site.last_line + 1))
    above = site.first_line - 1
    while above > 0 and not source.has_code(above) and above in source.comments:
        lines.append(above)
        above -= 1
    return lines


def mode_of(source: Source, site: Open):
    spans = arguments(source.code, site.opening, site.closing)
    index = MODED[site.name]
    if index >= len(spans):
        return None
    start, end = spans[index]
    literal = source.code[start:end].strip()
    if not (literal.startswith('"') and literal.endswith('"')):
        return None
    first = start + source.code[start:end].index('"')
    return source.text[first + 1:first + len(literal) - 1]


def flag_faults(source: Source, site: Open):
    """Why a named site's open is not close-on-exec and link-safe, or None."""
    if site.kind == "none":
        return f"{site.name} cannot be asked for O_CLOEXEC: open it with ::open"
    if site.kind == "mode":
        mode = mode_of(source, site)
        if mode is None:
            return f"{site.name} takes its mode as a string literal here, so it can be checked"
        if "e" not in mode:
            return f'the mode of {site.name} holds no "e" (O_CLOEXEC)'
        creates = "a" in mode or ("w" in mode and "x" not in mode)
        if site.name != "popen" and creates:
            return (f"the mode of {site.name} creates the file through a link there: open it "
                    "with ::open and O_NOFOLLOW")
        return None
    flags = set(FLAG.findall(source.code[site.opening:site.closing]))
    if not flags:
        return f"{site.name} spells its O_ flags in the call here, so they can be checked"
    if "O_CLOEXEC" not in flags:
        return f"{site.name} here takes no O_CLOEXEC"
    if "O_CREAT" in flags and not flags & {"O_NOFOLLOW", "O_EXCL"}:
        return f"{site.name} here creates the file without O_NOFOLLOW (a link there is not ours)"
    return None


def findings(text: str):
    """(line, reason) for each fault of one source file's opens."""
    source = Source(text)
    out = []
    used = set()
    for site in direct_opens(source):
        named = [n for n in marker_lines(source, site) if MARKER in source.comment(n)]
        if not named:
            out.append((site.line, "opens a file outside the reader of files read back"))
            continue
        used.update(named)
        fault = flag_faults(source, site)
        if fault:
            out.append((site.line, fault))
    for number in sorted(source.comments):
        if MARKER in source.comment(number) and number not in used:
            out.append((number, f'"{MARKER}" names no open that this check knows'))
    return sorted(set(out))


def sources(root: pathlib.Path):
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in SUFFIXES and path.is_file():
                relative = pathlib.PurePosixPath(path.relative_to(root).as_posix())
                if relative != READER:
                    yield relative, path


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    found = []
    for relative, path in sources(root):
        text = path.read_text(encoding="utf-8", errors="replace")
        lines = text.split("\n")
        for number, reason in findings(text):
            found.append(f"{relative}:{number}: {reason}: {lines[number - 1].strip()}")
    for place in found:
        print(place)
    if found:
        print(f"{len(found)} places open a file outside the reader of files read back "
              "(client/core/private_files.h) or open one without O_CLOEXEC; name an open "
              f'that reads nothing back with "{MARKER}" and why, and give it O_CLOEXEC '
              "(and O_NOFOLLOW where it creates the file)")
        return 1
    print("every file is read back through the reader of client/core/private_files.h")
    return 0


if __name__ == "__main__":
    sys.exit(main())
