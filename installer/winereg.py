"""Wine's registry files (system.reg, user.reg) read as the 32-bit view sees them.

The packages take their registration from what the control writes when it
registers itself, and the install tests compare registry states, so both read
the prefix's files rather than ask reg.exe key by key.
"""

import re

# The 32-bit view of a 64-bit prefix keeps its own copies of these below a
# Wow6432Node key; everything else under Software is shared by both views.
_VIEW_REDIRECTS = (
    ("software\\classes\\wow6432node\\", "Software\\Classes\\"),
    ("software\\wow6432node\\", "Software\\"),
)

_KEY_LINE = re.compile(r'^\[(?P<name>(?:[^\]\\]|\\.)*)\](?: \d+)?$')
_ESCAPES = {"\\": "\\", '"': '"', "n": "\n", "r": "\r", "t": "\t", "0": "\0", "a": "\a", "b": "\b",
            "e": "\x1b", "f": "\f", "v": "\v"}


class RegistryFormatError(ValueError):
    pass


def _unescape(text, start, end_char):
    """Reads an escaped name or string from text[start:] up to end_char; returns (value, next index)."""
    out = []
    i = start
    while i < len(text):
        c = text[i]
        if c == end_char:
            return "".join(out), i + 1
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "x":
                m = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2:])
                if not m:
                    raise RegistryFormatError("bad \\x escape in " + text)
                out.append(chr(int(m.group(0), 16)))
                i += 2 + len(m.group(0))
                continue
            if n in _ESCAPES:
                out.append(_ESCAPES[n])
                i += 2
                continue
            out.append(n)
            i += 2
            continue
        out.append(c)
        i += 1
    raise RegistryFormatError("unterminated text in " + text)


def _value(data):
    """(type, value) of a value's data text: strings and numbers as Python values, other types as text."""
    if data.startswith('"'):
        return "REG_SZ", _unescape(data, 1, '"')[0]
    if data.startswith('str(2):"'):
        return "REG_EXPAND_SZ", _unescape(data, 8, '"')[0]
    if data.startswith("dword:"):
        return "REG_DWORD", int(data[6:], 16)
    return "RAW", data


def parse(text):
    """{key path as stored: {value name ('' for the default): (type, value)}}; key paths keep their case."""
    keys = {}
    current = None
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        while line.endswith("\\") and i + 1 < len(lines):
            i += 1
            line = line[:-1] + lines[i].lstrip()
        i += 1
        if not line or line.startswith(";") or line.startswith("#") or line.startswith("WINE REGISTRY"):
            continue
        m = _KEY_LINE.match(line)
        if m:
            current = _unescape(m.group("name") + "]", 0, "]")[0]
            keys[current] = {}
            continue
        if current is None:
            raise RegistryFormatError("value outside a key: " + line)
        if line.startswith("@="):
            name, data = "", line[2:]
        elif line.startswith('"'):
            name, after = _unescape(line, 1, '"')
            if line[after:after + 1] != "=":
                raise RegistryFormatError("bad value line: " + line)
            data = line[after + 1:]
        else:
            raise RegistryFormatError("bad line: " + line)
        keys[current][name] = _value(data)
    return keys


def read(path):
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        return parse(f.read())


def view32(keys):
    """The keys under the names a 32-bit program opens them by: each Wow6432Node copy under its logical
    path, where it stands for the shared key of that name. A copy that is a link leads to the shared key
    itself and is left out. Keys that only the 64-bit view holds stay in, so that a comparison of two
    states sees them too."""
    merged = {}
    redirected = {}
    for path, values in keys.items():
        lower = path.lower()
        if "SymbolicLinkValue" in values or lower in ("software\\wow6432node", "software\\classes\\wow6432node"):
            continue
        for prefix, logical in _VIEW_REDIRECTS:
            if lower.startswith(prefix):
                redirected[(logical + path[len(prefix):])] = values
                break
        else:
            merged[lower] = (path, values)
    merged.update({p.lower(): (p, v) for p, v in redirected.items()})
    return dict(merged.values())


# Hardware state that Wine rewrites as it finds the machine at its start.
_WINE_HARDWARE_STATE = ("software\\microsoft\\windows nt\\currentversion\\networkcards\\",)


def software(keys):
    """The keys below Software that programs write, without the hardware state that Wine keeps there."""
    return {p: v for p, v in keys.items()
            if p.lower().startswith("software\\") and not (p.lower() + "\\").startswith(_WINE_HARDWARE_STATE)}


def changes(before, after):
    """Keys added or changed from before to after, each with its full set of values afterwards, and keys removed."""
    before_lower = {p.lower(): v for p, v in before.items()}
    after_lower = {p.lower() for p in after}
    changed = {p: v for p, v in after.items() if before_lower.get(p.lower()) != v}
    removed = sorted(p for p in before if p.lower() not in after_lower)
    return changed, removed
