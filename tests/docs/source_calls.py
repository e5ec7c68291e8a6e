"""Which "pluginRetCode" constants each scriptable method can reach.

A reading of the C++ sources just deep enough for that: function definitions
with their bodies, the calls in each body, and the `RetCode::` constants it
names. A call is followed to every definition it may mean (by name, narrowed
by its `Class::` qualifier, by the class of a member it is called on, or by
the calling member's own class); a free function named anywhere in a body
and a class named there (its constructors) count as called. So the codes
found are those the method can write or more, never fewer.
"""
import re

RETCODE = re.compile(r"constexpr\s+int32_t\s+(\w+)\s*=\s*(\d+)\s*;")
USED_RETCODE = re.compile(r"\bRetCode::(\w+)")
CALL = re.compile(r"(?:\b(\w+)\s*(?:\.|->)\s*)?(?:\b(\w+)::)?\b(\w+)\s*(?:<[^;(){}]*>)?\s*\(")
IDENTIFIER = re.compile(r"\b[A-Za-z_]\w*\b")
MEMBER = re.compile(r"^\s*(?:std::unique_ptr<\s*)?(\w+)\s*>?\s+(\w+_)\s*(?:;|\{|=)", re.MULTILINE)
SCOPE_HEADER = re.compile(r"^\s*(?:template\s*<[^>]*>\s*)?(namespace|class|struct|extern)\b\s*(\w*)")
NAME_BEFORE_PARENTHESIS = re.compile(r"(?:(\w+)::)?(~?\w+)\s*$")


def retcode_values(root):
    header = root / "source" / "control" / "PluginRetCode.h"
    if not header.exists():
        return {}
    return {name: int(value) for name, value in RETCODE.findall(header.read_text(encoding="utf-8"))}


def without_comments_and_literals(text):
    """The text with comments, string and character literals and
    preprocessor lines blanked, so that only code is left."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            while i < n and (text[i] != "\n" or text[i - 1] == "\\"):
                i += 1
            continue
        if not c.isspace():
            at_line_start = False
        if c == "\n":
            at_line_start = True
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def _block_end(text, start):
    """Index after the brace that closes the one at start."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def _function_name(header):
    """(class or None, name) of the definition a header introduces, or None."""
    depth = 0
    for i, c in enumerate(header):
        if c == "(" and depth == 0:
            match = NAME_BEFORE_PARENTHESIS.search(header[:i])
            return (match.group(1), match.group(2)) if match else None
        depth += c == "("
        depth -= c == ")"
    return None


def definitions(text, enclosing_class=None):
    """(class or None, name, body) of every function defined in text."""
    found = []
    i, header_start = 0, 0
    while i < len(text):
        c = text[i]
        if c in ";}":
            header_start = i + 1
        elif c == "{":
            header = text[header_start:i]
            end = _block_end(text, i)
            scope = SCOPE_HEADER.match(header)
            if scope and "(" not in header:
                inner_class = scope.group(2) if scope.group(1) in ("class", "struct") else enclosing_class
                found.extend(definitions(text[i + 1:end - 1], inner_class))
            elif "(" in header and "=" not in header.split("(", 1)[0]:
                named = _function_name(header)
                if named:
                    # The header too: a constructor's initialisers call.
                    found.append((named[0] or enclosing_class, named[1], text[header_start:end]))
            i, header_start = end, end
            continue
        i += 1
    return found


def reachable_codes(paths, methods, retcodes):
    """Method name -> the set of code values its CzorPlugin definition can reach."""
    functions = []
    member_types = {}
    for path in paths:
        code = without_comments_and_literals(path.read_text(encoding="utf-8"))
        functions.extend(definitions(code))
        member_types.update({member: kind for kind, member in MEMBER.findall(code)})
    by_name = {}
    for index, (owner, name, _) in enumerate(functions):
        by_name.setdefault(name, []).append(index)

    def callees(index):
        owner, _, body = functions[index]
        for receiver, qualifier, name in CALL.findall(body):
            candidates = by_name.get(name, [])
            narrowed = []
            if qualifier:
                narrowed = [c for c in candidates if functions[c][0] == qualifier]
            elif receiver in member_types:
                narrowed = [c for c in candidates if functions[c][0] == member_types[receiver]]
            elif not receiver and owner:
                narrowed = [c for c in candidates if functions[c][0] == owner]
            yield from narrowed or candidates
        # A function handed on by name, and a constructor run by a declaration.
        for name in set(IDENTIFIER.findall(body)):
            yield from (c for c in by_name.get(name, []) if functions[c][0] in (None, name))

    def codes_from(start):
        seen, pending, codes = set(start), list(start), set()
        while pending:
            index = pending.pop()
            codes.update(retcodes[n] for n in USED_RETCODE.findall(functions[index][2]) if n in retcodes)
            for callee in callees(index):
                if callee not in seen:
                    seen.add(callee)
                    pending.append(callee)
        return codes

    return {
        method: codes_from([i for i in by_name.get(method, []) if functions[i][0] == "CzorPlugin"])
        for method in methods
    }
