#!/usr/bin/env python3
"""The guide checker on small trees: a method without a section, a key the
sources never write and a code the sources never write for the method are
found; a key or code only in a comment, unquoted, or in a remark does not
count; codes reached through calls, constructors and typed members count
for their method alone; and a guide in step passes."""
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
from checks import fault_cases_status  # noqa: E402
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
RETCODES = """namespace RetCode {
constexpr int32_t Success = 0;
constexpr int32_t LibraryNotLoaded = 10;
constexpr int32_t EntryPointMissing = 11;
constexpr int32_t Unexpected = 13;
constexpr int32_t UpdateOverdue = 17;
constexpr int32_t TokenExists = 18;
}
"""
# tavInit reaches 0 and 17 through the agent's Init, 18 through a constructor
# and 13 through a function handed on by name; the display's Init (10, 11)
# and a comment (10) are not its.
METHODS = """namespace OrvexWebAPI {
namespace {
void Fail(JSObject& r) { r.Property(kPluginRetCode) = JSObject(RetCode::Unexpected); }
}
class CZORPluginTAV {
    void Init(JSObject& r) { r.Property(kPluginRetCode) = JSObject(RetCode::UpdateOverdue); }
};
struct Store {
    Store() : file_(Open()) {}
    Handle file_;
};
Handle Open() { throw CPluginException(RetCode::TokenExists); }
void CZORPluginMEK::Init(JSObject& r) { Admit(r, RetCode::EntryPointMissing); }
STDMETHODIMP CzorPlugin::tavInit(VARIANT* retVal) {
    // RetCode::LibraryNotLoaded is the display's
    return RunResultMethod(retVal, [this](JSObject& r) {
        const Store store;
        agent_.Init(r);
        Run(Fail);
        r.Property(kPluginRetCode) = JSObject(RetCode::Success);
    });
}
STDMETHODIMP CzorPlugin::tavGetVersion(VARIANT* result) { return RunResultMethod(result, [](JSObject&) {}); }
}
"""
MEMBERS = """class CzorPlugin {
    CZORPluginTAV agent_;
    std::unique_ptr<CZORPluginMEK> display_;
};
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
    ("codes reached through calls", "### tavInit\nCodes: 0, 13, 17, 18 (a file exists).\n### tavGetVersion\n", []),
    ("code of another class's member", "### tavInit\nCodes: 0, 11.\n### tavGetVersion\n",
     ["reference.md:1: tavInit lists code 11, which the sources never write for it"]),
    ("code only in a comment", "### tavInit\nCodes: 10, 17.\n### tavGetVersion\n", ["tavInit lists code 10"]),
    ("code of another method", "### tavInit\n### tavGetVersion\nKeys: none.\nCodes: 0, 17.\n",
     ["reference.md:2: tavGetVersion lists code 0", "tavGetVersion lists code 17"]),
    ("remark and later sentence not codes", "### tavInit\nCodes: 0, 17 (not 11). Answers 10 never.\n### tavGetVersion\n",
     []),
]


def run_case(reference):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / "resources").mkdir()
        (root / "resources" / "zorActiveX.idl").write_text(IDL, encoding="utf-8")
        (root / "source" / "agent").mkdir(parents=True)
        (root / "source" / "agent" / "Keys.cpp").write_text(SOURCE, encoding="utf-8")
        (root / "source" / "control").mkdir()
        (root / "source" / "control" / "PluginRetCode.h").write_text(RETCODES, encoding="utf-8")
        (root / "source" / "control" / "Methods.cpp").write_text(METHODS, encoding="utf-8")
        (root / "source" / "control" / "zorPlugin.h").write_text(MEMBERS, encoding="utf-8")
        (root / "docs").mkdir()
        (root / "docs" / "reference.md").write_text(reference, encoding="utf-8")
        return guide_check.faults(root)


def main():
    return fault_cases_status(CASES, run_case)


if __name__ == "__main__":
    sys.exit(main())
