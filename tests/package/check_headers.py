#!/usr/bin/env python3
"""Fails when an installed header declares a function that no installed library defines.

    check_headers.py --prefix PREFIX --clang CLANG --nm NM [--c-header H]... [-isystem DIR]...

All installed C++ headers are compiled together against the prefix alone, so a header that includes
one that is not installed fails here too. Clang's syntax tree gives the mangled name of every
function that a host would call but cannot see the body of: not inline, not a template, not pure,
deleted or defaulted, and with no definition in the headers. The members of the class templates
that the headers instantiate count when their template declares them without a body, and static
data members that are defined nowhere in the headers count as well. Each name must be among the
defined, exported symbols of the installed shared libraries and static archives.
"""

import argparse
import json
import pathlib
import subprocess
import sys
import tempfile

FUNCTIONS = {
    "FunctionDecl",
    "CXXMethodDecl",
    "CXXConstructorDecl",
    "CXXDestructorDecl",
    "CXXConversionDecl",
}
BODIES = {"CompoundStmt", "CXXTryStmt"}
SCOPES = {"TranslationUnitDecl", "NamespaceDecl", "LinkageSpecDecl"}
NAMES = {"NamespaceDecl", "CXXRecordDecl"}  # the scopes that make up a class's mangled name
# The namespaces of the C++ libraries; the C header is read whole.
NAMESPACES = ["tavex", "webshell"]


def parse_objects(text):
    """The JSON objects that a filtered dump writes one after the other."""
    decoder = json.JSONDecoder()
    position, objects = 0, []
    while True:
        while position < len(text) and text[position].isspace():
            position += 1
        if position == len(text):
            return objects
        value, position = decoder.raw_decode(text, position)
        objects.append(value)


def dump(clang, language, source, flags, dump_filter=None):
    command = [clang, "-x", language, "-fsyntax-only", "-Xclang", "-ast-dump=json"]
    if language == "c++":
        command.append("-std=c++20")
    if dump_filter:
        command += ["-Xclang", f"-ast-dump-filter={dump_filter}"]
    result = subprocess.run(command + flags + [source], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"The installed headers do not compile on their own:\n{result.stderr}")
    return parse_objects(result.stdout)


class Declarations:
    """Walks the dumps in their order, which is the order in which clang elides repeated files."""

    def __init__(self, headers_root):
        self.headers_root = headers_root
        self.file = None
        self.declared_in = None  # the file of the node being visited
        self.required = {}  # mangled name -> the header that declares it
        self.defined = set()
        self.bodiless_members = {}  # class template -> names declared without a body

    def track_file(self, node):
        if isinstance(node, dict):
            if "offset" in node and "file" in node:
                self.file = node["file"]
            for value in node.values():
                self.track_file(value)
        elif isinstance(node, list):
            for value in node:
                self.track_file(value)

    def visit(self, node, context=()):
        kind = node.get("kind")
        self.track_file(node.get("loc"))
        self.declared_in = self.file
        self.track_file(node.get("range"))
        inner = node.get("inner", [])
        if kind == "NamespaceDecl" and "name" not in node:
            self.track_file(inner)  # internal linkage
            return
        if kind in ("FunctionTemplateDecl", "ClassTemplatePartialSpecializationDecl"):
            self.track_file(inner)
            return
        if kind == "ClassTemplateDecl":
            self.visit_template(node, context)
            return
        if kind in FUNCTIONS:
            self.visit_function(node, context)
            self.track_file(inner)
            return
        if kind == "VarDecl":
            self.visit_variable(node, context)
        if kind == "CXXRecordDecl" and node.get("completeDefinition"):
            self.visit_class(node, context)
        for child in inner:
            self.visit(child, context + (node,))

    def in_headers(self):
        file = self.declared_in
        return file is not None and pathlib.Path(file).is_relative_to(self.headers_root)

    def is_defined_here(self, node):
        return (
            node.get("inline")
            or node.get("constexpr")
            or node.get("pure")
            or node.get("explicitlyDeleted")
            or node.get("explicitlyDefaulted")
            or node.get("isImplicit")
            or any(child.get("kind") in BODIES for child in node.get("inner", []))
        )

    def visit_function(self, node, context):
        name = node.get("mangledName")
        if not name or not self.in_headers():
            return
        if self.is_defined_here(node):
            self.defined.add(name)
            return
        if node["kind"] == "FunctionDecl" and node.get("storageClass") == "static":
            return
        owner = context[-1] if context else {}
        if owner.get("kind") == "ClassTemplateSpecializationDecl":
            # Only what the template itself leaves to an explicit instantiation.
            bodiless = self.bodiless_members.get(owner.get("name"), set())
            if member_key(node) not in bodiless:
                return
        self.required.setdefault(name, self.declared_in)

    def visit_variable(self, node, context):
        name = node.get("mangledName")
        if not name or not self.in_headers():
            return
        if node.get("constexpr") or node.get("inline") or "init" in node:
            self.defined.add(name)
            return
        owner_kind = context[-1].get("kind") if context else None
        storage = node.get("storageClass")
        static_member = owner_kind == "CXXRecordDecl" and storage == "static"
        declared_elsewhere = owner_kind in SCOPES and storage == "extern"
        if static_member or declared_elsewhere:
            self.required.setdefault(name, self.declared_in)

    def visit_class(self, node, context):
        """A class whose first virtual function is defined out of line has its virtual table and
        type information there, which a host needs to construct or derive from it."""
        path = [scope.get("name") for scope in context[1:] if scope.get("kind") in NAMES]
        if context[:1] and context[0].get("kind") in NAMES:
            path.insert(0, context[0].get("name"))
        if not self.in_headers() or None in path + [node.get("name")]:
            return
        if any(scope.get("kind") not in NAMES | SCOPES for scope in context):
            return  # inside a template
        for member in node.get("inner", []):
            key = member.get("kind") in FUNCTIONS and is_virtual(member)
            if key and not self.is_defined_here(member):
                nested = "".join(f"{len(name)}{name}" for name in path + [node["name"]])
                for table in ("_ZTV", "_ZTI"):
                    self.required.setdefault(f"{table}N{nested}E", self.declared_in)
                return

    def visit_template(self, node, context):
        for child in node.get("inner", []):
            if child.get("kind") == "CXXRecordDecl":
                bodiless = self.bodiless_members.setdefault(node.get("name"), set())
                for member in child.get("inner", []):
                    if member.get("kind") in FUNCTIONS and not self.is_defined_here(member):
                        bodiless.add(member_key(member))
                self.track_file(child)
            elif child.get("kind") == "ClassTemplateSpecializationDecl":
                self.visit(child, context + (node,))
            else:
                self.track_file(child)


def is_virtual(node):
    return node.get("virtual") or any(
        child.get("kind") in ("OverrideAttr", "FinalAttr") for child in node.get("inner", []))


def member_key(node):
    """Constructors and destructors by their kind, as a template's and an instance's names differ."""
    if node["kind"] in ("CXXConstructorDecl", "CXXDestructorDecl"):
        return node["kind"]
    return node.get("name")


def exported_symbols(nm, library_root):
    symbols = set()
    for library in sorted(library_root.iterdir()):
        if library.is_symlink() or not (".so" in library.name or library.suffix == ".a"):
            continue
        command = [nm, "--defined-only", "--extern-only"]
        if library.suffix != ".a":
            command.append("--dynamic")
        listing = subprocess.run(command + [str(library)], capture_output=True, text=True,
                                 check=True).stdout
        for line in listing.splitlines():
            words = line.split()
            if len(words) == 3:
                symbols.add(words[2].split("@")[0])
    return symbols


def demangled(names):
    result = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    lines = result.stdout.splitlines() if result.returncode == 0 else []
    return lines if len(lines) == len(names) else list(names)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True, type=pathlib.Path)
    parser.add_argument("--clang", required=True)
    parser.add_argument("--nm", required=True)
    parser.add_argument("--c-header", action="append", default=[])
    parser.add_argument("-isystem", action="append", default=[], dest="system")
    arguments = parser.parse_args()

    headers_root = (arguments.prefix / "include" / "docsight").resolve()
    flags = [f"-I{headers_root}"]
    for folder in arguments.system:
        flags += ["-isystem", folder]
    headers = sorted(headers_root.rglob("*.h"))
    c_headers = [headers_root / header for header in arguments.c_header]
    declarations = Declarations(headers_root)

    with tempfile.TemporaryDirectory() as folder:
        source = pathlib.Path(folder) / "headers.cpp"
        source.write_text("".join(f'#include "{header}"\n' for header in headers))
        for namespace in NAMESPACES:
            for node in dump(arguments.clang, "c++", str(source), flags, namespace):
                declarations.visit(node)
        source = pathlib.Path(folder) / "headers.c"
        source.write_text("".join(f'#include "{header}"\n' for header in c_headers))
        for node in dump(arguments.clang, "c", str(source), flags):
            declarations.visit(node)

    symbols = exported_symbols(arguments.nm, arguments.prefix / "lib")
    missing = sorted(set(declarations.required) - declarations.defined - symbols)
    print(f"{len(declarations.required)} declarations in {len(headers)} installed headers")
    if missing:
        print("Declared in an installed header but defined by no installed library:")
        for name, readable in zip(missing, demangled(missing)):
            header = pathlib.Path(declarations.required[name]).relative_to(headers_root)
            print(f"  {header}: {readable}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
