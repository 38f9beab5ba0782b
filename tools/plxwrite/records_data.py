"""Data, file and system actions: registry, variable math, file, file handling, text info,
clipboard, preload, report and snapshot records (the database action is in records_scriptrt)."""
from . import records as rc



def registry(w):
    """The registry action (3/103), every field required: `operation` (1502 write, 1503 read,
    1511 delete value, 1512 delete all; low 20 bits), `variable`, `valuename`, `text`,
    `fromvariable`, `allusers`."""
    w.value("operation", "u32", 0x010005DE)
    w.value("variable", "str", b"")
    w.value("valuename", "str", b"")
    w.value("text", "str", b"")
    w.value("fromvariable", "u8", 0)
    w.value("allusers", "u8", 0)


def variable_math(w):
    """The variable math action (3/109): `target`, `operation` (1700-1706), `kind` (0 a
    `constant`, 1 an `operand` variable, the destination of 1706), `zerofill`, `width`,
    `precision`."""
    w.value("target", "str", b"")
    w.value("operation", "i32", 1700)
    kind = w.value("kind", "u8", 0)
    w.value("constant", "f64", 1.0, when=kind == 0)
    w.value("operand", "str", b"", when=kind == 1)
    w.value("zerofill", "u8", 0)
    w.value("width", "i32", 0)
    w.value("precision", "i32", 0)


def file_action(w):
    """The file action (3/102): `operation` (low 20 bits, 1500...), `variable`, `mode` (2
    append), `newline`, `comma`, `quote`, `file`, `scrambled`, `password`, `text`,
    `tempfolder`, `substitute`, `nested`."""
    w.value("operation", "u32", 0x010005DC)
    w.value("variable", "str", b"")
    w.value("mode", "u32", 1)
    w.value("newline", "u8", 0)
    w.value("comma", "u8", 0)
    w.value("quote", "u8", 0)
    w.value("file", "str", b"")
    w.value("scrambled", "u8", 0)
    w.value("password", "str", b"")
    w.value("text", "str", b"")
    w.value("tempfolder", "u8", 0)
    w.value("substitute", "u8", 1)
    w.value("nested", "u8", 1)


def file_handling(w):
    """The file handling action (3/111): `operation` (1800 open dialog, 1801 copy, 1802 delete,
    1803 save dialog, 1804 folder), `first` (filter, title or path), `variable`,
    `destination`, `flag`."""
    w.value("operation", "u32", 1800)
    w.value("first", "str", b"")
    w.value("variable", "str", b"")
    w.value("destination", "str", b"")
    w.value("flag", "u8", 0)


def text_info(w):
    """The text info action (3/113): `operation` (1900 words, 1901 lines), `result`, `kind`
    (0 the text `object`, 1 the `source` variable)."""
    w.value("operation", "u32", 1900)
    w.value("result", "str", b"")
    kind = w.value("kind", "u8", 0)
    w.value("object", "code", (0, 0, 0), when=kind == 0)
    w.value("source", "str", b"", when=kind == 1)


def clipboard(w):
    """The clipboard action (3/116): `operation` (2200 copy an `object` with its `objectflag`,
    2202 copy the page's picture, any other a `variable`: 2201 copy, 2203 paste)."""
    op = w.value("operation", "u32", 2200)
    w.value("object", "code", (0, 0, 0), when=op == 2200)
    w.value("objectflag", "u8", 1, when=op == 2200)
    w.value("variable", "str", b"", when=op not in (2200, 2202))


def preload(w):
    """The preload resource action (3/117): `count` and one `resource` line per resource
    identifier (its fields `number`, `name`, `part`, `type`, `editor` on the line or below)."""
    items = [(h, n) for h, n in w.kids if h == "resource"]
    w.consumed.add("resource")
    w.value("count", "u32", len(items))
    for _, node in items:
        w.check()
        rw = rc.Writer(None, node, w.ctx, head_count=0)
        child, entry = w.folder.add(b"")
        rw.folder = child
        rc.run(rw, rc.resid)


def report(w):
    """The report action (3/125): `command` (2600 open with `text` the file, `append`, `format`,
    `useformat`; 2601 write the line `text`; 2602 close), then `number`, `substitute`,
    `option`."""
    command = w.value("command", "i32", 2600)
    w.value("text", "str", b"", when=command in (2600, 2601))
    w.value("append", "u8", 1, when=command == 2600)
    w.value("format", "str", b"", when=command == 2600)
    w.value("useformat", "u8", 0, when=command == 2600)
    w.value("number", "i32", 0)
    w.value("substitute", "u8", 1)
    w.value("option", "u8", 0)


def snapshot(w):
    """The snapshot action (3/128): `command` (119 into the snapshot store, 120 an image
    `file`)."""
    w.value("command", "i32", 119)
    w.value("file", "str", b"")


for _name, _fn in (("registry", registry), ("varmath", variable_math), ("fileaction", file_action),
                   ("filehandling", file_handling), ("textinfo", text_info), ("clipboard", clipboard),
                   ("preload", preload), ("report", report), ("snapshot", snapshot)):
    rc.RECORDS[_name] = rc.Rec(_fn, rc.kind3_key)
    rc.EVENT_ACTIONS.append(_name)
    rc.FIELD_LISTS[_name] = _fn
rc.LINE_RECORDS.add("resource")


def _pairs(w, head, mode):
    """The list lines `HEAD "field" "variable"` of a send or receive list: mode 1 writes the one
    variable, mode 2 the count and the pairs, other modes nothing."""
    from .desc import DescError, pack_int, pack_str
    items = [n for h, n in w.kids if h == head]
    w.consumed.add(head)
    pairs = []
    for node in items:
        lw = rc.Writer(None, node, w.ctx, head_count=2)
        if len(lw.head) != 2 or any(t.kind != "str" for t in lw.head):
            raise DescError(node.line, "%s takes a field name and a variable name" % head)
        pairs.append((lw.head[0].value, lw.head[1].value))
    if mode == 1:
        w.check()
        w.write(pack_str(pairs[0][1] if pairs else b""))
    elif mode == 2:
        w.check()
        w.write(pack_int("u32", len(pairs), w.line))
        for field, variable in pairs:
            w.write(pack_str(field) + pack_str(variable))


def web_post(w):
    """The web post action (3/93): `address`, `sendmode` (0 nothing, 1 "data=" and the one
    variable, 2 the pairs, 3 the first field name as it stands) with `send "field" "variable"`
    lines, `receivemode` (0 ignored, 1 into the one variable, 2 the answer's pairs, 3 and 4 to a
    waiting script) with `receive "field" "variable"` lines, then `secure`."""
    w.value("address", "str", b"")
    send = w.value("sendmode", "i32", 0)
    _pairs(w, "send", send)
    receive = w.value("receivemode", "i32", 0)
    _pairs(w, "receive", receive)
    w.value("secure", "u8", 0)


rc.RECORDS["webpost"] = rc.Rec(web_post, rc.kind3_key)
rc.EVENT_ACTIONS.append("webpost")
rc.FIELD_LISTS["webpost"] = web_post
rc.LINE_RECORDS.update({"send", "receive"})
