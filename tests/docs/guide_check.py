#!/usr/bin/env python3
"""Keeps the page author's guide in step with the code.

Every method of the type library has a section "### name" in
docs/reference.md; every quoted name the guide writes as code (`"key"`) is
written by the sources (source/**/*.cpp, *.h) as that text in double quotes;
and every code a method's section lists after "Codes:" is a "pluginRetCode"
the sources can write for that method: a `RetCode::` constant
(source/control/PluginRetCode.h) used in the body of `CzorPlugin::method` or
of a function it reaches through its calls. Usage: guide_check.py REPO_ROOT;
exit status 1 with one line per fault.
"""
import pathlib
import re
import sys

from source_calls import reachable_codes, retcode_values

METHOD = re.compile(r"HRESULT\s+(\w+)\s*\(")
SECTION = re.compile(r"^### (\w+)\s*$", re.MULTILINE)
QUOTED_CODE = re.compile(r'`"([A-Za-z_][A-Za-z0-9_]*)"`')
# "Codes: 0, 10, 12 (empty name), 13." up to the end of its sentence.
CODES = re.compile(r"\bCodes:((?:[^.(]|\([^)]*\))*)")
PARENTHESES = re.compile(r"\([^)]*\)")
NUMBER = re.compile(r"\b\d+\b")


def type_library_methods(root):
    return METHOD.findall((root / "resources" / "zorActiveX.idl").read_text(encoding="utf-8"))


def guide_pages(root):
    return sorted((root / "docs").glob("*.md"))


def source_files(root):
    return [path for path in sorted((root / "source").rglob("*")) if path.suffix in (".cpp", ".h")]


def source_texts(root):
    texts = set()
    for path in source_files(root):
        texts.update(re.findall(r'"([A-Za-z_][A-Za-z0-9_]*)"', path.read_text(encoding="utf-8")))
    return texts


def sections(reference_text):
    """Section name -> (line number of its heading, its text)."""
    found = {}
    matches = list(SECTION.finditer(reference_text))
    for match, following in zip(matches, matches[1:] + [None]):
        end = following.start() if following else len(reference_text)
        line = reference_text.count("\n", 0, match.start()) + 1
        found[match.group(1)] = (line, reference_text[match.end():end])
    return found


def documented_codes(section_text):
    codes = []
    for listing in CODES.findall(section_text):
        codes.extend(int(n) for n in NUMBER.findall(PARENTHESES.sub("", listing)))
    return codes


def code_faults(root, reference_sections, methods):
    names = retcode_values(root)
    if not names:
        return ["source/control/PluginRetCode.h: no RetCode constants found"]
    possible = reachable_codes(source_files(root), methods, names)
    found = []
    for method in methods:
        if method not in reference_sections:
            continue
        line, text = reference_sections[method]
        for code in documented_codes(text):
            if code not in possible.get(method, set()):
                found.append(f"docs/reference.md:{line}: {method} lists code {code}, which the sources never write for it")
    return found


def faults(root):
    found = []
    reference = root / "docs" / "reference.md"
    reference_sections = sections(reference.read_text(encoding="utf-8")) if reference.exists() else {}
    methods = type_library_methods(root)
    for method in methods:
        if method not in reference_sections:
            found.append(f"docs/reference.md: no section for {method}")
    written = source_texts(root)
    for page in guide_pages(root):
        for number, line in enumerate(page.read_text(encoding="utf-8").splitlines(), 1):
            for key in QUOTED_CODE.findall(line):
                if key not in written:
                    found.append(f"docs/{page.name}:{number}: \"{key}\" is written nowhere in source/")
    found.extend(code_faults(root, reference_sections, methods))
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
