#!/usr/bin/env python3
"""The runtime check fails on a README whose list lacks a needed package or holds one too many.

    check_runtime_packages_test.py --prefix PREFIX --readme README.md --tessdata FOLDER

Each case runs the check on the installed PREFIX with a copy of README whose "apt-get install"
list is changed, or with a tessdata folder that lacks the English data or holds data of its own.
"""

import argparse
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).with_name("check_runtime_packages.py")
arguments = None


def with_list(readme, change):
    """The README's text with its "apt-get install" list passed through change(set) -> set."""
    text = readme.read_text(encoding="utf-8")
    command = re.search(r"^ {4}apt-get install (?:.*\\\n)*.*$", text, re.M)
    words = set(command.group(0).replace("\\\n", " ").split()[2:])
    line = "    apt-get install " + " ".join(sorted(change(words)))
    return text[:command.start()] + line + text[command.end():]


class RuntimeCheck(unittest.TestCase):
    def run_check(self, readme_text, tessdata):
        with tempfile.TemporaryDirectory() as folder:
            readme = pathlib.Path(folder) / "README.md"
            readme.write_text(readme_text, encoding="utf-8")
            return subprocess.run([sys.executable, str(CHECK), "--prefix", str(arguments.prefix),
                                   "--readme", str(readme), "--tessdata", str(tessdata)],
                                  capture_output=True, text=True)

    def test_a_wrong_list_fails(self):
        cases = [
            ("a needed library left out", lambda words: words - {"libtesseract5"},
             "libtesseract5 is needed by "),
            ("the English data left out", lambda words: words - {"tesseract-ocr-eng"},
             "tesseract-ocr-eng is needed by the Tesseract bridge"),
            ("a package that nothing needs", lambda words: words | {"libboost-dev"},
             "the README lists libboost-dev, which nothing installed needs"),
            ("a package of every system", lambda words: words | {"libc6"},
             "the README lists libc6, which every system has"),
        ]
        for name, change, message in cases:
            with self.subTest(name):
                result = self.run_check(with_list(arguments.readme, change), arguments.tessdata)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)

    def test_missing_english_data_fails(self):
        with tempfile.TemporaryDirectory() as empty:
            result = self.run_check(with_list(arguments.readme, lambda words: words), empty)
        self.assertEqual(result.returncode, 1)
        self.assertIn("eng.traineddata, which does not exist", result.stderr)

    def test_english_data_that_no_package_owns_fails(self):
        # Its package left out of the list as well, so that nothing else is wrong.
        with tempfile.TemporaryDirectory() as folder:
            (pathlib.Path(folder) / "eng.traineddata").write_bytes(b"")
            result = self.run_check(
                with_list(arguments.readme, lambda words: words - {"tesseract-ocr-eng"}), folder)
        self.assertEqual(result.returncode, 1)
        self.assertIn("eng.traineddata, which no package owns", result.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--prefix", required=True, type=pathlib.Path)
    parser.add_argument("--readme", required=True, type=pathlib.Path)
    parser.add_argument("--tessdata", required=True, type=pathlib.Path)
    arguments, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
