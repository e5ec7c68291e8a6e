#!/usr/bin/env python3
"""The typings checker on small trees: a method without a declaration, a
declaration of no method, parameters and answers that are not the type
library's, codes, null answers and keys that are not the guide's, and
rejection codes and "reset" reasons that are not the README's are found;
comments and aliases do not mislead it; typings in step pass."""
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
from checks import fault_cases_status  # noqa: E402
import typings_check  # noqa: E402

IDL = """interface IzorPlugin : IDispatch {
    [id(1)] HRESULT tavInit([out, retval] VARIANT* retVal);
    [id(4)] HRESULT tavReceiveData([in] BSTR appName, [in] LONG sessionHandle, [in] LONG dataType, [in] LONG expDataLen, [out, retval] VARIANT* result);
    [id(21)] HRESULT tavRegisterEventCallback([in] BSTR appID, [in] VARIANT* EventCallback, [out, retval] VARIANT* result);
    [id(23)] HRESULT getVersion([out, retval] BSTR* result);
    [id(26)] HRESULT mekDeInit([out, retval] VARIANT* result);
    [id(40)] HRESULT setMouseUpCallback([in] VARIANT* MouseUpCallback, [out, retval] VARIANT_BOOL* result);
};
"""
REFERENCE = """### tavInit
Keys: `"pluginRetCode"`, `"fnRetCode"`. Codes: 0, 10, 13 (unexpected), 17.
### tavReceiveData
Keys: `"requiredDataLen"` when `"fnRetCode"` is 11; `"b64Data"`. Codes: 0, 10, 14.
### tavRegisterEventCallback
Keys: `"instanceID"`. Codes: 0, 22.
### getVersion
The version as text.
### mekDeInit
Codes: 0, 10, 13. Answers `null` when this control holds none.
### setMouseUpCallback
Answers `true` or `false`.
"""
README = """## When a call rejects

| `code` | the call |
| --- | --- |
| `timeout` | had no answer |
| `host-gone` | was waiting |

### "reset": the control was replaced

| `reason` | when |
| --- | --- |
| `host-exited` | the host ended |

## The secure window
"""
TYPINGS = """// tavGetOTP(app: string): Promise<string>; in a comment is no declaration.
type ZorErrorCode = /** no answer */ | "timeout" | "host-gone";
type ZorResetReason = "host-exited";
declare namespace Zor {
    type Answer<Code extends number, Keys = {}> = Readonly<Partial<Keys>> & { readonly pluginRetCode: Code };
    type AgentCode = 0 | 10;
    interface DataKeys {
        /** fnRetCode 11 */
        requiredDataLen: number;
        readonly b64Data?: string;
    }
    interface InstanceKeys { instanceID: number; }
    interface AgentEvent { readonly appName: string; }
}
interface ZorMethods {
    /** Initialises: tavDeInit(): Promise<null>; */
    tavInit(): Promise<Zor.Answer<0 | 10 | 13 | 17>>;
    tavReceiveData(appName: string, sessionHandle: number, dataType: number, expDataLen: number): Promise<Zor.Answer<Zor.AgentCode | 14, Zor.DataKeys>>;
    tavRegisterEventCallback(appID: string, EventCallback: (event: Zor.AgentEvent) => void): Promise<Zor.Answer<0 | 22, Zor.InstanceKeys>>;
    getVersion(): Promise<string>;
    mekDeInit(): Promise<Zor.Answer<0 | 10 | 13> | null>;
    setMouseUpCallback(MouseUpCallback: (point: { XCode: number }) => void): Promise<boolean>;
}
"""

TAV_INIT = "tavInit(): Promise<Zor.Answer<0 | 10 | 13 | 17>>;"
RECEIVE = "tavReceiveData(appName: string, sessionHandle: number, dataType: number, expDataLen: number)"
CASES = [
    # name, (old, new) replacements in the typings, expected fault fragments
    ("in step", [], []),
    ("method without a declaration", [(TAV_INIT, "")], ["no declaration of tavInit"]),
    ("declaration of no method", [(TAV_INIT, TAV_INIT + "\n    tavInitAll(): Promise<boolean>;")],
     ["tavInitAll is no method of the type library"]),
    ("a parameter missing", [(RECEIVE, RECEIVE.replace(", expDataLen: number", ""))],
     ["tavReceiveData takes (appName, sessionHandle, dataType), the type library (appName, sessionHandle, dataType, expDataLen)"]),
    ("a parameter renamed", [("appID: string", "app: string")], ["tavRegisterEventCallback takes (app, EventCallback)"]),
    ("a number as a text", [("dataType: number", "dataType: string")],
     ["tavReceiveData: dataType is string, the type library's LONG is a number"]),
    ("numeric and boolean literals are a number", [("dataType: number", "dataType: boolean | -1 | 0")], []),
    ("a callback that is no function", [("EventCallback: (event: Zor.AgentEvent) => void", "EventCallback: object")],
     ["EventCallback is object, the type library's VARIANT is a function"]),
    ("a text answered as a result", [("getVersion(): Promise<string>", "getVersion(): Promise<Zor.Answer<0>>")],
     ["getVersion answers Promise<Zor.Answer<0>>, the type library a string (BSTR)",
      "getVersion declares codes 0, docs/reference.md lists none"]),
    ("a boolean answered as a text", [("Promise<boolean>", "Promise<string>")],
     ["setMouseUpCallback answers Promise<string>, the type library a boolean"]),
    ("a code the guide does not list", [(TAV_INIT, TAV_INIT.replace("13 | 17", "12 | 13 | 17"))],
     ["tavInit declares codes 0, 10, 12, 13, 17, docs/reference.md lists 0, 10, 13, 17"]),
    ("a code the guide lists missing, through an alias", [("type AgentCode = 0 | 10;", "type AgentCode = 0;")],
     ["tavReceiveData declares codes 0, 14, docs/reference.md lists 0, 10, 14"]),
    ("null the guide does not say", [(TAV_INIT, TAV_INIT.replace(">>;", "> | null>;"))],
     ["tavInit: declared to answer null, which docs/reference.md does not say"]),
    ("null the guide says missing", [("13> | null>", "13>>")],
     ["mekDeInit: docs/reference.md says it answers null, the declaration does not"]),
    ("a key the guide does not name", [("instanceID: number;", "instanceId: number;")],
     ['tavRegisterEventCallback: key "instanceId" is not in its section']),
    ("a rejection code the README lacks", [('"timeout" | "host-gone"', '"timeout" | "host-gone" | "gone"')],
     ["ZorErrorCode is gone, host-gone, timeout; extension/README.md (When a call rejects) has host-gone, timeout"]),
    ("a reset reason missing", [('ZorResetReason = "host-exited"', 'ZorResetReason = never')],
     ['ZorResetReason is none; extension/README.md ("reset") has host-exited']),
]


def run_case(replacements):
    typings = TYPINGS
    for old, new in replacements:
        assert old in typings, old
        typings = typings.replace(old, new)
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for path, text in (("resources/zorActiveX.idl", IDL), ("docs/reference.md", REFERENCE),
                           ("extension/README.md", README), ("extension/types/zor.d.ts", typings)):
            (root / path).parent.mkdir(parents=True, exist_ok=True)
            (root / path).write_text(text, encoding="utf-8")
        return typings_check.faults(root)


def main():
    return fault_cases_status(CASES, run_case)


if __name__ == "__main__":
    sys.exit(main())
