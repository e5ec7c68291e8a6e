#!/usr/bin/env python3
"""Keeps the page author's guide in step with the code.

Every method of the type library has a section "### name" in
docs/reference.md, and every quoted name the guide writes as code (`"key"`)
is written by the sources (source/**/*.cpp, *.h) as that text in double
quotes. Usage: guide_check.py REPO_ROOT; exit status 1 with one line per
fault.
"""
import pathlib
import re
import sys

METHOD = re.compile(r"HRESULT\s+(\w+)\s*\(")
SECTION = re.compile(r"^### (\w+)\s*$", re.MULTILINE)
QUOTED_CODE = re.compile(r'`"([A-Za-z_][A-Za-z0-9_]*)"`')


def type_library_methods(root):
    return METHOD.findall((root / "resources" / "zorActiveX.idl").read_text(encoding="utf-8"))


def guide_pages(root):
    return sorted((root / "docs").glob("*.md"))


def source_texts(root):
    texts = set()
    for path in sorted((root / "source").rglob("*")):
        if path.suffix in (".cpp", ".h"):
            texts.update(re.findall(r'"([A-Za-z_][A-Za-z0-9_]*)"', path.read_text(encoding="utf-8")))
    return texts


def faults(root):
    found = []
    reference = root / "docs" / "reference.md"
    sections = set(SECTION.findall(reference.read_text(encoding="utf-8"))) if reference.exists() else set()
    for method in type_library_methods(root):
        if method not in sections:
            found.append(f"docs/reference.md: no section for {method}")
    written = source_texts(root)
    for page in guide_pages(root):
        for number, line in enumerate(page.read_text(encoding="utf-8").splitlines(), 1):
            for key in QUOTED_CODE.findall(line):
                if key not in written:
                    found.append(f"docs/{page.name}:{number}: \"{key}\" is written nowhere in source/")
    return found


def main(argv):
    if len(argv) != 2:
        print("usage: guide_check.py REPO_ROOT", file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1])
    if not type_library_methods(root):
        print("resources/zorActiveX.idl: no methods found", file=sys.stderr)
        return 1
    found = faults(root)
    for fault in found:
        print(fault, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
