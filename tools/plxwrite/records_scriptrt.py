"""Script runtime records. Trigger records by class code: the kinds that watch by themselves (variable
changed 3/50, ticker 3/51, collision 3/91, joystick 3/119) and the mouse, key, drop,
synchronisation, auto-start, on-hide, custom and test kinds (3/14, 3/15, 3/16, 3/17, 3/22,
3/52, 3/105, 3/132) get named fields; any other class keeps raw lines. The input-event
action (3/2), the script definition object (0/13), the object code generator's folder and
a variables list standing alone in a folder."""

from . import records as rc
from .desc import pack_code, pack_int, pack_str

_RAW_TRIGGER = rc.RECORDS["trigger"].write


def variable_changed(w):
    w.value("variable", "str", b"")


def ticker(w):
    w.value("interval", "i32", 1000)


def collision(w):
    w.value("event", "i32", 0x810001)
    items = w.lines("watch")
    w.value("count", "u16", len(items))
    for cur in items:
        w.check()
        w.folder.write(pack_code(cur.code(), cur.line))
        cur.done()


def joystick(w):
    w.value("event", "i32", 0x840005)


def mouse(w):
    w.value("event", "u16", 0xFFFF)


def keyboard(w):
    w.value("key", "u16", 0xFFFF)
    w.value("modifiers", "u16", 0xFFFF)
    w.value("event", "i32", 0x800401)


OLD_DROP_VERSION = 0x4050001


def drop(w):
    """The dropped object's code; after 0x4050001 the event, the any-object flag and,
    when the flag is 0, the codes accepted (`accept CODE` lines) behind a 32-bit count."""
    w.value("dropped", "code", (0, 0, 0))
    w.value("event", "i32", -1)
    if w.ctx.version <= OLD_DROP_VERSION:
        return
    items = w.lines("accept")
    any_object = w.value("any", "u8", 0 if items else 1)
    if any_object:
        return
    w.value("count", "u32", len(items))
    for cur in items:
        w.check()
        w.folder.write(pack_code(cur.code(), cur.line))
        cur.done()


def synchronisation(w):
    w.value("event", "i32", 0)
    w.value("source", "code", (0, 0, 0))
    w.value("value", "i32", 0)


def test(w):
    """A test trigger: its event, the question's or topic's code, its value."""
    w.value("event", "i32", 0)
    w.value("question", "code", (0, 0, 0))
    w.value("value", "i32", 1)


def autostart(w):
    w.value("event", "i32", 0x800100)


def onhide(w):
    w.value("event", "i32", 0x808000)


def custom(w):
    w.value("name", "str", b"Default")
    w.value("value", "i32", 0x820000)


_KINDS = {(3, 14): mouse, (3, 15): keyboard, (3, 16): drop, (3, 17): synchronisation, (3, 132): test,
          (3, 22): autostart, (3, 52): onhide, (3, 105): custom,
          (3, 50): variable_changed, (3, 51): ticker, (3, 91): collision, (3, 119): joystick}


_RAW_LINES = {"data", "entry", "dataword", "datacut", "block"}


def trigger(w):
    """Named fields by class; a trigger given as raw lines keeps only those."""
    code = w.head_code()
    if any(head in _RAW_LINES for head, _ in w.kids):
        _RAW_TRIGGER(w)
        return
    _KINDS.get((code[0], code[1]), _RAW_TRIGGER)(w)


rc.RECORDS["trigger"] = rc.Rec(trigger, rc.kind3_key)
rc.LINE_RECORDS.update({"watch", "accept"})


def definition_properties(w):
    w.nested("object", _object_level)
    w.value("text", "str", b"")
    w.value("usefile", "u8", 0)
    w.nested("scriptfile", rc.resid)


def _object_level(w):
    from . import records_objects
    records_objects.object_level(w)


def definition_object(w):
    """A script definition object (0/13): property sets of its properties, its name."""
    rc.property_sets(w, definition_properties)
    w.value("name", "str", b"")


rc.RECORDS["definition"] = rc.Rec(definition_object, rc.code8_key)
rc.CONTENT_RECORDS.append("definition")


INPUT_EVENT_ACTION = (3, 2)


def action(w):
    """The object-action fields; the input-event action (3/2) adds the view's page area and
    the pointer's place on the page."""
    rc.action_fields(w)
    if w.head and w.head[0].kind == "code" and tuple(w.head[0].value[:2]) == INPUT_EVENT_ACTION:
        w.value("area", ("i32", "i32", "i32", "i32"), (0, 0, -1, -1))
        w.value("point", ("i32", "i32"), (-1, -1))


rc.RECORDS["action"] = rc.Rec(action, rc.kind3_key)

GENERATOR_KEY = b"ObjectCodeGenera"  # "ObjectCodeGenerator" keyed by its first 16 characters


def generator(w):
    """The object code generator: a 32-bit count, then `counter KIND CLASS NEXT` lines of
    8 bytes each (the reader takes every record, whatever the count says)."""

    def counter(cur):
        kind = cur.num("the kind") & 0xFFFF
        cls = cur.num("the class id") & 0xFFFF
        number = cur.num("the next unique number") & 0xFFFFFFFF
        cur.done()
        return (pack_int("u16", kind, cur.line) + pack_int("u16", cls, cur.line) +
                pack_int("u32", number, cur.line))

    w.counted_lines("counter", "count", "u32", counter)


rc.RECORDS["generator"] = rc.Rec(generator, lambda w: GENERATOR_KEY, head_count=0)
rc.RECORDS["variables"] = rc.Rec(rc.variables, lambda w: b"", head_count=0)
rc.LINE_RECORDS.add("counter")


def database_action(w):
    """The database action (3/92): `operation`, `connection`, `query`, `recordset`, `bind
    "COLUMN" "TABLE" "VARIABLE"` lines behind their `count`, `readonly`, `result`, then `keycolumn
    "COLUMN"` lines behind `keys`."""

    def binding(cur):
        raw = pack_str(cur.string("the column")) + pack_str(cur.string("the table")) + pack_str(
            cur.string("the variable"))
        cur.done()
        return raw

    def key(cur):
        raw = pack_str(cur.string("the key column"))
        cur.done()
        return raw

    w.value("operation", "i32", 0)
    w.value("connection", "str", b"")
    w.value("query", "str", b"")
    w.value("recordset", "str", b"")
    w.counted_lines("bind", "count", "u32", binding)
    w.value("readonly", "u8", 1)
    w.value("result", "str", b"")
    w.counted_lines("keycolumn", "keys", "u32", key)


rc.RECORDS["dbaction"] = rc.Rec(database_action, rc.kind3_key)
rc.EVENT_ACTIONS.append("dbaction")
rc.LINE_RECORDS.update({"bind", "keycolumn"})


def printer_action(w):
    """The printer action (3/20): the object-action fields, then `object`
    (the object printed), `flags`, `file`, `filefolder`, `tempfolder`,
    `resolution` (0-3), `margins L T R B` in centimetres and `persheet`."""
    rc.action_fields(w)
    w.value("object", "code", rc.ZERO)
    w.value("flags", "u32", 0x01000000)
    w.value("file", "str", b"")
    w.value("filefolder", "u8", 0)
    w.value("tempfolder", "u8", 0)
    w.value("resolution", "i32", 2)
    w.value("margins", ("f32", "f32", "f32", "f32"), (2.54, 2.54, 2.54, 2.54))
    w.value("persheet", "i32", 2)


rc.RECORDS["printer"] = rc.Rec(printer_action, rc.kind3_key)
rc.EVENT_ACTIONS.append("printer")
