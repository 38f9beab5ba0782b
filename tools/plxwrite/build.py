"""Turns a parsed description into containers."""

import os
import struct

from . import container as ct
from .desc import DescError, Cursor, DATA_TYPES, typed_value, pack_int, pack_code, guid_bytes, parse


class Context:
    def __init__(self, base_dir, version, code_keys=None):
        self.base_dir = base_dir
        self.version = version
        # key length of records keyed by their own kind-3 class code: None
        # for each record's usual form, else 4 or 8 for every such record
        self.code_keys = code_keys


def parse_key(cur):
    """An entry key: keyless, "TEXT", a 32-bit number, an 8-byte code, kc K/C/0 (4 bytes) or hex DIGITS."""
    t = cur.next("a key")
    if t.kind == "word" and t.value == "keyless":
        return b""
    if t.kind == "str":
        return t.value
    if t.kind == "num":
        return pack_int("u32", t.value, cur.line)
    if t.kind == "code":
        return pack_code(t.value, cur.line)
    if t.kind == "word" and t.value == "kc":
        code = cur.code()
        return pack_int("i16", code[0], cur.line) + pack_int("i16", code[1], cur.line)
    if t.kind == "word" and t.value == "hex":
        return typed_value("bytes", cur, "")
    raise DescError(cur.line, "a key expected, not %r" % t.text)


def data_values(cur, ctx):
    out = bytearray()
    while cur.more():
        kind = cur.word("a value type")
        if kind not in DATA_TYPES:
            raise DescError(cur.line, "unknown value type %r" % kind)
        out += typed_value(kind, cur, ctx.base_dir)
    return bytes(out)


def raw_line(node, folder, ctx):
    """A line of the raw layer inside a folder; answers False when the line is not one."""
    head = node.head
    cur = Cursor(node.tokens, node.line, 1)
    if head == "entry":
        key = parse_key(cur)
        child, entry = folder.add(key)
        entry.line = node.line
        while cur.more():
            opt = cur.word("an entry option")
            if opt == "word":
                entry.word = cur.num("the entry word") & 0xFFFFFFFF
            elif opt == "length":
                entry.length = cur.num("the length")
            elif opt == "cut":
                entry.cut = cur.num("the cut")
            elif opt == "keyed":
                entry.keyless = False
            else:
                raise DescError(node.line, "unknown entry option %r" % opt)
        fill_folder(node.children, child, ctx)
        return True
    if head == "data":
        if node.children:
            raise DescError(node.children[0].line, "data takes no indented lines")
        folder.write(data_values(cur, ctx))
        return True
    if head == "dataword":
        folder.data_word = cur.num("the data word") & 0xFFFFFFFF
        cur.done()
        if folder.data is None:
            folder.data = bytearray()
        return True
    if head == "datacut":
        folder.data_cut = cur.num("the cut")
        cur.done()
        return True
    return False


def fill_folder(nodes, folder, ctx):
    from . import records
    for node in nodes:
        if raw_line(node, folder, ctx):
            continue
        if not records.record_line(node, folder, ctx):
            raise DescError(node.line, "unknown record or field %r" % node.head)


class Publication:
    """The main container (part 0) and further part files."""

    def __init__(self):
        self.parts = {0: ct.Container()}
        self.lines = {}
        # Files written beside the main file: [(name, bytes)].
        self.beside = []


def container_line(node, target, ctx, compressed_level=None):
    cur = Cursor(node.tokens, node.line, 1)
    while cur.more():
        opt = cur.word("a container setting")
        if opt == "plain":
            target.compressed = False
        elif opt == "compressed":
            target.compressed = True
        elif opt == "version":
            target.version = cur.num("the version") & 0xFFFFFFFF
            ctx.version = target.version
        elif opt == "level":
            level = cur.num("the level")
            if not 0 <= level <= 9:
                raise DescError(node.line, "levels are 0 to 9")
            target.level = level
        elif opt == "blocked":
            target.blocked = True
        elif opt == "index":
            target.index = True
        elif opt == "signature":
            t = cur.next("the signature")
            if t.kind == "str":
                if len(t.value) != 4:
                    raise DescError(node.line, "a signature has four characters")
                target.signature = t.value
            elif t.kind == "num":
                target.signature = pack_int("u32", t.value, node.line)
            else:
                raise DescError(node.line, "a signature is four characters or a number")
        elif opt == "formatid":
            t = cur.next("the format id")
            target.format_id = guid_bytes(t.text, node.line)
        elif opt == "count":
            target.table_count = cur.num("the count") & 0xFFFFFFFF
        elif opt == "table":
            at = cur.num("the table entry")
            if not 0 <= at < 0x10000:
                raise DescError(node.line, "table entry out of range")
            target.table_overrides[at] = cur.num("its value") & 0xFFFFFFFF
        elif opt == "cut":
            target.cut = cur.num("the cut")
        elif opt == "keys":
            n = cur.num("the key length")
            if n not in (4, 8):
                raise DescError(node.line, "kind-3 records are keyed by 4 or 8 bytes")
            ctx.code_keys = n
        else:
            raise DescError(node.line, "unknown container setting %r" % opt)
    if compressed_level is not None:
        target.compressed = True
        target.level = compressed_level


def top_folder(node, target, ctx):
    cur = Cursor(node.tokens, node.line, 1)
    number = cur.num("the folder number")
    if not 0 <= number < 0x100000:
        raise DescError(node.line, "folder numbers are 0 to 0xFFFFF here")
    top = new_top(target, number, node.line)
    while cur.more():
        opt = cur.word("a folder option")
        if opt == "key":
            top.key_extra = typed_value("bytes", cur, "")
        elif opt == "length":
            top.record_length = cur.num("the length") & 0xFFFFFFFF
        elif opt == "total":
            top.total = cur.num("the total") & 0xFFFFFFFF
        elif opt == "level":
            top.level = cur.num("the level")
            if not 0 <= top.level <= 9:
                raise DescError(node.line, "levels are 0 to 9")
        elif opt in ("blocked", "unblocked"):
            top.blocked = opt == "blocked"
        elif opt in ("index", "noindex"):
            top.index = opt == "index"
        else:
            raise DescError(node.line, "unknown folder option %r" % opt)
    rest = []
    for child in node.children:
        if child.head == "block":
            bc = Cursor(child.tokens, child.line, 1)
            where = 1 << 30
            if bc.peek() is not None and bc.peek().text == "at":
                bc.next()
                where = bc.num("the block number")
            top.extra_blocks.append((where, data_values(bc, ctx)))
        else:
            rest.append(child)
    fill_folder(rest, top.folder, ctx)
    return top


def new_top(target, number, line):
    try:
        top = target.add_folder(number)
    except ValueError as e:
        raise DescError(line, str(e))
    top.line = line
    return top


def build(text, base_dir=".", compressed_level=None, defines=None):
    """The containers a description makes: {part number: Container}."""
    nodes = parse(text, defines)
    pub = Publication()
    ctx = Context(base_dir, 0)
    main = pub.parts[0]
    start = 0
    if nodes and nodes[0].head == "container":
        container_line(nodes[0], main, ctx, compressed_level)
        start = 1
    elif compressed_level is not None:
        main.compressed = True
        main.level = compressed_level
    for node in nodes[start:]:
        if node.head == "container":
            raise DescError(node.line, "the container line comes first")
        if node.head == "beside":
            cur = Cursor(node.tokens, node.line, 1)
            name = cur.string("a file name").decode("cp1252")
            if not name or name != os.path.basename(name) or name in (".", "..") or "\\" in name:
                raise DescError(node.line, "beside: a plain file name")
            if any(n == name for n, _ in pub.beside):
                raise DescError(node.line, "beside: %s is written twice" % name)
            pub.beside.append((name, data_values(cur, ctx)))
            continue
        if node.head == "part":
            cur = Cursor(node.tokens, node.line, 1)
            number = cur.num("the part number")
            cur.done()
            if number in pub.parts or not 0 < number < 0x80000000:
                raise DescError(node.line, "part %d is used twice or out of range" % number)
            part = ct.Container()
            part.compressed, part.level, part.version = main.compressed, main.level, main.version
            part.blocked, part.index = main.blocked, main.index
            pub.parts[number] = part
            children = node.children
            part_ctx = Context(base_dir, part.version, ctx.code_keys)
            if children and children[0].head == "container":
                container_line(children[0], part, part_ctx, compressed_level)
                part_ctx.version = part.version
                children = children[1:]
            for child in children:
                top_line(child, part, part_ctx, pub)
            continue
        top_line(node, main, ctx, pub)
    return pub


def top_line(node, target, ctx, pub):
    from . import records
    if node.head == "folder":
        top_folder(node, target, ctx)
        return
    if not records.top_record(node, target, ctx, pub):
        raise DescError(node.line, "unknown record %r" % node.head)


def output_names(out):
    """(part number -> file name) for the main file name."""
    base, ext = os.path.splitext(out)
    return lambda part: out if part == 0 else ct.part_name(base, part, ext)


def write_files(pub, out, embed_host=None):
    """Writes every part, each to a temporary name first."""
    name = output_names(out)
    made = []
    try:
        for number in sorted(pub.parts):
            path = name(number)
            data = pub.parts[number].to_bytes()
            if number == 0 and embed_host is not None:
                data = ct.embed(embed_host, data)
            tmp = path + ".tmp%d" % os.getpid()
            with open(tmp, "wb") as f:
                f.write(data)
            made.append((tmp, path))
        for file_name, data in pub.beside:
            path = os.path.join(os.path.dirname(out), file_name)
            tmp = path + ".tmp%d" % os.getpid()
            with open(tmp, "wb") as f:
                f.write(data)
            made.append((tmp, path))
        for tmp, path in made:
            os.replace(tmp, path)
    except BaseException:
        for tmp, _ in made:
            try:
                os.unlink(tmp)
            except OSError:
                pass
        raise
