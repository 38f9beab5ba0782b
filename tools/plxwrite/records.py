"""Named records: each is written by a function that asks for its fields in
the order the readers take them, so omitted fields get their defaults and
version gates follow the file's version."""

import struct

from . import container as ct
from .desc import DescError, Cursor, Node, typed_value, pack_int, pack_code, pack_str, INT_TYPES, guid_bytes
from . import build as bd

VALUE_WORDS = {"null", "keyless"}


class Cut(Exception):
    """Raised when the record is cut after a field (`end`)."""


class Given:
    """A field as the description gives it: its tokens and indented lines."""

    def __init__(self, name, tokens, children, line):
        self.name = name
        self.tokens = tokens
        self.children = children
        self.line = line
        self.used = False


def split_inline(tokens, line):
    """Splits `name values... name values...` into (name, tokens) pairs."""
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
    """Writes one record: values go to its data block, nested records to its entries."""

    def __init__(self, folder, node, ctx, head_count=0, parent=None):
        self.folder = folder
        self.ctx = ctx
        self.line = node.line if node is not None else 0
        self.node = node
        self.given = {}
        self.order = []  # given names in description order (for `end`)
        self.children = []  # (name, node) of lines that are records or raw lines
        self.end_after = None
        self.cut_now = False
        self.parent = parent
        self.head = []
        if node is None:
            return
        tokens = node.tokens[1:]
        self.head = tokens[:head_count]
        pairs = split_inline(tokens[head_count:], node.line)
        for name, toks in pairs:
            self._give(name, toks, [], node.line)
        for child in node.children:
            if child.head in RECORD_NAMES or child.head in ("entry", "data", "dataword", "datacut"):
                if child.head not in self.given:
                    self.children.append((child.head, child))
                    continue
            self._give(child.head, child.tokens[1:], child.children, child.line)

    def _give(self, name, tokens, children, line):
        if name == "end":
            if tokens or children:
                raise DescError(line, "end takes no values")
            self.end_after = self.order[-1] if self.order else ""
            return
        if name in self.given:
            raise DescError(line, "field %s given twice" % name)
        self.given[name] = Given(name, tokens, children, line)
        self.order.append(name)

    # -- plain values
    def _check(self):
        if self.cut_now or self.end_after == "":
            raise Cut()

    def _done(self, name):
        if self.end_after == name:
            self.cut_now = True

    def value(self, name, kind, default, when=True):
        """A field of one or more values (kind is a type or a tuple of types); answers the value."""
        g = self.given.get(name)
        kinds = kind if isinstance(kind, tuple) else (kind,)
        if g is not None:
            g.used = True
        if not when:
            return default
        self._check()
        if g is not None:
            if g.children:
                raise DescError(g.children[0].line, "field %s takes no indented lines" % name)
            cur = Cursor(g.tokens, g.line)
            vals = []
            raw = bytearray()
            for k in kinds:
                t = cur.peek()
                vals.append(t.value if t is not None else None)
                raw += typed_value(k, cur, self.ctx.base_dir)
            cur.done()
            self.folder.write(bytes(raw))
            self._done(name)
            if kind in ("str",):
                return g.tokens[0].value
            if kind == "code":
                return g.tokens[0].value if g.tokens[0].kind == "code" else (-1, -1, -1)
            return vals[0] if not isinstance(kind, tuple) else tuple(vals)
        defaults = default if isinstance(kind, tuple) else (default,)
        raw = bytearray()
        for k, d in zip(kinds, defaults):
            raw += encode_default(k, d, self.line)
        self.folder.write(bytes(raw))
        self._done(name)
        return default

    def nested(self, name, key=b"", writer=None, when=True, always=True):
        """A nested record written by writer(Writer); written with defaults when not given
        (unless always is False)."""
        g = self.given.get(name)
        if g is not None:
            g.used = True
        if not when or (g is None and not always):
            return
        self._check()
        child, entry = self.folder.add(key)
        node = Node(g.line, [None] + g.tokens, 0) if g is not None else None
        if node is not None:
            node.children = g.children
        w = Writer(child, node, self.ctx, parent=self)
        run(w, writer)
        self._done(name)

    def records(self, name, writer, key=None):
        """Every child record line of that name, in the description's order."""
        for head, node in self.children:
            if head != name:
                continue
            self._check()
            w = Writer(None, node, self.ctx, head_count=len(RECORD_HEADS.get(name, ())), parent=self)
            k = key(w) if key else b""
            child, entry = self.folder.add(k)
            entry.line = node.line
            w.folder = child
            run(w, writer)

    def head_code(self, what="the object code"):
        if not self.head or self.head[0].kind != "code":
            raise DescError(self.line, "%s (kind/class/unique) is missing" % what)
        return self.head[0].value

    def has(self, name):
        return name in self.given

    def finish(self):
        for g in self.given.values():
            if not g.used:
                raise DescError(g.line, "unknown field %r" % g.name)
        for head, node in self.children:
            if head in ("entry", "data", "dataword", "datacut"):
                bd.raw_line(node, self.folder, self.ctx)
        for head, node in self.children:
            if head in RECORD_NAMES and head not in self.consumed:
                raise DescError(node.line, "record %s does not belong here" % head)

    consumed = ()


def run(w, writer):
    names = set()
    orig = w.records

    def records(name, fn, key=None):
        names.add(name)
        return orig(name, fn, key)
    w.records = records
    try:
        writer(w)
    except Cut:
        for g in w.given.values():
            g.used = True
    w.consumed = names | set(n for n, _ in w.children if not names and False)
    w.finish()


def encode_default(kind, value, line):
    if kind in INT_TYPES:
        return pack_int(kind, value, line)
    if kind == "f32":
        return struct.pack("<f", value)
    if kind == "f64":
        return struct.pack("<d", value)
    if kind == "str":
        return pack_str(value)
    if kind == "code":
        return pack_code(value, line)
    if kind == "guid":
        return value
    if kind == "bytes":
        return value
    raise DescError(line, "no default for %s" % kind)


# ---- records

ZERO = (0, 0, 0)
NULL = (-1, -1, -1)


def resid(w):
    """A resource identifier (anonymous record, every field optional)."""
    number = w.value("number", "i32", -1)
    w.value("name", "str", b"")
    w.value("part", "i32", -1)
    rtype = w.value("type", "u8", 1)
    w.value("editor", "i32", -1)
    w.value("extension", "str", b"", when=w.ctx.version >= 0x5000045 and rtype == 1 and number != -1)


def translations(w):
    texts = []
    for head, node in w.children:
        if head == "text":
            cur = Cursor(node.tokens, node.line, 1)
            number = cur.num("the text number")
            text = cur.string("the text")
            cur.done()
            texts.append(pack_int("i32", number, node.line) + pack_str(text))
    w.value("count", "u32", len(texts))
    w._check()
    w.folder.write(b"".join(texts))
    w.consumed = ("text",)


RECORD_HEADS = {}
RECORD_NAMES = {"text"}

TOP_RECORDS = {}


def top_record(node, target, ctx, pub):
    fn = TOP_RECORDS.get(node.head)
    if fn is None:
        return False
    fn(node, target, ctx, pub)
    return True


def _top_translations(node, target, ctx, pub):
    top = bd.new_top(target, 5, node.line)
    w = Writer(top.folder, node, ctx)
    w.children = [(h, n) for h, n in w.children]
    for child in node.children:
        if child.head == "text":
            pass
    _run_with(w, translations, ("text",))


def _run_with(w, fn, allowed):
    try:
        fn(w)
    except Cut:
        for g in w.given.values():
            g.used = True
    w.consumed = allowed
    w.finish()


def _top_resource(node, target, ctx, pub):
    """An internal resource: a top-level folder keyed by the resource number, holding a file's bytes."""
    cur = Cursor(node.tokens, node.line, 1)
    number = cur.num("the resource number")
    top = bd.new_top(target, number, node.line)
    top.folder.write(bd.data_values(cur, ctx))
    bd.fill_folder(node.children, top.folder, ctx)


TOP_RECORDS["translations"] = _top_translations
TOP_RECORDS["resource"] = _top_resource


def record_line(node, folder, ctx):
    return False
