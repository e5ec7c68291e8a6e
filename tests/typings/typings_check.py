#!/usr/bin/env python3
"""Keeps the page typings (extension/types/zor.d.ts) in step with the type
library, the guide and the extension's README.

Every method of the type library (resources/zorActiveX.idl) is declared in
`interface ZorMethods`, and nothing else is: with its parameters' names and
kinds (a text a `string`, a number a `number` or numeric and boolean
literals, a variant a function) and its answer's kind (a text, a boolean, or
a result object). A result's codes are the ones the method's section of
docs/reference.md lists after "Codes:", its keys are quoted in that section,
and it may be `null` exactly where the section says the method answers
`null`. The rejection codes and the "reset" reasons are those of
extension/README.md's tables. Usage: typings_check.py REPO_ROOT; exit status
1 with one line per fault.
"""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "docs"))
from guide_check import QUOTED_CODE, documented_codes, sections  # noqa: E402

TYPINGS = pathlib.Path("extension") / "types" / "zor.d.ts"
IDL_METHOD = re.compile(r"HRESULT\s+(\w+)\s*\(([^)]*)\)")
IDL_PARAMETER = re.compile(r"\[([^\]]*)\]\s*(\w+)\s*(\**)\s*(\w+)")
COMMENT = re.compile(r"/\*.*?\*/|//[^\n]*", re.DOTALL)
NULL_ANSWER = re.compile(r"\banswers?\s+(?:is\s+)?`null`|\bthe answer is `null`", re.IGNORECASE)
CODE_ALIAS = re.compile(r"\btype\s+(\w+)\s*=\s*([\d\s|]+);")
KEY = re.compile(r"^\s*(?:readonly\s+)?(\w+)\??\s*:", re.MULTILINE)
# A table's body row: its header and the line under it come first.
TABLE_CODE = re.compile(r"^\|\s*`([a-z-]+)`\s*\|(?![^\n]*\n\|\s*-)", re.MULTILINE)
STRING_LITERAL = re.compile(r'"([^"]*)"')
NUMBER_KINDS = re.compile(r"number|boolean|true|false|-?\d+")
COMMON_KEYS = {"pluginRetCode", "fnRetCode"}
ARROW = " ~ "
# The IDL's type of a parameter or answer, and the kind its declaration must have.
IN_KINDS = {"BSTR": "string", "LONG": "number", "ULONG": "number", "VARIANT": "function"}
RETVAL_KINDS = {"BSTR": "string", "VARIANT_BOOL": "boolean", "VARIANT": "result"}


def type_library(idl_text):
    """Method name -> ([(parameter, IDL type)], IDL type of its answer)."""
    methods = {}
    for name, parameters in IDL_METHOD.findall(idl_text):
        inputs, answer = [], None
        for attributes, kind, _, parameter in IDL_PARAMETER.findall(parameters):
            if "retval" in attributes:
                answer = kind
            else:
                inputs.append((parameter, kind))
        methods[name] = (inputs, answer)
    return methods


def _closing(text, start, opening, closing):
    """Index of the bracket that closes the one at start."""
    depth = 0
    for i in range(start, len(text)):
        depth += text[i] in opening
        depth -= text[i] in closing
        if depth == 0:
            return i
    return len(text)


def split_top(text, separator):
    """Parts of text between separators outside any brackets."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        depth += c in "(<{["
        depth -= c in ")>}]"
        if c == separator and depth == 0:
            parts.append(text[start:i].strip())
            start = i + 1
    parts.append(text[start:].strip())
    return [p for p in parts if p]


def block(code, header):
    """The body of the first `header {` block, or None."""
    match = re.search(re.escape(header) + r"\b[^{]*\{", code)
    if not match:
        return None
    start = match.end() - 1
    return code[start + 1:_closing(code, start, "{", "}")]


def without_comments(text):
    # An arrow's ">" is no closing bracket.
    return COMMENT.sub("", text).replace("=>", ARROW)


def declarations(code):
    """Method name -> ([(parameter, type)], answer type) of `interface ZorMethods`."""
    body = block(code, "interface ZorMethods") or ""
    found = {}
    for member in split_top(body, ";"):
        match = re.match(r"(\w+)\s*\(", member)
        if not match:
            continue
        close = _closing(member, match.end() - 1, "(", ")")
        parameters = [tuple(p.strip() for p in part.split(":", 1)) for part in split_top(member[match.end():close], ",")]
        answer = member[close + 1:].lstrip().lstrip(":").strip()
        found[match.group(1)] = ([(p[0].rstrip("?"), p[1] if len(p) > 1 else "") for p in parameters], answer)
    return found


def parameter_kind(declared):
    if ARROW.strip() in declared:
        return "function"
    if declared == "string":
        return "string"
    if all(NUMBER_KINDS.fullmatch(part) for part in split_top(declared, "|")):
        return "number"
    return declared


def answer_kind(declared):
    inner = re.fullmatch(r"Promise<(.*)>", declared, re.DOTALL)
    inner = inner.group(1).strip() if inner else declared
    return inner if inner in ("string", "boolean") else "result"


def code_aliases(code):
    return {name: {int(n) for n in re.findall(r"\d+", union)} for name, union in CODE_ALIAS.findall(code)}


def key_interfaces(code):
    """Interface name -> the keys it declares."""
    return {name: set(KEY.findall(block(code, "interface " + name) or ""))
            for name in re.findall(r"\binterface\s+(\w+)", code)}


def declared_codes(answer, aliases):
    """The codes of the answer's `Answer<...>`, or None when it has none."""
    match = re.search(r"\bAnswer<", answer)
    if not match:
        return None
    arguments = split_top(answer[match.end():_closing(answer, match.end() - 1, "<", ">")], ",")
    codes = set()
    for part in split_top(arguments[0], "|"):
        name = part.split(".")[-1]
        codes |= {int(part)} if part.isdigit() else aliases.get(name, {part})
    return codes


def declared_keys(answer, interfaces):
    keys = set()
    for name in re.findall(r"\b(?:Zor\.)?(\w+)\b", answer):
        keys |= interfaces.get(name, set())
    return keys - COMMON_KEYS


def string_union(code, name):
    match = re.search(r"\btype\s+" + name + r"\s*=([^;]*);", code)
    return set(STRING_LITERAL.findall(match.group(1))) if match else set()


def readme_table(readme_text, heading):
    """The `codes` of the first column of the table below heading."""
    start = readme_text.find(heading)
    if start < 0:
        return set()
    end = readme_text.find("\n#", start + len(heading))
    return set(TABLE_CODE.findall(readme_text[start:end if end >= 0 else len(readme_text)]))


def _listed(values):
    return ", ".join(str(v) for v in sorted(values)) or "none"


def method_faults(name, idl, declared, section, aliases, interfaces):
    where = f"{TYPINGS.as_posix()}: {name}"
    (inputs, retval), (parameters, answer) = idl, declared
    found = []
    if [p for p, _ in inputs] != [p for p, _ in parameters]:
        found.append(f"{where} takes ({', '.join(p for p, _ in parameters)}), "
                     f"the type library ({', '.join(p for p, _ in inputs)})")
    else:
        for (parameter, kind), (_, typed) in zip(inputs, parameters):
            if parameter_kind(typed) != IN_KINDS.get(kind):
                found.append(f"{where}: {parameter} is {typed}, the type library's {kind} is a {IN_KINDS.get(kind)}")
    if answer_kind(answer) != RETVAL_KINDS.get(retval):
        found.append(f"{where} answers {answer}, the type library a {RETVAL_KINDS.get(retval)} ({retval})")
    if section is None:
        return found
    codes = declared_codes(answer, aliases) or set()
    listed = set(documented_codes(section))
    if codes != listed:
        found.append(f"{where} declares codes {_listed(codes)}, docs/reference.md lists {_listed(listed)}")
    answers_null = bool(re.search(r"\|\s*null\b", answer))
    if answers_null != bool(NULL_ANSWER.search(section)):
        found.append(f"{where}: " + ("declared to answer null, which docs/reference.md does not say" if answers_null
                                     else "docs/reference.md says it answers null, the declaration does not"))
    for key in sorted(declared_keys(answer, interfaces) - set(QUOTED_CODE.findall(section))):
        found.append(f"{where}: key \"{key}\" is not in its section of docs/reference.md")
    return found


def faults(root):
    typings = root / TYPINGS
    if not typings.exists():
        return [f"{TYPINGS.as_posix()}: missing"]
    code = without_comments(typings.read_text(encoding="utf-8"))
    library = type_library((root / "resources" / "zorActiveX.idl").read_text(encoding="utf-8"))
    declared = declarations(code)
    reference = root / "docs" / "reference.md"
    reference_sections = sections(reference.read_text(encoding="utf-8")) if reference.exists() else {}
    aliases, interfaces = code_aliases(code), key_interfaces(code)
    found = []
    for name, idl in library.items():
        if name not in declared:
            found.append(f"{TYPINGS.as_posix()}: no declaration of {name}")
            continue
        section = reference_sections.get(name)
        found.extend(method_faults(name, idl, declared[name], section and section[1], aliases, interfaces))
    for name in declared:
        if name not in library:
            found.append(f"{TYPINGS.as_posix()}: {name} is no method of the type library")
    readme = (root / "extension" / "README.md").read_text(encoding="utf-8")
    for union, heading in (("ZorErrorCode", "## When a call rejects"), ("ZorResetReason", '### "reset"')):
        typed, tabled = string_union(code, union), readme_table(readme, heading)
        if typed != tabled:
            found.append(f"{TYPINGS.as_posix()}: {union} is {_listed(typed)}; "
                         f"extension/README.md ({heading.lstrip('# ')}) has {_listed(tabled)}")
    return found


def main(argv):
    if len(argv) != 2:
        print("usage: typings_check.py REPO_ROOT", file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1])
    if not type_library((root / "resources" / "zorActiveX.idl").read_text(encoding="utf-8")):
        print("resources/zorActiveX.idl: no methods found", file=sys.stderr)
        return 1
    found = faults(root)
    for fault in found:
        print(fault, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
