"""Named records. Each is written by a function that asks for its fields in
the order the readers take them: omitted fields get the value of a new
object, version gates follow the file's version, and `end` after a field
cuts the record there."""

import struct

from . import build as bd
from .desc import DescError, Cursor, Node, typed_value, pack_int, pack_code, pack_str, INT_TYPES, guid_bytes

VALUE_WORDS = {"null", "keyless", "true", "false", "undefined"}
RAW_HEADS = ("entry", "data", "dataword", "datacut")
ZERO = (0, 0, 0)
NULL = (-1, -1, -1)


class Cut(Exception):
    """The record ends here (`end`)."""


class Given:
    """A field as the description gives it: its tokens and its indented lines."""

    def __init__(self, name, tokens, children, line):
        self.name = name
        self.tokens = tokens
        self.children = children
        self.line = line
        self.used = False


def split_inline(tokens, line):
    """`name values... name values...` as (name, tokens) pairs."""
    out = []
    for t in tokens:
        if t.kind == "word" and t.value not in VALUE_WORDS:
            out.append((t.value, []))
        elif not out:
            raise DescError(line, "a field name expected, not %r" % t.text)
        else:
            out[-1][1].append(t)
    return out


class Writer:
    """Writes one record into its folder: values go to the data block, nested
    records to entries, each in the order asked for."""

    def __init__(self, folder, node, ctx, head_count=0, line=0):
        self.folder = folder
        self.ctx = ctx
        self.line = node.line if node is not None else line
        self.given = {}
        self.order = []
        self.kids = []  # (head, node): child records and raw lines
        self.ambiguous = {}
        self.consumed = set()
        self.end_after = None
        self.cut_now = False
        self.head = []
        if node is None:
            return
        tokens = node.tokens[1:]
        self.head = tokens[:head_count]
        pairs = split_inline(tokens[head_count:], node.line)
        for i, (name, toks) in enumerate(pairs):
            if name == "end" and not toks and i + 1 < len(pairs) and i + 2 == len(pairs) and not pairs[i + 1][1]:
                self.end_after = pairs[i + 1][0]  # `end FIELD` closing the line
                break
            self._give(name, toks, [], node.line)
        for child in node.children:
            if child.head in RECORDS or child.head in RAW_HEADS or child.head in LINE_RECORDS:
                self.kids.append((child.head, child))
                # a field may share its name with a record: the record's writer decides
                self.ambiguous.setdefault(child.head, child)
            else:
                self._give(child.head, child.tokens[1:], child.children, child.line)

    def _give(self, name, tokens, children, line):
        if name == "end":
            # `end` cuts after the field given before it; `end FIELD` after that field
            if children or len(tokens) > 1 or (tokens and tokens[0].kind != "word"):
                raise DescError(line, "end takes at most a field name")
            self.end_after = tokens[0].value if tokens else (self.order[-1] if self.order else "")
            return
        if name in self.given:
            raise DescError(line, "field %s given twice" % name)
        self.given[name] = Given(name, tokens, children, line)
        self.order.append(name)

    # -- the cut
    def check(self):
        if self.cut_now or self.end_after == "":
            raise Cut()

    def done(self, name):
        if self.end_after == name:
            self.cut_now = True

    def _claim(self, name):
        node = self.ambiguous.pop(name, None)
        if node is not None and name not in self.given and name not in self.consumed:
            self.kids = [(h, n) for h, n in self.kids if n is not node]
            self.given[name] = Given(name, node.tokens[1:], node.children, node.line)
            self.order.append(name)

    def has(self, name):
        self._claim(name)
        return name in self.given

    def get(self, name):
        self._claim(name)
        g = self.given.get(name)
        if g is not None:
            g.used = True
        return g

    # -- plain values
    def value(self, name, kind, default, when=True):
        """A field of one value (kind a type name) or several (a tuple); answers what was written."""
        g = self.get(name)
        if not when:
            return default
        self.check()
        kinds = kind if isinstance(kind, tuple) else (kind,)
        defaults = default if isinstance(kind, tuple) else (default,)
        raw = bytearray()
        vals = []
        if g is not None:
            if g.children:
                raise DescError(g.children[0].line, "field %s takes no indented lines" % name)
            cur = Cursor(g.tokens, g.line)
            for k in kinds:
                v, b = one_value(k, cur, self.ctx)
                vals.append(v)
                raw += b
            self.more_inline(cur, name)
        else:
            for k, d in zip(kinds, defaults):
                vals.append(d)
                raw += encode(k, d, self.line)
        self.folder.write(bytes(raw))
        self.done(name)
        return tuple(vals) if isinstance(kind, tuple) else vals[0]

    def more_inline(self, cur, prev):
        """Fields that follow a field's values on its line."""
        rest = cur.tokens[cur.at:]
        if rest and rest[0].kind != "word":
            cur.done()
        for name, toks in split_inline(rest, cur.line):
            if name == "end":
                if toks:
                    raise DescError(cur.line, "end takes no values here")
                self.end_after = prev
            else:
                self._give(name, toks, [], cur.line)
                prev = name

    def write(self, raw):
        self.check()
        self.folder.write(raw)

    # -- nested records
    def nested(self, name, fn, key=b"", when=True, always=True):
        """A nested record written by fn(writer), from the field's tokens and lines;
        written with its defaults when not given (unless always is False)."""
        g = self.get(name)
        if not when or (g is None and not always):
            return False
        self.check()
        child, entry = self.folder.add(key)
        node = None
        if g is not None:
            node = Node(g.line, [None] + g.tokens, 0)
            node.children = g.children
        entry.line = g.line if g is not None else self.line
        run(Writer(child, node, self.ctx, line=self.line), fn)
        self.done(name)
        return True

    def records(self, *names, key=None):
        """The child record lines of these names, in the description's order."""
        self.consumed.update(names)
        for head, node in self.kids:
            if head not in names:
                continue
            self.check()
            rec = RECORDS[head]
            w = Writer(None, node, self.ctx, head_count=rec.head_count)
            child, entry = self.folder.add(rec.key(w))
            entry.line = node.line
            w.folder = child
            run(w, rec.write)

    def lines(self, name):
        """Child lines of a one-line record (text 5 "...", pair ...), as cursors after the head."""
        self.consumed.add(name)
        return [Cursor(node.tokens, node.line, 1) for head, node in self.kids if head == name]

    def counted_lines(self, name, count_field, count_kind, encode):
        """The child lines called name behind their count: each line as the bytes encode(cursor) makes of it."""
        items = self.lines(name)
        self.value(count_field, count_kind, len(items))
        for cur in items:
            self.check()
            self.folder.write(encode(cur))

    def head_code(self, what="the object code"):
        if not self.head or self.head[0].kind != "code":
            raise DescError(self.line, "%s (kind/class/unique) is missing" % what)
        return self.head[0].value

    def finish(self, cut):
        for g in self.given.values():
            if not g.used and not cut:
                raise DescError(g.line, "unknown field %r (or one given after a later field)" % g.name)
        for head, node in self.kids:
            if head in RAW_HEADS:
                bd.raw_line(node, self.folder, self.ctx)
            elif head not in self.consumed and not cut:
                raise DescError(node.line, "%s does not belong here" % head)


def run(w, fn):
    cut = False
    try:
        fn(w)
    except Cut:
        cut = True
    w.finish(cut)


# ---- values

def expression_value(cur, ctx):
    """A stored script value: null, undefined, true, false, a number or a string."""
    t = cur.next("a value")
    if t.kind == "word" and t.value == "null":
        return None, b"\x01"
    if t.kind == "word" and t.value in ("true", "false"):
        return t.value == "true", b"\x02" + (b"\x01" if t.value == "true" else b"\x00")
    if t.kind == "word" and t.value == "undefined":
        return None, b"\x07"
    if t.kind in ("num", "float"):
        return t.value, b"\x03" + struct.pack("<d", float(t.value))
    if t.kind == "str":
        return t.value, b"\x04" + pack_str(t.value)
    raise DescError(cur.line, "a value (null, true, false, a number or a string) expected, not %r" % t.text)


def one_value(kind, cur, ctx):
    """(value, bytes) of one typed value of a field."""
    t = cur.peek()
    if kind == "tag":
        t = cur.next("a tag")
        if t.kind == "str":
            if len(t.value) != 4:
                raise DescError(cur.line, "a tag has four characters")
            return struct.unpack("<I", t.value)[0], t.value
        if t.kind == "num":
            return t.value, pack_int("u32", t.value, cur.line)
        raise DescError(cur.line, "a tag is four characters or a number")
    if kind == "value":
        return expression_value(cur, ctx)
    if kind == "code":
        code = cur.code()
        return code, pack_code(code, cur.line)
    raw = typed_value(kind, cur, ctx.base_dir)
    if kind in INT_TYPES or kind in ("f32", "f64"):
        return (t.value if t.kind in ("num", "float") else 0), raw
    if kind == "str":
        return t.value, raw
    return raw, raw


def encode(kind, value, line):
    if kind in INT_TYPES:
        return pack_int(kind, value, line)
    if kind == "f32":
        return struct.pack("<f", value)
    if kind == "f64":
        return struct.pack("<d", value)
    if kind in ("str",):
        return pack_str(value)
    if kind == "code":
        return pack_code(value, line)
    if kind == "tag":
        return pack_int("u32", value, line)
    if kind in ("bytes", "guid"):
        return value
    raise DescError(line, "no default for %s" % kind)


# ---- small records

def resid(w):
    """Resource identifier: an anonymous record, every field optional."""
    number = w.value("number", "i32", -1)
    w.value("name", "str", b"")
    w.value("part", "i32", -1)
    rtype = w.value("type", "u8", 1)
    w.value("editor", "i32", -1)
    w.value("extension", "str", b"", when=w.ctx.version >= 0x5000045 and rtype == 1 and number != -1)


def optional_string(w, name, flag_default):
    """An optional text: a 32-bit flag, the text only when the flag is 0. Given as `NAME "text"` or `NAME flag N`."""
    if hasattr(w, "_note"):
        w._note(name)
    g = w.get(name)
    w.check()
    if g is None:
        w.folder.write(pack_int("i32", flag_default, w.line))
    else:
        cur = Cursor(g.tokens, g.line)
        t = cur.peek()
        if t is not None and t.kind == "str":
            w.folder.write(pack_int("i32", 0, g.line) + pack_str(cur.string()))
        else:
            if cur.word("flag or a text") != "flag":
                raise DescError(g.line, "an optional text is a string or flag N")
            flag = cur.num("the flag")
            w.folder.write(pack_int("i32", flag, g.line))
            if flag == 0:
                w.folder.write(pack_str(cur.string("the text")))
        cur.done()
    w.done(name)


def variables(w):
    """Variables used: u32 count, then per variable name, value, and gated flags."""

    def variable(cur):
        raw = pack_str(cur.string("the variable name"))
        raw += expression_value(cur, w.ctx)[1]
        retain = second = 0
        while cur.more():
            opt = cur.word("retain or second")
            if opt == "retain":
                retain = cur.num()
            elif opt == "second":
                second = cur.num()
            else:
                raise DescError(cur.line, "unknown variable option %r" % opt)
        if w.ctx.version > 0x0500001B:
            raw += pack_int("u8", retain, cur.line)
        if w.ctx.version > 0x0500001C:
            raw += pack_int("u8", second, cur.line)
        return raw

    w.counted_lines("var", "count", "u32", variable)


def named_resources(w):
    """The named-resource list: count, then per entry a resource identifier record and its name."""
    items = [(h, n) for h, n in w.kids if h == "named"]
    w.consumed.add("named")
    w.value("count", "u32", len(items))
    for _, node in items:
        w.check()
        rw = Writer(None, node, w.ctx, head_count=1)
        if not rw.head or rw.head[0].kind != "str":
            raise DescError(node.line, "named takes the name first")
        child, entry = w.folder.add(b"")
        rw.folder = child
        run(rw, resid)
        w.folder.write(pack_str(rw.head[0].value))


def addr(w):
    """Container properties: the "ADDR" record with its list flag and, when set, the list."""
    has_list = any(h == "named" for h, _ in w.kids)
    flag = w.value("flag", "u8", 1 if has_list else 0)
    if flag:
        child, entry = w.folder.add(b"")
        sub = Writer(child, None, w.ctx, line=w.line)
        sub.kids = [(h, n) for h, n in w.kids if h == "named"]
        run(sub, named_resources)
    w.consumed.add("named")


def container_properties(w):
    w.nested("resources", addr, key=b"ADDR")


def view_layout(w):
    """A view layout node: flags, size, view number or grid, children nodes (`node` lines)."""
    flags = w.value("flags", "u32", 0x3A2)
    w.value("size", ("i16", "i16"), (100, 100))
    w.value("view", "i16", 0, when=bool(flags & 2))
    if flags & 1:
        nodes = [n for h, n in w.kids if h == "node"]
        w.consumed.add("node")
        rows, cols = w.value("grid", ("i16", "i16"), (0, 0))
        for node in nodes:
            w.check()
            sub = Writer(w.folder, node, w.ctx)
            run(sub, view_layout)


def image_settings(w):
    w.value("source", ("i32", "i32", "i32", "i32"), (0, 0, -1, -1))
    w.value("placement", "u8", 1)
    mode = w.value("mode", "u8", 0)
    w.value("colour", "u32", 0x00FF00FF, when=mode == 1)
    w.value("index", "u8", 0, when=mode == 2)
    w.value("variant", "u8", 1)
    w.value("tolerance", "u8", 0, when=w.ctx.version >= 0x5000011)


def test_options(w):
    """Test options of the publication (the "CBT" chunk)."""
    w.value("course", "str", b"")
    w.value("administrator", "str", b"")
    topics = w.lines("topic")
    w.value("count", "i32", len(topics) or 1)
    new = w.ctx.version >= 0x5000108
    for cur in topics or [None]:
        w.check()
        if cur is None:
            name, passv, pct, crit, line = b"Topic 1", 100.0, 1, 0, w.line
        else:
            name = cur.string("the topic name")
            t = cur.next("the pass value")
            passv = float(t.value)
            pct = cur.num("the percentage flag") if cur.more() else 1
            crit = cur.num("the critical flag") if cur.more() else 0
            line = cur.line
            cur.done()
        if new:
            raw = pack_str(name) + struct.pack("<d", passv) + pack_int("u8", pct, line) + pack_int("u8", crit, line)
        else:
            raw = pack_str(name) + struct.pack("<d", 0.0) + struct.pack("<d", passv) + pack_int("u8", crit, line)
        w.folder.write(raw)
    w.value("email", "str", b"")
    w.value("header", "u8", 1)
    w.value("summary", "u8", 1)
    w.value("details", "u8", 1)


def password_list(w):
    """Passwords, each with the codes of what it opens, ended by the zero code."""

    def password(cur):
        raw = pack_str(cur.string("the password"))
        while cur.more():
            raw += pack_code(cur.code(), cur.line)
        return raw + pack_code(ZERO, cur.line)

    w.counted_lines("password", "count", "i16", password)


def raw_record(w):
    """A nested record whose content the description gives in raw lines."""


def object_index(w):
    objs = w.lines("object")
    w.value("count", "u32", len(objs))
    codes, names = b"", b""
    for cur in objs:
        codes += pack_code(cur.code(), cur.line)
        names += pack_str(cur.string("the object name") if cur.more() else b"")
        cur.done()
    w.write(codes)
    w.write(names)


# ---- events and actions

def code_key(code, w, usual):
    """The key of a record read by its own kind-3 class code: its first four
    bytes (kind and class) or the whole class code (unique number 0), as the
    container's `keys` setting says, else the record's usual length."""
    return pack_code((code[0], code[1], 0), w.line)[:w.ctx.code_keys or usual]


def kind3_key(w):
    return code_key(w.head_code(), w, 4)


def code8_key(w):
    return pack_code(w.head_code(), w.line)


def action_fields(w, target=ZERO):
    w.value("target", "code", target)
    code = w.value("action", "i32", 0)
    w.value("view", "code", ZERO)
    w.value("page", "code", ZERO)
    w.value("parameter", "i32", 0, when=w.ctx.version > 0x04000000)
    return code


def action(w):
    action_fields(w)


def goto(w):
    code = action_fields(w)
    w.value("second", "code", ZERO)
    w.value("destination", "code", ZERO)
    w.value("expression", "str", b"", when=code == 121)


def multi_action(w):
    """A multi-object action (3/82, or 3/85 with a `transitions` record):
    the object-action fields, then `each CODE` lines behind their 16-bit
    count."""
    action_fields(w)
    w.counted_lines("each", "count", "u16", lambda cur: pack_code(cur.code(), cur.line))
    w.records("transitions")


def trigger(w):
    """A trigger of a kind not named here: its fields in raw lines."""


# the action records an event list or case holds; the modules of other
# action kinds add theirs
EVENT_ACTIONS = ["action", "goto", "multiaction", "anyaction"]


def event(w):
    w.value("name", "str", b"")
    w.records(*EVENT_ACTIONS)
    w.records("trigger")


def event_list(w):
    w.records("event")


def event_case(w):
    def pair(cur):
        raw = expression_value(cur, w.ctx)[1] + expression_value(cur, w.ctx)[1]
        cur.done()
        return raw

    w.counted_lines("pair", "count", "u16", pair)
    w.records(*EVENT_ACTIONS)


def question_options(w):
    """Question-owner options, in the layout the file's version selects."""
    v = w.ctx.version
    answers = w.lines("answer")
    if v <= 0x5000100:
        w.value("owner", "u8", 0)
        w.value("type", "i32", 0)
        w.value("count", "u32", len(answers))
        for cur in answers:
            w.check()
            value = cur.num("the answer value")
            correct = cur.num("the correct flag") if cur.more() else 0
            w.folder.write(pack_int("i32", value, cur.line) + pack_int("u8", correct, cur.line))
        return
    w.value("version", "u32", 2, when=v >= 0x5000107)
    w.value("owner", "u8", 0)
    w.value("type", "i32", 0)
    w.value("count", "u32", len(answers))
    for cur in answers:
        w.check()
        t = cur.next("the answer value")
        if t.kind not in ("num", "float"):
            raise DescError(cur.line, "the answer value is a number")
        raw = struct.pack("<d", float(t.value))
        raw += pack_int("u8", cur.num("the correct flag"), cur.line)
        raw += pack_str(cur.string("the text") if cur.more() else b"")
        if v >= 0x5000104:
            raw += pack_str(cur.string("the match text") if cur.more() else b"")
        if v >= 0x5000105:
            raw += b"\0"
        if v >= 0x5000106:
            raw += pack_int("u8", cur.num("the ignore-case flag") if cur.more() else 1, cur.line)
        cur.done()
        w.folder.write(raw)
    w.value("topiccritical", "u8", 0)
    w.value("testcritical", "u8", 0)
    w.value("limit", "u8", 0)
    w.value("attempts", "i32", 1)
    if v >= 0x5000103:
        w.value("topic", "i32", 0)
    else:
        w.value("topictext", "str", b"")


# ---- properties records

def property_sets(w, props_fn, first_flag=-1, framed=True):
    """The property sets of an object: from version 0x5000000 an anonymous folder with the
    count and the names in its data and one properties record per set; before, one record.

    Framed (the norm): each set's properties sit in an unnamed record of their own, the
    object's unnamed properties record that its reader opens. Unframed properties start in
    the folder that holds them (the list, or the object's record); only the records whose
    readers open no such record of their own are written so: the scroll bar (its own fields
    come first, then the active level's record), the player text and the player vector (an
    identifier first, then the text's or the vector's own framed record), and the path, whose
    record "Animation_Path" stands in place of the unnamed one."""
    sets = [(h, n) for h, n in w.kids if h == "properties"]
    w.consumed.add("properties")
    w.check()
    if w.ctx.version < 0x5000000:
        node = sets[0][1] if sets else None
        if len(sets) > 1:
            raise DescError(sets[1][1].line, "files before version 0x5000000 hold one property set")
        child = w.folder.add(b"")[0] if framed else w.folder
        run(Writer(child, node, w.ctx, line=w.line), props_fn)
        return
    folder, entry = w.folder.add(b"")
    lw = Writer(folder, None, w.ctx, line=w.line)
    if not sets:
        sets = [("properties", None)]
    lw.folder.write(pack_int("i16", len(sets), w.line))
    for i, (_, node) in enumerate(sets):
        pw = Writer(None, node, w.ctx, line=w.line)
        set_name = pw.get("set")
        if set_name is None:
            lw.folder.write(pack_int("i32", first_flag if i == 0 else 1, w.line))
        else:
            cur = Cursor(set_name.tokens, set_name.line)
            t = cur.peek()
            if t is not None and t.kind == "str":
                lw.folder.write(pack_int("i32", 0, cur.line) + pack_str(cur.string()))
            else:
                lw.folder.write(pack_int("i32", cur.num("the set flag"), cur.line))
            cur.done()
        pw.folder = folder.add(b"")[0] if framed else folder
        run(pw, props_fn)


def publication_properties(w):
    v = w.ctx.version
    w.value("title", "str", b"")
    w.value("position", ("i32", "i32"), (50, 50))
    w.value("size", ("i32", "i32"), (800, 600))
    w.value("optiona", "u8", 0)
    w.value("window", "u32", 0x1DF)
    behaviour = w.value("behaviour", "u32", 0x30)
    w.value("reclimit", "u32", 3600000)
    w.value("recend", "code", ZERO)
    w.value("intro", "code", ZERO)
    # stored in seconds before 0x05000037
    w.value("introduration", "i32", 30000 if v >= 0x05000037 else 30)
    w.value("password", "str", b"")
    w.value("optionb", "u8", 0)
    w.nested("resourcea", resid)
    w.nested("resourceb", resid)
    w.value("colour", "u32", 0)
    w.value("codepage", "i16", 0)
    protected = w.value("chapterpasswords", "u8", 1 if w.has("passwords") else 0)
    if protected:
        if hasattr(w, "_note"):
            w._note("passwords")
        g = w.get("passwords")
        pw = Writer(w.folder, None, w.ctx, line=w.line)
        if g is not None:
            pw.kids = [(c.head, c) for c in g.children]
        pw.end_after = w.end_after if w.end_after == "" else None
        run(pw, password_list)
        w.done("passwords")
        w.value("failpage", "code", ZERO)
        w.value("prompting", "u8", 1)
    else:
        for name in ("passwords", "failpage", "prompting"):
            w.get(name)
    if behaviour & 0x800 and v < 0x05000028:
        w.value("skipped", "bytes", bytes(18))
    else:
        w.get("skipped")
    optional_string(w, "optionaltext", -1)

    def optional_text(cur):
        t = cur.peek()
        if t is not None and t.kind == "str":
            raw = pack_int("i32", 0, cur.line) + pack_str(cur.string())
        else:
            if cur.peek() is not None and cur.peek().text == "flag":
                cur.next()
            flag = cur.num("the flag")
            raw = pack_int("i32", flag, cur.line) + (pack_str(cur.string()) if flag == 0 else b"")
        cur.done()
        return raw

    w.counted_lines("optional", "optionalcount", "i16", optional_text)
    w.value("optionc", "u8", 1)
    w.nested("layout", view_layout)
    w.nested("variables", variables)
    container_properties(w)

    def database(cur):
        raw = pack_str(cur.string("the key")) + pack_str(cur.string("the connection string"))
        raw += pack_int("u8", cur.num("the flag") if cur.more() else 1, cur.line)
        if v > 0x05000032:
            raw += pack_str(cur.string("the user") if cur.more() else b"")
            raw += pack_str(cur.string("the password") if cur.more() else b"")
            raw += pack_str(cur.string("the folder") if cur.more() else b"<SYSTEM_PUBLICATION_DIR>")
        cur.done()
        return raw

    w.counted_lines("database", "databases", "u32", database)
    w.value("optiond", "u8", 0)
    w.value("reserved1", "u32", 0)
    w.value("optione", "u8", 0)
    w.value("optionf", "u8", 0)
    w.value("textg", "str", b"")
    w.value("reserved2", "u8", 0)
    w.value("reserved3", "u32", 0)
    w.value("pageh", "code", ZERO)
    w.nested("resourcec", resid)
    if hasattr(w, "_note"):
        w._note("image")
    g = w.get("image")
    iw = Writer(w.folder, None, w.ctx, line=w.line)
    if g is not None:
        for name, toks in split_inline(g.tokens, g.line):
            iw._give(name, toks, [], g.line)
        for c in g.children:
            iw._give(c.head, c.tokens[1:], c.children, c.line)
    w.check()
    run(iw, image_settings)
    w.done("image")
    w.value("reserved4", "u16", 0)
    w.value("texti", "str", b"")
    w.value("optionj", "u8", 0)
    w.value("bookmarks", "u8", 0)
    w.value("reserved5", "u8", 0)
    w.value("monitor", "i8", -1)
    # the tag's key length is not settled: 4 bytes ("CBT" and its NUL) unless given
    g = w.get("testskey")
    key = Cursor(g.tokens, g.line).string("the key") if g is not None else b"CBT\0"
    w.nested("tests", test_options, key=key)


# appearance elements a page may hold: part name -> (writer, record code)
PAGE_ELEMENTS = {}


def page_element(name, w):
    """The writer and key of a page's element record (a raw record under no key when unknown)."""
    entry = PAGE_ELEMENTS.get(name)
    if entry is None:
        return raw_record, b""
    return entry[0], code_key(entry[1], w, 8)


def page_properties(w):
    v = w.ctx.version
    w.value("colour", "i32", -1)
    w.value("rect", ("i32", "i32", "i32", "i32"), (0, 0, -1, -1))
    w.value("name", "str", b"")
    delay = w.value("delay", "i32", -1)
    w.value("target", "code", NULL, when=delay != -1)
    w.value("flags", "u8", 0)
    w.value("mastercode", "code", ZERO)
    w.nested("events", event_list)
    parts = ["background", "image", "border", "transitions", "variables"]
    bits = sum(1 << i for i, p in enumerate(parts) if w.has(p)) | (0x20 if w.has("texture") else 0)
    elements = w.value("elements", "u8", bits)
    for i, p in enumerate(parts):
        fn, key = (variables, b"") if p == "variables" else page_element(p, w)
        w.nested(p, fn, key=key, when=bool(elements & (1 << i)))
    w.value("master", "u8", 0)
    w.value("masteractive", "u8", 0)
    fn, key = page_element("texture", w)
    w.nested("texture", fn, key=key, when=bool(elements & 0x20))
    tag = w.value("dvd", "tag", 0)
    if tag == 0x56445644:
        w.nested("dvdresource", resid)
        w.value("dvdcode", "code", (0, 0, 8))
        w.value("dvdflag", "u8", 1)
        g = w.get("dvdlist")
        vals = []
        if g is not None:
            cur = Cursor(g.tokens, g.line)
            while cur.more():
                vals.append(cur.num("a value"))
        w.check()
        w.folder.write(pack_int("u32", len(vals), w.line) + b"".join(pack_int("u32", x, w.line) for x in vals))
        w.done("dvdlist")
        w.value("pagevalue", "u32", 0)
    elif tag == 0x4D445644:
        w.value("menu1", "u32", 0xFF00)
        w.value("menu2", "u32", 15000)
        w.value("menuflag", "u8", 0)
        w.nested("menuresource", resid, when=v > 0x5000048)
    elif tag == 0:
        w.value("pagevalue", "u32", 0)
    container_properties(w)


def chapter_properties(w):
    w.value("maximum", ("i32", "i32"), (1024, 768))
    w.value("mode", "u8", 0)
    w.value("option", "u8", 1)
    w.value("pane", "i16", 0)
    w.value("flags", "u32", 0x1DE)
    w.value("position", ("i32", "i32"), (50, 50))
    w.value("window", ("i32", "i32"), (1024, 768))
    w.value("title", "str", b"")
    w.value("pagesize", ("i32", "i32"), (1024, 768))
    w.value("minimum", ("i32", "i32"), (1024, 768))
    w.value("monitor", "u8", 255)
    container_properties(w)


# ---- objects of the tree

def chapter(w):
    property_sets(w, chapter_properties)
    w.records("page")


def page(w):
    """A page: its index record here, its content folder at the top level of its part."""
    v = w.ctx.version
    content = w.value("content", "u32", None) if w.has("content") else None
    if content is None:
        raise DescError(w.line, "a page needs its content folder number (content N)")
    part = w.value("part", "i32", 0)
    w.value("last", "u32", content)
    w.value("master", "u8", 0)
    w.value("mastercode", "code", ZERO)
    w.value("name", "str", b"")
    w.nested("variables", variables, when=v > 0x500001D)
    w.nested("index", object_index)

    def input_line(cur):
        vals = [cur.num() for _ in range(5)]
        cur.done()
        return b"".join(pack_int("u32", x, cur.line) for x in vals)

    w.counted_lines("input", "inputs", "u32", input_line)
    questions = [(h, n) for h, n in w.kids if h == "question"]
    w.consumed.add("question")
    w.value("questions", "u32", len(questions))
    for _, node in questions:
        w.check()
        qw = Writer(w.folder, node, w.ctx, head_count=1)
        w.folder.write(pack_code(qw.head_code("the question frame's code"), node.line))
        run(qw, question_options)
    # the content folder
    target = w.ctx.part_container(part, w.line)
    top = bd.new_top(target, content, w.line)
    cw = Writer(top.folder, None, w.ctx, line=w.line)
    cw.kids = [(h, n) for h, n in w.kids if h == "properties" or h in CONTENT_RECORDS]
    w.consumed.update(("properties",) + tuple(CONTENT_RECORDS))
    run(cw, page_content)


# the records a page's content folder holds after its property sets; the
# modules of placed objects add theirs
CONTENT_RECORDS = ["object"]


def page_content(w):
    property_sets(w, page_properties)
    w.records(*CONTENT_RECORDS)


def anyobject(w):
    """An object whose record the description gives in raw lines (kinds not named here)."""


def anyaction(w):
    """An action-list entry whose fields the description gives in raw lines."""


def publication(w):
    v = w.ctx.version
    if w.has("search"):
        g = w.get("search")
        w.check()
        child, entry = w.folder.add(b"SRCH")
        cur = Cursor(g.tokens, g.line)
        child.write(pack_str(typed_value("bytes", cur, w.ctx.base_dir)))
        cur.done()
        w.done("search")
    w.nested("browser", lambda b: b.value("flag", "u8", 1), key=b"BRWS", always=False)
    property_sets(w, publication_properties)
    w.value("vdpi", "i32", -1)
    w.value("hdpi", "i32", -1)
    w.value("trailing", "u8", 0xFF)
    if w.has("guid"):
        g = w.get("guid")
        w.check()
        child, entry = w.folder.add(b"GUID")
        if len(g.tokens) != 1:
            raise DescError(g.line, "guid takes one GUID")
        child.write(guid_bytes(g.tokens[0].text, g.line))
        w.done("guid")
    w.nested("fsrc", fsrc, key=b"FSRC", always=False)
    w.nested("seed", lambda s: s.value("value", "u32", 0), key=b"SEED", when=v > 0x5000046, always=False)
    w.nested("kern", kern, key=b"KERN", when=v > 0x500004F, always=False)
    w.records("chapter")


def fsrc(w):
    w.value("flag1", "u8", 1)
    f2 = w.value("flag2", "u8", 1 if w.has("text2") else 0)
    w.value("text2", "str", b"", when=f2 != 0)
    f3 = w.value("flag3", "u8", 1 if w.has("text3") else 0)
    w.value("text3", "str", b"", when=f3 != 0)


def kern(w):
    fonts = [(h, n) for h, n in w.kids if h == "font"]
    w.consumed.add("font")
    w.value("count", "u32", len(fonts))
    for _, node in fonts:
        w.check()
        cur = Cursor(node.tokens, node.line, 1)
        raw = pack_str(cur.string("the font name"))
        cur.done()
        pairs = []
        for c in node.children:
            if c.head != "pair":
                raise DescError(c.line, "a font holds pair lines")
            pc = Cursor(c.tokens, c.line, 1)
            pairs.append(pack_int("u32", pc.num("the key"), c.line) + pack_int("u32", pc.num("the value"), c.line))
            pc.done()
        w.folder.write(raw + pack_int("u32", len(pairs), node.line) + b"".join(pairs))


class Rec:
    def __init__(self, write, key, head_count=1):
        self.write = write
        self.key = key
        self.head_count = head_count


RECORDS = {
    "chapter": Rec(chapter, code8_key),
    "page": Rec(page, code8_key),
    "object": Rec(anyobject, code8_key),
    "event": Rec(event, kind3_key),
    "action": Rec(action, kind3_key),
    "goto": Rec(goto, kind3_key),
    "multiaction": Rec(multi_action, kind3_key),
    "anyaction": Rec(anyaction, kind3_key),
    "trigger": Rec(trigger, kind3_key),
    "case": Rec(event_case, kind3_key),
    "question": None,
    "properties": None,
}
# lines that a record reads itself
LINE_RECORDS = {"text", "var", "named", "password", "optional", "database", "topic", "answer", "object",
                "input", "node", "font", "pair", "question", "each"}


# ---- top-level records

def top_record(node, target, ctx, pub):
    fn = TOP_RECORDS.get(node.head)
    if fn is None:
        return False
    fn(node, target, ctx, pub)
    return True


def _translations(w):
    def translation(cur):
        number = cur.num("the text number")
        text = cur.string("the text")
        cur.done()
        return pack_int("i32", number, cur.line) + pack_str(text)

    w.counted_lines("text", "count", "u32", translation)


def _top_translations(node, target, ctx, pub):
    top = bd.new_top(target, 5, node.line)
    run(Writer(top.folder, node, ctx), _translations)


def _top_resource(node, target, ctx, pub):
    """An internal resource: a top-level folder keyed by the resource number, holding a file's bytes."""
    cur = Cursor(node.tokens, node.line, 1)
    number = cur.num("the resource number")
    top = bd.new_top(target, number, node.line)
    top.folder.write(bd.data_values(cur, ctx))
    bd.fill_folder(node.children, top.folder, ctx)


def _top_publication(node, target, ctx, pub):
    top = target.folder(0) or bd.new_top(target, 0, node.line)
    child, entry = top.folder.add(pack_int("i16", 0, node.line) + pack_int("i16", 1, node.line))
    entry.line = node.line
    ctx.part_container = lambda part, line: _part(pub, target, part, line)
    run(Writer(child, node, ctx), publication)


def _part(pub, main, number, line):
    if number == 0:
        return main
    part = pub.parts.get(number)
    if part is None:
        raise DescError(line, "part %d is not described (part %d above the publication)" % (number, number))
    return part


TOP_RECORDS = {
    "translations": _top_translations,
    "resource": _top_resource,
    "publication": _top_publication,
}


def record_line(node, folder, ctx):
    """A named record inside a raw folder."""
    rec = RECORDS.get(node.head)
    if rec is None:
        return False
    w = Writer(None, node, ctx, head_count=rec.head_count)
    child, entry = folder.add(rec.key(w))
    entry.line = node.line
    w.folder = child
    run(w, rec.write)
    return True


# ---- field lists (for tests that cut a record after each field in turn)

class _Recorder(Writer):
    """Runs a record's writer with every field at its default and notes the field names in order."""

    def __init__(self, ctx):
        from . import container as ct
        super().__init__(ct.Folder(), None, ctx)
        self.names = []

    def _note(self, name):
        if name not in self.names:
            self.names.append(name)

    def value(self, name, kind, default, when=True):
        if when:
            self._note(name)
        return super().value(name, kind, default, when)

    def nested(self, name, fn, key=b"", when=True, always=True):
        if when and always:
            self._note(name)
        return super().nested(name, fn, key, when, always)


FIELD_LISTS = {
    "publication-properties": publication_properties,
    "chapter-properties": chapter_properties,
    "page-properties": page_properties,
    "resource-id": resid,
    "image-settings": image_settings,
    "test-options": test_options,
    "question-options": question_options,
    "action": action,
    "goto": goto,
    "multiaction": multi_action,
    "fsrc": fsrc,
    "view-layout": view_layout,
}


def field_names(record, version):
    """The fields of a record as the file's version has them, in stored order."""
    from .build import Context
    fn = FIELD_LISTS[record]
    rec = _Recorder(Context(".", version))
    fn(rec)
    return rec.names


from . import records_runview  # noqa: E402,F401  (appearance records)
from . import records_appear  # noqa: E402,F401
from . import records_objects  # noqa: E402,F401
from . import records_scriptrt  # noqa: E402,F401  (trigger kinds)
from . import records_timeline  # noqa: E402,F401  (movie timelines, sequence tracks)
from . import records_kinds  # noqa: E402,F401  (buttons, images, frames, scroll bars)
from . import records_flow  # noqa: E402,F401  (delays, loops, groups, variables)
from . import records_text  # noqa: E402,F401  (text styles)
from . import records_vector  # noqa: E402,F401  (vectors, polygons, paths, movies)
from . import records_textobject  # noqa: E402,F401  (text objects)
from . import records_data  # noqa: E402,F401  (data, file and system actions)
from . import records_timed  # noqa: E402,F401  (sequences, sound objects, sound actions)
from . import records_outside  # noqa: E402,F401  (launch actions)
from . import records_lms  # noqa: E402,F401  (object-list show and learning-management actions)
