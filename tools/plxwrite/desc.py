"""The description language: lines, indentation, tokens and values."""

import re
import struct


class DescError(Exception):
    def __init__(self, line, message):
        super().__init__(message)
        self.line = line
        self.message = message


class Token:
    __slots__ = ("kind", "value", "text")

    def __init__(self, kind, value, text):
        self.kind = kind  # "num", "float", "str", "code", "word"
        self.value = value
        self.text = text

    def __repr__(self):
        return "Token(%s, %r)" % (self.kind, self.value)


class Node:
    """One description line with the lines indented below it."""

    def __init__(self, line, tokens, indent):
        self.line = line
        self.tokens = tokens
        self.indent = indent
        self.children = []

    @property
    def head(self):
        return self.tokens[0].text if self.tokens else ""


_NUMBER = re.compile(r"[+-]?(0[xX][0-9A-Fa-f]+|\d+)$")
_FLOAT = re.compile(r"[+-]?(\d+\.\d*|\.\d+|\d+)([eE][+-]?\d+)?$")
_CODE = re.compile(r"(-?(?:0[xX][0-9A-Fa-f]+|\d+))/(-?(?:0[xX][0-9A-Fa-f]+|\d+))/(-?(?:0[xX][0-9A-Fa-f]+|\d+))$")
_GUID = re.compile(r"\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\}$")
_WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_.\-]*$")


def encode_text(text, line):
    """Text of the description (Unicode) as code page 1252 bytes."""
    try:
        return text.encode("cp1252")
    except UnicodeEncodeError:
        raise DescError(line, "text outside code page 1252: %r" % text)


def _string(src, at, line):
    """Parses a quoted string starting at src[at] == '"'; answers (bytes, end)."""
    out = bytearray()
    i = at + 1
    plain = []
    while True:
        if i >= len(src):
            raise DescError(line, "string without its closing quote")
        c = src[i]
        if c == '"':
            out += encode_text("".join(plain), line)
            return bytes(out), i + 1
        if c == "\\":
            out += encode_text("".join(plain), line)
            plain = []
            e = src[i + 1:i + 2]
            if e == "x":
                digits = src[i + 2:i + 4]
                if not re.fullmatch(r"[0-9A-Fa-f]{2}", digits):
                    raise DescError(line, "\\x needs two hexadecimal digits")
                out.append(int(digits, 16))
                i += 4
                continue
            simple = {"\\": b"\\", '"': b'"', "n": b"\n", "r": b"\r", "t": b"\t", "0": b"\0"}
            if e not in simple:
                raise DescError(line, "unknown escape \\%s" % e)
            out += simple[e]
            i += 2
            continue
        plain.append(c)
        i += 1


def tokenize(text, line):
    tokens = []
    i = 0
    while i < len(text):
        c = text[i]
        if c in " \t":
            i += 1
            continue
        if c == "#":
            break
        if c == '"':
            value, i = _string(text, i, line)
            tokens.append(Token("str", value, value.decode("cp1252", "replace")))
            continue
        j = i
        while j < len(text) and text[j] not in " \t#\"":
            j += 1
        word = text[i:j]
        i = j
        if _NUMBER.match(word):
            tokens.append(Token("num", int(word, 0), word))
        elif _CODE.match(word):
            m = _CODE.match(word)
            tokens.append(Token("code", tuple(int(g, 0) for g in m.groups()), word))
        elif _FLOAT.match(word):
            tokens.append(Token("float", float(word), word))
        elif _GUID.match(word):
            tokens.append(Token("guid", word, word))
        elif _WORD.match(word):
            tokens.append(Token("word", word, word))
        elif re.fullmatch(r"[0-9A-Fa-f]+", word):
            tokens.append(Token("hexrun", word, word))
        else:
            raise DescError(line, "malformed value %r" % word)
    return tokens


_COUNTER = re.compile(r"\$\{([^}]*)\}")


def _arith(node, counters, line):
    """Integer arithmetic over counters: + - * // % and parentheses."""
    import ast
    if isinstance(node, ast.Expression):
        return _arith(node.body, counters, line)
    if isinstance(node, ast.Constant) and isinstance(node.value, int):
        return node.value
    if isinstance(node, ast.Name):
        if node.id not in counters:
            raise DescError(line, "unknown counter %s" % node.id)
        return counters[node.id]
    if isinstance(node, ast.UnaryOp) and isinstance(node.op, ast.USub):
        return -_arith(node.operand, counters, line)
    if isinstance(node, ast.BinOp):
        a = _arith(node.left, counters, line)
        b = _arith(node.right, counters, line)
        ops = {ast.Add: lambda: a + b, ast.Sub: lambda: a - b, ast.Mult: lambda: a * b,
               ast.FloorDiv: lambda: a // b, ast.Div: lambda: a // b, ast.Mod: lambda: a % b}
        fn = ops.get(type(node.op))
        if fn is not None:
            if isinstance(node.op, (ast.FloorDiv, ast.Div, ast.Mod)) and b == 0:
                raise DescError(line, "division by zero in a counter expression")
            if abs(a) > 1 << 64 or abs(b) > 1 << 64:
                raise DescError(line, "counter expression out of range")
            return fn()
    raise DescError(line, "a counter expression is integers, counters and + - * / %")


def _substitute(text, counters, line):
    import ast

    def repl(m):
        try:
            tree = ast.parse(m.group(1).strip(), mode="eval")
        except SyntaxError:
            raise DescError(line, "malformed counter expression ${%s}" % m.group(1))
        return str(_arith(tree, counters, line))
    return _COUNTER.sub(repl, text)


MAX_REPEAT_LINES = 10000000


def parse(text, defines=None):
    """Parses the description into a list of top-level nodes, repeats expanded;
    defines are counters set from outside (${NAME})."""
    raw = []
    for number, line in enumerate(text.split("\n"), 1):
        line = line.rstrip("\r")
        stripped = line.lstrip(" ")
        if stripped.startswith("\t"):
            raise DescError(number, "indent with spaces, not tabs")
        body = stripped.strip()
        if not body or body.startswith("#"):
            continue
        raw.append((number, len(line) - len(stripped), stripped.rstrip()))
    # build the tree of raw lines first
    roots = []
    stack = []
    for number, indent, body in raw:
        node = Node(number, body, indent)
        while stack and stack[-1].indent >= indent:
            stack.pop()
        if stack:
            if stack[-1].children and stack[-1].children[0].indent != indent:
                raise DescError(number, "indentation does not match the lines above")
            stack[-1].children.append(node)
        else:
            if roots and roots[0].indent != indent:
                raise DescError(number, "indentation does not match the lines above")
            roots.append(node)
        stack.append(node)
    budget = [MAX_REPEAT_LINES]
    return _expand(roots, dict(defines or {}), budget)


def _expand(nodes, counters, budget):
    out = []
    for node in nodes:
        body = _substitute(node.tokens, counters, node.line)
        tokens = tokenize(body, node.line)
        if tokens and tokens[0].text == "repeat":
            if len(tokens) not in (2, 3) or tokens[1].kind != "num" or (len(tokens) == 3 and tokens[2].kind != "word"):
                raise DescError(node.line, "repeat takes a count and an optional counter name")
            count = tokens[1].value
            name = tokens[2].value if len(tokens) == 3 else "i"
            if count < 0:
                raise DescError(node.line, "repeat count below 0")
            budget[0] -= count * max(1, len(node.children))
            if budget[0] < 0:
                raise DescError(node.line, "repeat makes too many lines")
            for k in range(count):
                inner = dict(counters)
                inner[name] = k
                out.extend(_expand(node.children, inner, budget))
            continue
        made = Node(node.line, tokens, node.indent)
        made.children = _expand(node.children, counters, budget)
        out.append(made)
    return out


# ---- values

INT_TYPES = {"u8": ("<B", 8, False), "i8": ("<b", 8, True), "u16": ("<H", 16, False), "i16": ("<h", 16, True),
             "u32": ("<I", 32, False), "i32": ("<i", 32, True)}


def pack_int(kind, value, line):
    fmt, bits, _ = INT_TYPES[kind]
    if not -(1 << (bits - 1)) <= value < (1 << bits):
        raise DescError(line, "%d does not fit %s" % (value, kind))
    return struct.pack("<" + fmt[1].upper(), value & ((1 << bits) - 1))


def pack_code(code, line):
    kind, cls, unique = code
    return pack_int("i16", kind, line) + pack_int("i16", cls, line) + pack_int("u32", unique, line)


def pack_str(raw):
    return struct.pack("<I", len(raw)) + raw


class Cursor:
    """Walks the tokens of a line."""

    def __init__(self, tokens, line, at=0):
        self.tokens = tokens
        self.line = line
        self.at = at

    def more(self):
        return self.at < len(self.tokens)

    def peek(self):
        return self.tokens[self.at] if self.more() else None

    def next(self, what="a value"):
        if not self.more():
            raise DescError(self.line, "%s is missing" % what)
        t = self.tokens[self.at]
        self.at += 1
        return t

    def num(self, what="a number"):
        t = self.next(what)
        if t.kind != "num":
            raise DescError(self.line, "%s expected, not %r" % (what, t.text))
        return t.value

    def word(self, what="a name"):
        t = self.next(what)
        if t.kind != "word":
            raise DescError(self.line, "%s expected, not %r" % (what, t.text))
        return t.value

    def string(self, what="a string"):
        t = self.next(what)
        if t.kind != "str":
            raise DescError(self.line, "%s expected, not %r" % (what, t.text))
        return t.value

    def code(self, what="a code"):
        t = self.next(what)
        if t.kind == "word" and t.value == "null":
            return (-1, -1, -1)
        if t.kind != "code":
            raise DescError(self.line, "%s (kind/class/unique) expected, not %r" % (what, t.text))
        return t.value

    def done(self):
        if self.more():
            raise DescError(self.line, "unexpected %r" % self.peek().text)


def typed_value(kind, cur, base_dir):
    """One typed value of a data line, as bytes."""
    line = cur.line
    if kind in INT_TYPES:
        return pack_int(kind, cur.num("a %s value" % kind), line)
    if kind in ("f32", "f64"):
        t = cur.next("a float")
        if t.kind not in ("num", "float"):
            raise DescError(line, "a number expected, not %r" % t.text)
        return struct.pack("<f" if kind == "f32" else "<d", float(t.value))
    if kind == "str":
        return pack_str(cur.string())
    if kind == "chars":
        return cur.string()
    if kind == "code":
        return pack_code(cur.code(), line)
    if kind == "code4":
        code = cur.code()
        return pack_int("i16", code[0], line) + pack_int("i16", code[1], line)
    if kind == "bytes":
        t = cur.next("bytes")
        if t.kind == "str":
            return t.value
        text = t.text[2:] if t.text.lower().startswith("0x") else t.text
        if t.kind not in ("num", "word", "hexrun") or not re.fullmatch(r"([0-9A-Fa-f]{2})*", text):
            raise DescError(line, "bytes are a quoted string or an even run of hexadecimal digits")
        return bytes.fromhex(text)
    if kind == "guid":
        t = cur.next("a GUID")
        return guid_bytes(t.text, line)
    if kind == "zeros":
        n = cur.num("a count")
        if not 0 <= n <= 0x1000000:
            raise DescError(line, "zeros count out of range")
        return bytes(n)
    if kind == "file":
        import os
        t = cur.next("a path")
        path = t.value.decode("cp1252") if t.kind == "str" else t.text
        path = os.path.join(base_dir, path)
        try:
            with open(path, "rb") as f:
                return f.read()
        except OSError as e:
            raise DescError(line, "cannot read %s: %s" % (path, e.strerror))
    if kind == "rmid":
        # A MIDI file in its RIFF wrapper: "RIFF", size, "RMID", a "data"
        # chunk with the file, padded to an even length.
        import os
        t = cur.next("a path")
        path = t.value.decode("cp1252") if t.kind == "str" else t.text
        path = os.path.join(base_dir, path)
        try:
            with open(path, "rb") as f:
                midi = f.read()
        except OSError as e:
            raise DescError(line, "cannot read %s: %s" % (path, e.strerror))
        chunk = b"data" + struct.pack("<I", len(midi)) + midi + (b"\0" if len(midi) % 2 else b"")
        return b"RIFF" + struct.pack("<I", 4 + len(chunk)) + b"RMID" + chunk
    if kind == "picture":
        w = cur.num("a width")
        h = cur.num("a height")
        depth = cur.num("bits per pixel")
        colours = [cur.num("a colour")]
        key, period = 0xFFFFFFFF, 0
        while cur.more() and cur.peek().kind == "num":
            colours.append(cur.next().value)
        while cur.more() and cur.peek().kind == "word" and cur.peek().value in ("key", "period"):
            if cur.next().value == "key":
                key = cur.num("a key colour") & 0xFFFFFFFF
            else:
                period = cur.num("a frame period in microseconds")
        if not (1 <= w <= 4096 and 1 <= h <= 4096) or depth not in (24, 32):
            raise DescError(line, "picture: 1..4096 pixels a side, 24 or 32 bits per pixel")
        if len(colours) > 1 and period <= 0:
            raise DescError(line, "picture: frames after the first need a period")
        return internal_picture(w, h, depth, colours[0], colours[1:], key, period)
    if kind == "frames":
        import os
        w = cur.num("a width")
        h = cur.num("a height")
        t = cur.next("a path")
        path = os.path.join(base_dir, t.value.decode("cp1252") if t.kind == "str" else t.text)
        count, period = None, 0
        while cur.more() and cur.peek().kind == "word" and cur.peek().value in ("count", "period"):
            if cur.next().value == "count":
                count = cur.num("a frame count")
            else:
                period = cur.num("a frame period in microseconds")
        if not (1 <= w <= 4096 and 1 <= h <= 4096) or period <= 0:
            raise DescError(line, "frames: 1..4096 pixels a side and a period")
        try:
            with open(path, "rb") as f:
                raw = f.read()
        except OSError as e:
            raise DescError(line, "cannot read %s: %s" % (path, e.strerror))
        size = w * h * 4
        available = len(raw) // size
        count = available if count is None else count
        if not 1 <= count <= available:
            raise DescError(line, "frames: the file holds %d frames" % available)
        return frame_sequence(w, h, [raw[i * size:(i + 1) * size] for i in range(count)], period)
    raise DescError(line, "unknown value type %r" % kind)


def picture_fill(tag_rect, depth, bgr, w, h):
    """One sub-chunk painting the rectangle (left, top, right, bottom) in one
    colour: fill runs at 24 bits per pixel, raw rows at 32."""
    left, top, right, bottom = tag_rect
    rect = struct.pack("<4h", left, top, right, bottom)
    count = (right - left) * (bottom - top)
    if depth == 24:
        runs = b""
        left_over = count
        while left_over:
            n = min(left_over, 0xFFFF)
            runs += struct.pack("<HB", n, 1) + bgr
            left_over -= n
        return b"BMPC" + struct.pack("<I", 8 + len(runs)) + rect + runs
    rows = (bgr + b"\0") * count
    return b"BMP " + struct.pack("<I", 8 + len(rows)) + rect + rows


def internal_picture(w, h, depth, colour, more=(), key=0xFFFFFFFF, period=0):
    """An internal image ("PLXI") of one colour (0x00BBGGRR): 24-bit pictures
    as fill runs, 32-bit ones as raw rows. Each further colour is a frame of
    its own, a delta painting the middle of the picture (half its width and
    height, at least a pixel) over the frame before; frames follow one
    another every period microseconds. A key other than 0xFFFFFFFF is the
    header's transparency key."""
    def bgr(c):
        return bytes([(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF])

    mw, mh = max(1, w // 2), max(1, h // 2)
    inner = ((w - mw) // 2, (h - mh) // 2, (w - mw) // 2 + mw, (h - mh) // 2 + mh)
    subs = [picture_fill((0, 0, w, h) if i == 0 else inner, depth, bgr(c), w, h)
            for i, c in enumerate([colour] + list(more))]
    return internal_image(w, h, depth, subs, key, period)


def internal_image(w, h, depth, subs, key, period):
    """An internal image ("PLXI") whose frames each hold one picture
    sub-chunk (empty: no picture), the first a key frame, timed by the
    header's period."""
    frames = []
    for sub in subs:
        body = b"FHDR" + struct.pack("<Iii", 8, 1, 0) + sub
        frames.append(b"FRAM" + struct.pack("<I", len(body)) + body)
    index, at = b"", 0
    for i, frame in enumerate(frames):
        index += struct.pack("<I", (0x80000000 if i == 0 else 0) | at)
        at += len(frame)
    bih = struct.pack("<IiiHHIIiiII", 40, w, h, 1, depth, 0, 0, 0, 0, 0, 0)
    header = struct.pack("<iiIB3x", len(frames), period, key, 0) + bih
    body = b"HDR " + struct.pack("<I", len(header)) + header
    body += b"INDX" + struct.pack("<I", len(index)) + index + b"".join(frames)
    return b"PLXI" + struct.pack("<I", len(body)) + body


def changed_box(w, h, before, after):
    """The smallest rectangle (left, top, right, bottom) holding every pixel
    (4 bytes each) that differs between two frames; None when none does."""
    row = w * 4
    rows = [y for y in range(h) if before[y * row:(y + 1) * row] != after[y * row:(y + 1) * row]]
    if not rows:
        return None
    left, right = w, 0
    for y in range(rows[0], rows[-1] + 1):
        a, b = before[y * row:(y + 1) * row], after[y * row:(y + 1) * row]
        for x in range(w):
            if a[x * 4:x * 4 + 4] != b[x * 4:x * 4 + 4]:
                left = min(left, x)
                break
        for x in range(w - 1, -1, -1):
            if a[x * 4:x * 4 + 4] != b[x * 4:x * 4 + 4]:
                right = max(right, x + 1)
                break
    return (left, rows[0], right, rows[-1] + 1)


def frame_sequence(w, h, frames, period):
    """An internal image ("PLXI") at 32 bits per pixel playing the given
    frames (top-down rows of B, G, R, 0 bytes) every period microseconds:
    the first whole, each later one as raw rows of the rectangle that
    changed since the frame before (an unchanged frame holds no picture)."""
    subs = []
    for i, frame in enumerate(frames):
        box = (0, 0, w, h) if i == 0 else changed_box(w, h, frames[i - 1], frame)
        sub = b""
        if box:
            left, top, right, bottom = box
            rows = b"".join(frame[(y * w + left) * 4:(y * w + right) * 4] for y in range(top, bottom))
            sub = b"BMP " + struct.pack("<I", 8 + len(rows)) + struct.pack("<4h", *box) + rows
        subs.append(sub)
    return internal_image(w, h, 32, subs, 0xFFFFFFFF, period)


DATA_TYPES = set(INT_TYPES) | {"f32", "f64", "str", "chars", "code", "code4", "bytes", "guid", "zeros", "file",
                               "picture", "rmid", "frames"}


def guid_bytes(text, line):
    """A GUID written {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} (braces optional), in its stored layout."""
    m = re.fullmatch(r"\{?([0-9A-Fa-f]{8})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{12})\}?", text)
    if not m:
        raise DescError(line, "malformed GUID %r" % text)
    a, b, c, d, e = m.groups()
    return struct.pack("<IHH", int(a, 16), int(b, 16), int(c, 16)) + bytes.fromhex(d + e)
