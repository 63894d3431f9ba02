#!/usr/bin/env python3
"""Tests of file_reads.py: which lines it reports, over small sources and a small tree."""
import importlib.util
import pathlib
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
LINT = pathlib.Path(__file__).resolve().with_name("file_reads.py")
_spec = importlib.util.spec_from_file_location("file_reads", LINT)
file_reads = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(file_reads)

OUTSIDE = "opens a file outside the reader of files read back"


def reported(source: str):
    return [(line, reason) for line, reason in file_reads.findings(source)]


class DirectOpens(unittest.TestCase):
    # (what, source, the lines reported as opens outside the reader)
    REPORTED = [
        ("::open", "int fd = ::open(p, O_RDONLY);\n", [1]),
        ("open with its flags on the next line", "int fd = open(p,\n    O_RDONLY);\n", [1]),
        ('a "//" string before ::open', 'f("a//b"); int fd = ::open(p, O_RDONLY);\n', [1]),
        ("a quote in a character literal before ::open",
         "f('\"'); int fd = ::open(p, O_RDONLY);\n", [1]),
        ("a raw string with // and a quote before ::open",
         'f(R"x(a//b")x"); int fd = ::open(p, O_RDONLY);\n', [1]),
        ("a raw string over lines before ::open", 'f(R"(\n// )"); ::open(p, O_RDONLY);\n', [2]),
        ("a block comment before ::open", "/* a */ int fd = ::open(p, O_RDONLY);\n", [1]),
        ("a digit separator before ::open", "int n = 1'000; int fd = ::open(p, O_RDONLY);\n", [1]),
        ("fopen64", 'FILE* f = fopen64(p, "re");\n', [1]),
        ("std::fopen", 'FILE* f = std::fopen(p, "re");\n', [1]),
        ("freopen", 'freopen(p, "r", stdin);\n', [1]),
        ("std::filebuf::open",
         "std::filebuf buffer;\nbuffer.std::filebuf::open(p, std::ios::in);\n", [1, 2]),
        ("std::ifstream", "std::ifstream in(p);\n", [1]),
        ("std::wifstream", "std::wifstream in(p);\n", [1]),
        ("std::basic_fstream", "std::basic_fstream<char> in(p);\n", [1]),
        ("syscall(SYS_openat)", "long fd = syscall(SYS_openat, AT_FDCWD, p, O_RDONLY);\n", [1]),
        ("syscall(__NR_open) over lines", "long fd = ::syscall(\n    __NR_open, p, flags);\n", [1]),
        ("openat", "int fd = ::openat(dir, p, O_RDONLY);\n", [1]),
        ("openat2", "long fd = openat2(dir, p, &how, sizeof how);\n", [1]),
        ("open_by_handle_at", "int fd = open_by_handle_at(mount, handle, flags);\n", [1]),
        ("creat", "int fd = creat(p, 0600);\n", [1]),
        ("popen", 'FILE* f = popen(command, "r");\n', [1]),
        ("std::filesystem::copy_file", "std::filesystem::copy_file(from, to);\n", [1]),
        ("copy_file through an alias", "namespace fs = std::filesystem;\nfs::copy_file(a, b);\n",
         [2]),
        ("std::filesystem::copy", "std::filesystem::copy(from, to);\n", [1]),
        ("copy through an alias", "namespace fs = std::filesystem;\nfs::copy(from, to);\n", [2]),
        ("g_file_get_contents", "g_file_get_contents(p, &text, &size, &error);\n", [1]),
        ("g_key_file_load_from_file", "g_key_file_load_from_file(keys, p, G_KEY_FILE_NONE, &e);\n",
         [1]),
        ("g_open", "int fd = g_open(p, O_RDONLY, 0);\n", [1]),
        ("g_mapped_file_new", "GMappedFile* m = g_mapped_file_new(p, FALSE, &e);\n", [1]),
        ("BIO_new_file", 'BIO* b = BIO_new_file(p, "r");\n', [1]),
        ("simdjson's padded_string::load", "auto json = simdjson::padded_string::load(p);\n", [1]),
        ("an open inside a macro", "#define OPEN(p) ::open(p, O_RDONLY)\n", [1]),
    ]

    # (what, source): nothing reported
    ALLOWED = [
        ("a member decoder.open", "auto d = decoder.open(data, O_RDONLY);\n"),
        ("a member over lines", "auto d = decoder\n    .open(data, O_RDONLY);\n"),
        ("a member through a pointer", "auto d = decoder->open(data, O_RDONLY);\n"),
        ("a type's own open", "auto d = ImageDecoder::open(bytes, O_RDONLY);\n"),
        ("a function of ours called open", "return open(output, *arguments);\n"),
        ("a declaration of ours called open",
         "std::optional<Message> open(const JSONValue& body);\n"),
        ("a name that ends in open", "udatpg_open(locale, &status);\n"),
        ("an open in a string", 'log("::open(p, O_RDONLY) and std::ifstream");\n'),
        ("an open in a comment", "int n = 1;  // then ::open(p, O_RDONLY)\n"),
        ("an open in a block comment over lines",
         "/* std::ifstream in(p);\n   ::open(p, O_RDONLY); */\n"),
        ("an open in a comment after a string", 'f("a"); // ::open(p, O_RDONLY)\n'),
        ("an include of <fstream>", "#include <fstream>\n"),
        ("a check for <fstream>", "#if __has_include(<fstream>)\n#endif\n"),
        ("a writer stream", "std::ofstream out(p);\n"),
        ("std::copy", "std::copy(a.begin(), a.end(), out);\n"),
        ("a member copy_file", "store.copy_file(a, b);\n"),
        ("a load of an atomic", "const int n = count.load();\n"),
        ("a syscall of another number", "long id = syscall(SYS_gettid);\n"),
        ("an opened here: site above its statement",
         "// opened here: the lock file, locked, never read.\n"
         "const int fd = ::open(p, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);\n"),
        ("an opened here: site on its line",
         "int fd = ::open(p, O_WRONLY | O_APPEND | O_CLOEXEC);  // opened here: a log\n"),
        ("an opened here: site over lines, named on its last",
         "const FileHandle file(\n    ::open(p, O_RDONLY | O_CLOEXEC));  // opened here: sent\n"),
        ("an opened here: site in a comment block above an if",
         "}\n// The folder is synced (opened here: a folder,\n// synced, not read).\n"
         "if (const int dir = ::open(folder,\n"
         "                          O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {\n"),
        ("an opened here: site that creates with O_EXCL",
         "// opened here: a new temporary file, written.\n"
         "const int fd = ::open(p, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);\n"),
        ("an opened here: fopen with e and x",
         '// opened here: a report, written.\nFILE* f = fopen(p, "wxe");\n'),
        ("an opened here: popen with e",
         '// opened here: a command\'s output.\nFILE* f = popen(c, "re");\n'),
    ]

    def test_each_direct_open_is_reported_on_its_line(self):
        for what, source, lines in self.REPORTED:
            with self.subTest(what):
                self.assertEqual(reported(source), [(line, OUTSIDE) for line in lines])

    def test_allowed_forms_are_not_reported(self):
        for what, source in self.ALLOWED:
            with self.subTest(what):
                self.assertEqual(reported(source), [])

    def test_a_marker_names_only_the_statement_below_it(self):
        source = ("// opened here: the lock file.\n"
                  "const int lock = ::open(p, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);\n"
                  "const int other = ::open(q, O_RDONLY | O_CLOEXEC);\n"
                  "// opened here: a folder, synced.\n"
                  "\n"
                  "const int dir = ::open(f, O_RDONLY | O_DIRECTORY | O_CLOEXEC);\n")
        self.assertEqual(reported(source), [
            (3, OUTSIDE),
            (4, '"opened here:" names no open that this check knows'),
            (6, OUTSIDE),
        ])


class OpenedHereFlags(unittest.TestCase):
    # (what, the open below an "opened here:" comment, what is reported about it)
    FAULTS = [
        ("no O_CLOEXEC", "int fd = ::open(p, O_RDONLY | O_DIRECTORY);",
         "open here takes no O_CLOEXEC"),
        ("no O_CLOEXEC, the flags on a later line", "int fd = ::open(p,\n    O_RDONLY | O_NOCTTY);",
         "open here takes no O_CLOEXEC"),
        ("a lock file created without O_NOFOLLOW",
         "int fd = ::open(p, O_RDWR | O_CREAT | O_CLOEXEC, 0600);",
         "open here creates the file without O_NOFOLLOW (a link there is not ours)"),
        ("flags out of sight", "int fd = ::open(p, flags);",
         "open spells its O_ flags in the call here, so they can be checked"),
        ("openat without O_CLOEXEC", "int fd = ::openat(dir, p, O_RDONLY);",
         "openat here takes no O_CLOEXEC"),
        ("syscall without O_CLOEXEC", "long fd = syscall(SYS_openat, dir, p, O_RDONLY);",
         "syscall here takes no O_CLOEXEC"),
        ("fopen without e", 'FILE* f = fopen(p, "r");',
         'the mode of fopen holds no "e" (O_CLOEXEC)'),
        ("fopen that creates without x", 'FILE* f = fopen(p, "we");',
         "the mode of fopen creates the file through a link there: open it with ::open and "
         "O_NOFOLLOW"),
        ("fopen that appends", 'FILE* f = fopen(p, "ae");',
         "the mode of fopen creates the file through a link there: open it with ::open and "
         "O_NOFOLLOW"),
        ("fopen with a mode out of sight", "FILE* f = fopen(p, mode);",
         "fopen takes its mode as a string literal here, so it can be checked"),
        ("popen without e", 'FILE* f = popen(c, "r");',
         'the mode of popen holds no "e" (O_CLOEXEC)'),
        ("a stream", "std::ifstream in(p);",
         "ifstream cannot be asked for O_CLOEXEC: open it with ::open"),
        ("creat", "int fd = creat(p, 0600);",
         "creat cannot be asked for O_CLOEXEC: open it with ::open"),
        ("openat2", "long fd = openat2(dir, p, &how, sizeof how);",
         "openat2 cannot be asked for O_CLOEXEC: open it with ::open"),
        ("GLib's reader", "g_file_get_contents(p, &text, &size, &error);",
         "g_file_get_contents cannot be asked for O_CLOEXEC: open it with ::open"),
    ]

    def test_a_named_site_without_its_flags_is_reported(self):
        for what, open_line, fault in self.FAULTS:
            with self.subTest(what):
                source = "// opened here: a file, not read back.\n" + open_line + "\n"
                self.assertEqual(reported(source), [(2, fault)])


class Tree(unittest.TestCase):
    def test_every_source_suffix_is_read_and_the_reader_itself_is_not(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            files = {
                "client/a/reads.cc": "int fd = ::open(p, O_RDONLY);\n",
                "client/a/reads.hpp": "inline FILE* f() { return fopen64(p, \"re\"); }\n",
                "tools/b/reads.cpp": "std::ifstream in(p);\n",
                "extensions/c/reads.h": "g_file_get_contents(p, &t, &n, &e);\n",
                "contract/reads.cpp": "std::filesystem::copy_file(a, b);\n",
                "client/core/private_files.cpp": "int fd = ::open(p, flags);\n",
                "client/a/notes.txt": "::open(p, O_RDONLY)\n",
                "tests/d/reads.cpp": "int fd = ::open(p, O_RDONLY);\n",
            }
            for name, text in files.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text, encoding="utf-8")
            run = subprocess.run([sys.executable, str(LINT), str(root)], capture_output=True,
                                 text=True, check=False)
            self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
            places = sorted(line.split(": ", 1)[0] for line in run.stdout.splitlines()
                            if ": " in line and line[0].isalpha() and line.split(":")[1].isdigit())
            self.assertEqual(places, ["client/a/reads.cc:1", "client/a/reads.hpp:1",
                                      "contract/reads.cpp:1", "extensions/c/reads.h:1",
                                      "tools/b/reads.cpp:1"])

    def test_a_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "client").mkdir()
            (root / "client/clean.cpp").write_text("auto d = decoder.open(data);\n",
                                                   encoding="utf-8")
            run = subprocess.run([sys.executable, str(LINT), str(root)], capture_output=True,
                                 text=True, check=False)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main()
