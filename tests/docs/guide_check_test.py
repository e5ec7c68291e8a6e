#!/usr/bin/env python3
"""The guide checker on small trees: a method without a section and a key
the sources never write are found, a key only in a comment or unquoted does
not count, and a guide in step passes."""
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import guide_check  # noqa: E402

IDL = """interface IzorPlugin : IDispatch {
    [id(1)] HRESULT tavInit([out, retval] VARIANT* retVal);
    [id(2)] HRESULT tavGetVersion([out, retval] VARIANT* result);
};
"""
SOURCE = """// "inComment" is mentioned here as well as in code
r.Property("version") = JSObject(1);
constexpr char kKey[] = "pluginRetCode";
int plain = 0;  // plainWord
"""

CASES = [
    # name, reference text, expected fault fragments
    ("in step", "### tavInit\nKeys: `\"pluginRetCode\"`\n### tavGetVersion\nKeys: `\"version\"`\n", []),
    ("method without a section", "### tavInit\n", ["no section for tavGetVersion"]),
    ("section as a lower heading", "### tavInit\n#### tavGetVersion\n", ["no section for tavGetVersion"]),
    ("key written nowhere", "### tavInit\n### tavGetVersion\nKeys: `\"versionNumber\"`\n",
     ['reference.md:3: "versionNumber" is written nowhere']),
    ("key only unquoted in a comment", "### tavInit\n### tavGetVersion\n`\"plainWord\"`\n",
     ['"plainWord" is written nowhere']),
]


def run_case(reference):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / "resources").mkdir()
        (root / "resources" / "zorActiveX.idl").write_text(IDL, encoding="utf-8")
        (root / "source" / "agent").mkdir(parents=True)
        (root / "source" / "agent" / "Keys.cpp").write_text(SOURCE, encoding="utf-8")
        (root / "docs").mkdir()
        (root / "docs" / "reference.md").write_text(reference, encoding="utf-8")
        return guide_check.faults(root)


def main():
    failed = 0
    for name, reference, expected in CASES:
        found = run_case(reference)
        ok = len(found) == len(expected) and all(any(part in f for f in found) for part in expected)
        if not ok:
            failed += 1
            print(f"{name}: expected {expected}, found {found}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
