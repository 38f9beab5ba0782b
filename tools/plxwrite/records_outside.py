"""Actions that reach outside the publication: the launch action (3/21), the e-mail action (3/112)
and the publication update action (3/126)."""
from . import records as rc

LAUNCH_LAYOUT_VERSION = 0x5000024  # target window and second flag; before it unused fields and a location
LAUNCH_EMBEDDED_VERSION = 0x5000109  # a program and companion files carried inside


def launch(w):
    """The launch action (3/21): the object-action fields (`action` 107 open a link, 1000 run a
    program), then `address`, `folder`, `parameters`, `close`, `window`, `second`; from
    0x5000109 `embedded`, the `program` identifier and one `companion "NAME"` line per
    companion file (the identifier's fields on the line or below). Before 0x5000024:
    `address`, `unused1`, `folder`, `parameters`, `unused2`, `location` (CDROM, PUBDIR),
    `unused3`, `close`, `second`."""
    rc.action_fields(w)
    v = w.ctx.version
    if v < LAUNCH_LAYOUT_VERSION:
        w.value("address", "str", b"")
        w.value("unused1", "str", b"")
        w.value("folder", "str", b"")
        w.value("parameters", "str", b"")
        w.value("unused2", "str", b"")
        w.value("location", "str", b"")
        w.value("unused3", "u32", 0)
        w.value("close", "u8", 0)
        w.value("second", "u8", 0)
        return
    w.value("address", "str", b"")
    w.value("folder", "str", b"")
    w.value("parameters", "str", b"")
    w.value("close", "u8", 0)
    w.value("window", "str", b"_blank")
    w.value("second", "u8", 0)
    if v < LAUNCH_EMBEDDED_VERSION:
        return
    w.value("embedded", "u8", 0)
    w.nested("program", rc.resid)
    items = [n for h, n in w.kids if h == "companion"]
    w.consumed.add("companion")
    w.value("count", "u32", len(items))
    for node in items:
        w.check()
        rw = rc.Writer(None, node, w.ctx, head_count=1)
        if not rw.head or rw.head[0].kind != "str":
            raise rc.DescError(node.line, "a companion line names its file first")
        w.write(rc.pack_str(rw.head[0].value))
        child, entry = w.folder.add(b"")
        entry.line = node.line
        rw.folder = child
        rc.run(rw, rc.resid)


def email(w):
    """The e-mail action (3/112): `subject`, `text`, one `recipient "TEXT"` line per recipient
    ("cc: a@b.org"), one `attachment "NAME"` line per attached file, `flags` (1 logon, 8 the
    mail program's dialog)."""
    w.value("subject", "str", b"")
    w.value("text", "str", b"")
    for field in ("recipient", "attachment"):
        def one(cur):
            raw = rc.pack_str(cur.string("a text"))
            cur.done()
            return raw
        w.counted_lines(field, field + "count", "u32", one)
    w.value("flags", "u32", 9)


def pubupdate(w):
    """The publication update action (3/126): `mode` (0 copy the newer files, 1 select them and
    copy none), `source` (the folder of new files; empty asks the reader)."""
    w.value("mode", "u8", 0)
    w.value("source", "str", b"")


rc.RECORDS["pubupdate"] = rc.Rec(pubupdate, rc.kind3_key)
rc.EVENT_ACTIONS.append("pubupdate")
rc.FIELD_LISTS["pubupdate"] = pubupdate
rc.RECORDS["email"] = rc.Rec(email, rc.kind3_key)
rc.EVENT_ACTIONS.append("email")
rc.FIELD_LISTS["email"] = email
rc.LINE_RECORDS.update(("recipient", "attachment"))
rc.RECORDS["launch"] = rc.Rec(launch, rc.kind3_key)
rc.EVENT_ACTIONS.append("launch")
rc.FIELD_LISTS["launch"] = launch
rc.LINE_RECORDS.add("companion")
