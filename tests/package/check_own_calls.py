#!/usr/bin/env python3
"""Fails when an installed shared library reaches a function that it defines itself by name.

    check_own_calls.py --prefix PREFIX --readelf READELF

A library's call to one of its own exported functions that goes through the procedure linkage
table, or an address of one taken through the global offset table or a data relocation, is bound
when the library is loaded, to whatever comes first in the search order: a host that defines a
function of that name, or links a library that does, would then replace the library's own. Each
library must bind those at link time. Names that the library does not define itself (the C and C++
runtime, the libraries below it) stay for the loader to bind, and so do data symbols, whose one
copy the libraries share.
"""

import argparse
import pathlib
import subprocess
import sys


def readelf(program, *arguments):
    result = subprocess.run([program, "--wide", *arguments], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{program} {' '.join(arguments)} failed:\n{result.stderr}")
    return result.stdout.splitlines()


def defined_functions(program, library):
    """The names of the functions that the library exports and defines itself."""
    names = set()
    for line in readelf(program, "--dyn-syms", str(library)):
        # Num: Value Size Type Bind Vis Ndx Name
        fields = line.split()
        if len(fields) >= 8 and fields[0].endswith(":") and fields[3] in ("FUNC", "IFUNC"):
            if fields[6] != "UND":
                names.add(fields[7].split("@")[0])
    return names


def relocated_names(program, library):
    """Each symbol that a dynamic relocation of the library names, with the relocation's type."""
    named = []
    for line in readelf(program, "--relocs", str(library)):
        # Offset Info Type Symbol's-Value Symbol's-Name + Addend
        fields = line.split()
        if len(fields) >= 5 and fields[2].startswith("R_") and not fields[4].startswith("+"):
            named.append((fields[4].split("@")[0], fields[2]))
    return named


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True, type=pathlib.Path)
    parser.add_argument("--readelf", required=True)
    arguments = parser.parse_args()

    libraries = sorted(
        path for path in arguments.prefix.rglob("*.so*") if path.is_file() and not path.is_symlink()
    )
    if not libraries:
        sys.exit(f"No shared library is installed in {arguments.prefix}")
    failures = []
    for library in libraries:
        own = defined_functions(arguments.readelf, library)
        relocated = relocated_names(arguments.readelf, library)
        bound_late = sorted({(name, kind) for name, kind in relocated if name in own})
        print(f"{library.name}: {len(own)} functions defined, {len(bound_late)} reached by name")
        failures += [f"{library.name}: {kind} {name}" for name, kind in bound_late]
    if failures:
        print("These libraries reach functions of their own through the loader:", file=sys.stderr)
        print("\n".join(failures), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
