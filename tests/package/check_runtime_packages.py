#!/usr/bin/env python3
"""Fails when the README's list of runtime packages differs from what the installed files need.

    check_runtime_packages.py --prefix PREFIX --readme README.md --tessdata FOLDER

The list is the README's command "apt-get install" in a code block, which may run on over lines
ended by a backslash. Every shared library and program installed in PREFIX is read: each library
that one names as needed (readelf) and that the prefix does not hold itself is found as the loader
finds it (ldd), and the Debian package that owns the file (dpkg -S) is needed. The jars and the
Java host need a Java runtime: the package that owns the program that `java` resolves to. The
Tesseract bridge reads English out of the box: Tesseract opens eng.traineddata in the tessdata
folder that the host hands the bridge, FOLDER, and the package that owns that file is needed. The
packages of every Debian system, the C and C++ runtimes and zlib, are left out of the list.
"""

import argparse
import functools
import os
import pathlib
import re
import shutil
import subprocess
import sys

BASE_SYSTEM = {"libc6", "libgcc-s1", "libstdc++6", "zlib1g"}
# The languages whose data the Tesseract bridge reads without the host supplying any.
TESSERACT_LANGUAGES = ["eng"]


def listed_packages(readme):
    """The packages of the README's "apt-get install" command."""
    lines = readme.read_text(encoding="utf-8").splitlines()
    starts = [i for i, line in enumerate(lines) if re.match(r"^ {4}apt-get install ", line)]
    if len(starts) != 1:
        sys.exit(f"{readme}: expected one indented 'apt-get install' line, found {len(starts)}")
    command = ""
    for line in lines[starts[0]:]:
        command += line.strip().removesuffix("\\") + " "
        if not line.endswith("\\"):
            break
    return {word for word in command.split()[2:] if not word.startswith("-")}


def installed_binaries(prefix):
    """The ELF files below the prefix, links left out."""
    for path in sorted(prefix.rglob("*")):
        if path.is_file() and not path.is_symlink():
            with path.open("rb") as file:
                if file.read(4) == b"\x7fELF":
                    yield path


def needed_names(binary):
    output = subprocess.run(["readelf", "-d", str(binary)], check=True, capture_output=True,
                            text=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", output)


def resolved_paths(binary):
    """The loader's answer for each needed name: a path, or None when it finds none."""
    environment = dict(os.environ, LC_ALL="C")
    output = subprocess.run(["ldd", str(binary)], check=True, capture_output=True, text=True,
                            env=environment).stdout
    paths = {}
    for name, path in re.findall(r"^\s*(\S+) => (.+?)(?: \(0x[0-9a-f]+\))?$", output, re.M):
        paths[name] = None if path == "not found" else pathlib.Path(path)
    # The dynamic loader itself is listed by its path alone.
    for path in re.findall(r"^\s*(/\S+) \(0x[0-9a-f]+\)$", output, re.M):
        paths[pathlib.Path(path).name] = pathlib.Path(path)
    return paths


@functools.cache
def owning_package(path):
    """The Debian package that owns the file, tried as found, resolved, and across /usr merging."""
    real = path.resolve()
    candidates = [path, real]
    for candidate in (path, real):
        text = str(candidate)
        candidates.append(pathlib.Path(text[4:] if text.startswith("/usr/") else "/usr" + text))
    for candidate in candidates:
        result = subprocess.run(["dpkg", "-S", str(candidate)], capture_output=True, text=True)
        for line in result.stdout.splitlines():
            if ": " in line and not line.startswith("diversion "):
                return line.split(": ", 1)[0].split(":")[0]
    return None


def tesseract_data(tessdata):
    """The data files that Tesseract opens for the bridge, as it names them: FOLDER/LANG.traineddata."""
    return [tessdata / f"{language}.traineddata" for language in TESSERACT_LANGUAGES]


def data_packages(files, packages, problems):
    """Adds the owner of each data file to the needed packages."""
    for path in files:
        if not path.is_file():
            problems.append(f"the Tesseract bridge reads {path}, which does not exist")
            continue
        package = owning_package(path)
        if package is None:
            problems.append(f"the Tesseract bridge reads {path}, which no package owns")
        else:
            packages.setdefault(package, set()).add("the Tesseract bridge")


def compare(listed, needed):
    """What is wrong with the README's list, given the needed packages and what needs each."""
    problems = []
    for package in sorted(needed.keys() - BASE_SYSTEM - listed):
        problems.append(f"{package} is needed by {', '.join(sorted(needed[package]))}, "
                        "and the README does not list it")
    for package in sorted(listed - needed.keys()):
        problems.append(f"the README lists {package}, which nothing installed needs")
    for package in sorted(listed & BASE_SYSTEM):
        problems.append(f"the README lists {package}, which every system has")
    return problems


def needed_packages(prefix):
    packages, problems = {}, []
    for binary in installed_binaries(prefix):
        paths = resolved_paths(binary)
        for name in needed_names(binary):
            path = paths.get(name)
            if path is None:
                problems.append(f"{binary.name} needs {name}, which the loader does not find")
            elif prefix not in path.resolve().parents:
                package = owning_package(path)
                if package is None:
                    problems.append(f"{binary.name} needs {path}, which no package owns")
                else:
                    packages.setdefault(package, set()).add(binary.name)
    if any(prefix.glob("share/java/*.jar")):
        java = shutil.which("java")
        package = owning_package(pathlib.Path(java)) if java else None
        if package is None:
            problems.append("the jars need a Java runtime, and no package gives `java`")
        else:
            packages.setdefault(package, set()).add("the jars")
    return packages, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--prefix", required=True, type=pathlib.Path)
    parser.add_argument("--readme", required=True, type=pathlib.Path)
    parser.add_argument("--tessdata", required=True, type=pathlib.Path,
                        help="the folder of Tesseract's data that the host hands the bridge")
    arguments = parser.parse_args()
    prefix = arguments.prefix.resolve()

    listed = listed_packages(arguments.readme)
    needed, problems = needed_packages(prefix)
    data_packages(tesseract_data(arguments.tessdata), needed, problems)
    problems += compare(listed, needed)
    for problem in problems:
        print(problem, file=sys.stderr)
    if not problems:
        print(f"{len(listed)} packages, as the README lists them")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
