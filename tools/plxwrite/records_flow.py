"""Flow actions of the action lists: delays, script actions, set-variable
actions, loops and groups. Loops and groups hold their inner list as the
action records below them."""
import struct

from . import records as rc
from .desc import Cursor

VARIABLE_VERSION = 0x5000009  # the delay's variable name is stored from here on


def delay(w):
    """The delay (3/49): `delay` milliseconds, then (from 0x5000009) `variable`, a name whose
    value in seconds replaces it."""
    w.value("delay", "u32", 0)
    w.value("variable", "str", b"", when=w.ctx.version >= VARIABLE_VERSION)


def script_action(w):
    """The script action (3/48): its `text`."""
    w.value("text", "str", b"")


def _typed(w, name, default=b"\x03" + struct.pack("<d", 0.0)):
    if isinstance(w, rc._Recorder):
        w._note(name)
    g = w.get(name)
    w.check()
    if g is None:
        w.folder.write(default)
    else:
        cur = Cursor(g.tokens, g.line)
        w.folder.write(rc.expression_value(cur, w.ctx)[1])
        cur.done()
    w.done(name)


def set_variable(w):
    """The set-variable action (3/86): `name`, `source` (0-1 a stored `value`, 2 the variable
    named by `from`, 3 the `expression`), `append`, `element` (-1 the variable itself) and
    `style` (109 for an expression, else 108)."""
    w.value("name", "str", b"")
    source = w.value("source", "u8", 1)
    if source <= 1:
        _typed(w, "value")
    elif source == 2:
        w.value("from", "str", b"")
    elif source == 3:
        w.value("expression", "str", b"")
    w.value("append", "u8", 0)
    w.value("element", "i32", -1)
    w.value("style", "u32", 109 if source == 3 else 108)


def loop(w):
    """The event loop (3/53): `mode` (0 endless, 1 `count` times, 2 while the `condition`
    holds), `visible` (only while the host is shown), then its action records."""
    mode = w.value("mode", "u32", 0)
    w.value("count", "u32", 1, when=mode == 1)
    w.value("condition", "str", b"", when=mode == 2)
    w.value("visible", "u8", 0)
    w.records(*rc.EVENT_ACTIONS)


def group(w):
    """An action group (3/83 in sequence, 3/84 all at once): its action records."""
    w.records(*rc.EVENT_ACTIONS)


for _name, _fn in (("delay", delay), ("scriptaction", script_action), ("setvar", set_variable),
                   ("loop", loop), ("group", group)):
    rc.RECORDS[_name] = rc.Rec(_fn, rc.kind3_key)
    rc.EVENT_ACTIONS.append(_name)
    rc.FIELD_LISTS[_name] = _fn


WIDE_FLAGS_VERSION = 0x4000002  # 16-bit flags above this version
CASES_VERSION = 0x5000001  # the kind and the cases above this version


def condition(w):
    """The event condition (3/23): `flags` (operator in the low byte), `texta`, `textb`, then
    above 0x5000001 the `kind` and the `case` records behind their `cases` count, then
    `operand`, `object` (a code), `mode` and `number`."""
    v = w.ctx.version
    w.value("flags", "u16" if v > WIDE_FLAGS_VERSION else "u8", 0)
    w.value("texta", "str", b"")
    w.value("textb", "str", b"")
    if v > CASES_VERSION:
        w.value("kind", "u8", 0)
        w.value("cases", "u16", sum(1 for head, _ in w.kids if head == "case"))
        w.records("case")
    w.value("operand", "u8", 0)
    w.value("object", "code", rc.ZERO)
    w.value("mode", "u8", 0)
    w.value("number", "u32", 0)


rc.RECORDS["condition"] = rc.Rec(condition, rc.kind3_key)
rc.EVENT_ACTIONS.append("condition")
rc.FIELD_LISTS["condition"] = condition


def score(w):
    """The score action (3/107): `command` (800 add, 801 clear, 804 score a question, 805 reset
    variables, 806 take back), `correct`, `score`, `question` (the variable recording a question),
    `total` (the score when not given) and `cumulative`."""
    w.value("command", "i32", 800)
    w.value("correct", "u8", 1)
    points = w.value("score", "i32", 0)
    w.value("question", "str", b"")
    w.value("total", "i32", points)
    w.value("cumulative", "u8", 0)


rc.RECORDS["score"] = rc.Rec(score, rc.kind3_key)
rc.EVENT_ACTIONS.append("score")
rc.FIELD_LISTS["score"] = score


def clock(w):
    """The clock action (3/114): `operation` (2000 start, 2001 remove, 2002 pause, 2003 resume),
    `name` (the clock), `variable` (that shows it) and `format` ("[hh]:[mm]:[ss]" and the like)."""
    w.value("operation", "u32", 0)
    w.value("name", "str", b"")
    w.value("variable", "str", b"")
    w.value("format", "str", b"")


rc.RECORDS["clock"] = rc.Rec(clock, rc.kind3_key)
rc.EVENT_ACTIONS.append("clock")
rc.FIELD_LISTS["clock"] = clock


def _animation_timing(w):
    """The nested "Action" record: the object-action fields, then the timing of every animation
    kind. A new animation aims at its host, (0, 0, 17), replaced by the host's code when attached."""
    rc.action_fields(w, target=(0, 0, 17))
    w.value("absolute", "i16", 0)
    w.value("easing", "i32", 1)
    w.value("duration", "i32", 1000)
    w.value("speed", "i32", 1)
    # Not "repeat" (a line that begins with it repeats lines) nor "end" (cuts a record).
    w.value("repeatmode", "i16", 0)
    w.value("count", "i16", 2)
    w.value("endmode", "i16", 0)
    w.value("timing", "u8", 1)
    w.value("notify", "u8", 1)
    w.value("reversed", "u8", 0)


# The own fields of the animation kinds by class id: (name, type, value of a new action).
_ANIMATION_FIELDS = {
    55: [("path", "code", (0, 0, 0)), ("turn", "u8", 0), ("start", "i32", 0), ("endpos", "i32", 100000),
         ("text", "str", b"")],
    56: [("angle", "i32", 90), ("flag", "u8", 0)],
    57: [("x", "i32", 0), ("y", "i32", 0)],
    58: [("x", "i32", 0), ("y", "i32", 0)],
    59: [("x", "i32", 0), ("y", "i32", 0)],
    60: [("x", "i32", 10000), ("y", "i32", 10000)],
    61: [("value", "i32", 0), ("direction", "u8", 0)],
    62: [("distance", "i32", 1), ("angle", "i32", 0)],
    63: [("mask", "i32", -1)],
}


def animation(w):
    """An animation action (3/55 path, 3/56 rotate, 3/57 move, 3/58 shear, 3/59 perspective, 3/60 scale,
    3/61 fade, 3/62 bounce, 3/63 reset, 3/81 turtle): the nested `common` record ("Action": target, action,
    view, page, parameter, absolute, easing, duration, speed, repeatmode, count, endmode, timing,
    notify, reversed), then the kind's own fields (path: path turn start endpos text; rotate angle flag; move, shear, perspective
    and scale x y; fade value direction; bounce distance angle; reset mask; turtle: `count` and its
    `step` lines)."""
    cls = w.head_code()[1] if w.head else 57
    w.nested("common", _animation_timing, key=b"Action")
    for name, kind, default in _ANIMATION_FIELDS.get(cls, []):
        w.value(name, kind, default)
    if cls == 81:
        _turtle_program(w)


def _turtle_program(w):
    """The turtle's program: its `count`, then the `step` lines (one command each)."""
    w.counted_lines("step", "count", "u32", _turtle_command)


def _turtle_command(cur):
    """One turtle command: `step CODE ANGLE FIRST SECOND DURATION PEN FLAG UNUSED`, the values in
    the order the turtle takes them; values left off are 0."""
    code = cur.num("the command code")
    values = []
    while cur.more() and len(values) < 7:
        values.append(cur.num("a command value"))
    cur.done()
    values += [0] * (7 - len(values))
    return struct.pack("<8i", code, *values)


rc.RECORDS["animation"] = rc.Rec(animation, rc.kind3_key)
rc.EVENT_ACTIONS.append("animation")
rc.FIELD_LISTS["animation"] = animation
rc.FIELD_LISTS["animation-timing"] = _animation_timing
rc.FIELD_LISTS["animation-turtle"] = _turtle_program
rc.LINE_RECORDS.add("step")


def multi_variable(w):
    """The multi-object variable action (3/118): the multi-object action's fields and `each CODE`
    lines, then the `variable` whose value stands for a value of -1."""
    rc.action_fields(w)
    w.counted_lines("each", "count", "u16", lambda cur: rc.pack_code(cur.code(), cur.line))
    w.value("variable", "str", b"")


rc.RECORDS["multivariable"] = rc.Rec(multi_variable, rc.kind3_key)
rc.EVENT_ACTIONS.append("multivariable")
rc.FIELD_LISTS["multivariable"] = multi_variable


def test_action(w):
    """The test action (3/131): `command` (3001 confirm, 3002 choose an answer, 3003 reset the
    question, 3004 clear an answer, 3005 reset a topic, 3006 reset the test), `value` (the answer or
    topic), `question` (0/0/0: the question around the host) and the questions as `each CODE` lines."""
    w.value("command", "i32", 0)
    w.value("value", "i32", 1)
    w.value("question", "code", (0, 0, 0))
    w.counted_lines("each", "count", "u32", lambda cur: rc.pack_code(cur.code(), cur.line))


rc.RECORDS["testaction"] = rc.Rec(test_action, rc.kind3_key)
rc.EVENT_ACTIONS.append("testaction")
rc.FIELD_LISTS["testaction"] = test_action
