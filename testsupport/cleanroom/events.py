"""Events, triggers, conditions and actions: an independent writer and a
strict reader of their stored records.

Layout, as this reading takes it:
- An event list is one keyless entry of its owner's properties record; in
  it, one record per event keyed by the 4 bytes kind 3, class id 0.
- An event record holds the event's name in its data, and as entries first
  its actions, then its triggers (each list walks every entry of the
  record, and the other list's records are passed over; each record is
  opened forward only, so the triggers must follow the actions).
- Triggers and actions are keyed by their 4-byte kind and class id; the
  walk over a record reads 8 key bytes, so the unique number it sees is
  the first word of the record's content, which nothing uses.
- Fields are the record's data block, in reading order; nested lists
  (loops, groups, condition cases) are entries of the action's record.

Every kind is described once, as a list of fields, and both the writer
and the reader are driven by that list.
"""

import struct

from .recordio import (MANDATORY, Missing, NotFound, Rec, Folder, class_key,
                       read_field, read_value, write_value, read_resid, write_resid)

# The version the writer stamps on what it writes unless told otherwise.
DEFAULT_VERSION = 0x05000200

OWNER = (0, 0, 17)        # the object that owns the action list
NULL = (0, 0, 0)


# ------------------------------------------------------------ field lists
# (type, name, default)            a field; default MANDATORY when required
# ("if", test(fields, V), [...])   fields read only when the test holds
# ("list", ctype, name, [...])     a count, then that many groups of fields
# ("codes", ctype, name)           a count, then that many object codes
# ("strings", ctype, name)         a count, then that many strings
# ("resid", name)                  a resource identifier (keyless entry)
# ("sub", name)                    a nested action list (entries)

def _oa():
    return [("code", "target", MANDATORY), ("i32", "action", MANDATORY),
            ("code", "view", MANDATORY), ("code", "page", MANDATORY),
            ("if", lambda f, v: v > 0x04000000, [("i32", "value", 0)])]


def _act(f, *codes):
    return f.get("action") in codes


ANIM_TIMING = [("u16", "absolute", 0), ("u32", "easing", 0), ("u32", "duration", 65536),
               ("u32", "speed", 1), ("u16", "repeat_kind", 0), ("u16", "repeat_count", 2),
               ("u16", "end_mode", 0), ("u8", "timing", 0), ("u8", "notify", 1),
               ("u8", "reversed", 0)]

TRIGGERS = {
    14: ("mouse", [("u16", "event", MANDATORY)]),
    15: ("keyboard", [("u16", "key", MANDATORY), ("u16", "modifiers", 0xFFFF),
                      ("u32", "event", 0x800401)]),
    16: ("drop", [("code", "dropped", MANDATORY),
                  ("if", lambda f, v: v > 0x4050001,
                   [("u32", "event", 0x800201), ("u8", "any", 1),
                    ("if", lambda f, v: f["any"] == 0, [("codes", "u32", "codes")])]),
                  ("if", lambda f, v: v <= 0x4050001, [("u32", "event", 0x800201)])]),
    17: ("sync", [("i32", "event", MANDATORY), ("code", "source", MANDATORY), ("i32", "value", 0)]),
    22: ("autostart", [("u32", "event", 0x800100)]),
    50: ("variable", [("str", "name", "")]),
    51: ("ticker", [("u32", "interval", MANDATORY)]),
    52: ("onhide", [("u32", "event", 0x808000)]),
    91: ("collision", [("u32", "event", MANDATORY), ("codes!", "u16", "codes")]),
    105: ("custom", [("str", "name", ""), ("u32", "value", 0x820000)]),
    119: ("joystick", [("u32", "event", 0x840005)]),
    132: ("test", [("u32", "event", MANDATORY), ("code", "code", MANDATORY), ("u32", "value", 1)]),
}

ACTIONS = {
    1: ("object", _oa()),
    54: ("prolonged", _oa()),
    2: ("input", _oa() + [("i32", "left", 0), ("i32", "top", 0), ("i32", "right", 0),
                          ("i32", "bottom", 0), ("i32", "x", 0), ("i32", "y", 0)]),
    3: ("goto", _oa() + [("code", "second", MANDATORY), ("code", "dest", MANDATORY),
                         ("if", lambda f, v: _act(f, 121), [("str", "expr", "")])]),
    4: ("sound", _oa() + [
        ("if", lambda f, v: _act(f, 330, 350, 200),
         [("i32", "start", 0), ("i32", "end", -1), ("i16", "count", 0), ("u8", "mode", 1)]),
        ("if", lambda f, v: _act(f, 300),
         [("u8", "volume_mode", 0), ("i16", "volume", 100), ("i32", "fade", 0),
          ("if", lambda f, v: v < 0x5000027, [("u8", "legacy", 7)]),
          ("i32", "channel", 0), ("u8", "device", 0), ("str", "variable", "")]),
        ("if", lambda f, v: _act(f, 201, 1100, 1101, 1102, 1120, 1121),
         [("i32", "fade", 0), ("u8", "legacy", 7), ("i32", "channel", -1), ("u8", "selection", 0)]),
        ("u8", "wait", 0)]),
    5: ("video", _oa() + [("i32", "first", -1), ("i32", "second", -1), ("u8", "events", 1)]),
    13: ("scrollbar", _oa() + [("i16", "apply", 0), ("i16", "second", 0), ("f64", "position", 0.0),
                               ("f64", "step", 1.0), ("u8", "repeat", 1)]),
    74: ("panorama", _oa() + [("f32", "amount", 0.0), ("f32", "absolute", 0.0)]),
    26: ("framestream", _oa() + [("i32", "slide", 0), ("u8", "events", 1)]),
    24: ("bookmark", _oa() + [("code", "code", MANDATORY)]),
    25: ("browser", _oa() + [("if", lambda f, v: v < 0x5000019, [("u8", "index", 0)]),
                             ("str", "address", ""), ("u8", "flag", 0), ("str", "variable", "")]),
    20: ("printer", _oa() + [("code", "code", NULL), ("u32", "flags", 0x1000000), ("str", "file", ""),
                             ("u8", "file_folder", 0), ("u8", "temp_folder", 0), ("u32", "resolution", 0),
                             ("f32", "left", 2.54), ("f32", "top", 2.54), ("f32", "right", 2.54),
                             ("f32", "bottom", 2.54), ("u32", "pages", 2)]),
    21: ("launch", _oa() + [("str", "address", ""), ("str", "folder", ""), ("str", "params", ""),
                            ("u8", "close", 0), ("str", "window", ""), ("u8", "second", 0),
                            ("if", lambda f, v: v >= 0x5000109,
                             [("u8", "embedded", 0), ("resid", "program"),
                              ("list", "u32", "companions", [("str", "name", ""), ("resid", "resource")])])]),
    23: ("condition", None),
    48: ("script", [("str", "text", "")]),
    49: ("delay", [("u32", "delay", MANDATORY),
                   ("if", lambda f, v: v >= 0x5000009, [("str", "variable", "")])]),
    53: ("loop", [("u32", "mode", 0),
                  ("if", lambda f, v: f["mode"] == 1, [("u32", "count", 1)]),
                  ("if", lambda f, v: f["mode"] == 2, [("str", "condition", "")]),
                  ("u8", "visible", 0), ("sub", "actions")]),
    83: ("sequence", [("sub", "actions")]),
    84: ("parallel", [("sub", "actions")]),
    82: ("multi", _oa() + [("codes", "u16", "codes")]),
    130: ("shuffle", _oa() + [("codes", "u16", "codes")]),
    # the transitions info (3/65) follows as an entry of the action's record
    85: ("transitionmulti", _oa() + [("codes", "u16", "codes"), ("transitions", "transitions")]),
    118: ("multivariable", _oa() + [("codes", "u16", "codes"), ("str", "variable", "")]),
    110: ("animstop", _oa() + [("u32", "mask", 0xFFFFFFFF), ("u32", "notify", 1)]),
    86: ("setvar", [("str", "name", ""), ("u8", "source", 1),
                    ("if", lambda f, v: f["source"] in (0, 1), [("value", "value", None)]),
                    ("if", lambda f, v: f["source"] == 2, [("str", "source_name", "")]),
                    ("if", lambda f, v: f["source"] == 3, [("str", "expr", "")]),
                    ("u8", "append", 0), ("i32", "index", -1),
                    ("u32", "style", lambda f: 109 if f["source"] == 3 else 108)]),
    92: ("database", [("u32", "op", 0), ("str", "connection", ""), ("str", "query", ""),
                      ("str", "recordset", ""),
                      ("list", "u32", "bindings", [("str", "column", ""), ("str", "table", ""),
                                                   ("str", "variable", "")]),
                      ("u8", "readonly", 1), ("str", "result", ""), ("strings", "u32", "keys")]),
    93: ("webpost", [("str", "address", ""), ("u32", "send_mode", 0),
                     ("if", lambda f, v: f["send_mode"] == 1, [("str", "send_var", "")]),
                     ("if", lambda f, v: f["send_mode"] == 2,
                      [("list", "u32", "send", [("str", "field", ""), ("str", "variable", "")])]),
                     ("u32", "recv_mode", 0),
                     ("if", lambda f, v: f["recv_mode"] == 1, [("str", "recv_var", "")]),
                     ("if", lambda f, v: f["recv_mode"] == 2,
                      [("list", "u32", "recv", [("str", "field", ""), ("str", "variable", "")])]),
                     ("u8", "secure", 0)]),
    102: ("file", [("u32", "op", MANDATORY), ("str", "variable", ""), ("u32", "write_mode", MANDATORY),
                   ("u8", "newline", MANDATORY), ("u8", "comma", MANDATORY), ("u8", "quote", MANDATORY),
                   ("str", "file", ""), ("u8", "scrambled", 0), ("str", "password", ""),
                   ("str", "text", ""), ("u8", "temp", 0), ("u8", "substitute", 1), ("u8", "nested", 1)]),
    103: ("registry", [("u32", "op", MANDATORY), ("str", "variable", ""), ("str", "value_name", ""),
                       ("str", "text", ""), ("u8", "from_variable", MANDATORY), ("u8", "all_users", MANDATORY)]),
    104: ("customaction", _oa() + [("str", "name", "")]),
    107: ("score", [("i32", "command", 800), ("u8", "correct", 1), ("i32", "score", 0),
                    ("str", "question", ""), ("i32", "total", lambda f: f["score"]), ("u8", "cumulative", 0)]),
    109: ("varmath", [("str", "target", ""), ("u32", "op", 1700), ("u8", "operand_kind", 0),
                      ("if", lambda f, v: f["operand_kind"] == 0, [("f64", "constant", 1.0)]),
                      ("if", lambda f, v: f["operand_kind"] == 1, [("str", "operand", "")]),
                      ("u8", "zero", 0), ("i32", "width", 0), ("i32", "precision", 0)]),
    111: ("filehandling", [("u32", "op", 1800), ("str", "text", ""), ("str", "variable", ""),
                           ("str", "dest", ""), ("u8", "flag", 0)]),
    112: ("email", [("str", "subject", ""), ("str", "text", ""), ("strings", "u32", "recipients"),
                    ("strings", "u32", "attachments"), ("u32", "flags", 9)]),
    113: ("textinfo", [("u32", "op", 1900), ("str", "result", ""), ("u8", "source_kind", 0),
                       ("if", lambda f, v: f["source_kind"] == 0, [("code", "object", NULL)]),
                       ("if", lambda f, v: f["source_kind"] == 1, [("str", "variable", "")])]),
    114: ("clock", [("u32", "op", 0), ("str", "name", ""), ("str", "variable", ""), ("str", "format", "")]),
    115: ("objectlistshow", [("u32", "op", 2100), ("code", "list", NULL), ("u8", "goto", 1),
                             ("if", lambda f, v: f["goto"] != 0, [("code", "page", (0, 0, 8))]),
                             ("u8", "random", 0)]),
    116: ("clipboard", [("u32", "op", 2200),
                        ("if", lambda f, v: f["op"] == 2200, [("code", "object", NULL), ("u8", "flag", 1)]),
                        ("if", lambda f, v: f["op"] not in (2200, 2202), [("str", "variable", "")])]),
    117: ("preload", [("list", "u32", "resources", [("resid", "resource")])]),
    125: ("report", [("i32", "command", 2601),
                     ("if", lambda f, v: f["command"] == 2600,
                      [("str", "text", ""), ("u8", "append", 1), ("str", "format", ""), ("u8", "format_flag", 0)]),
                     ("if", lambda f, v: f["command"] == 2601, [("str", "text", "")]),
                     ("i32", "number", 0), ("u8", "substitute", 1), ("u8", "option", 1)]),
    126: ("pubupdate", [("u8", "mode", 0), ("str", "folder", "")]),
    128: ("snapshot", [("i32", "command", 0), ("str", "file", "")]),
    129: ("scorm", [("i32", "command", MANDATORY), ("i32", "spare", MANDATORY), ("str", "element", ""),
                    ("str", "variable", ""), ("value", "value", MANDATORY), ("i32", "source", MANDATORY)]),
    131: ("test", [("i32", "command", MANDATORY), ("i32", "value", 1), ("code", "question", NULL),
                   ("codes", "u32", "questions")]),
}

# Animation kinds: the object-action part and the common timing sit in a
# nested record named "Action"; the kind's own fields in the action's record.
ANIMATIONS = {
    55: ("path", [("u16", "path_kind", 0), ("u16", "path_class", 0), ("u32", "path_number", 0),
                  ("u8", "follow", 0), ("i32", "start", 0), ("i32", "end", 100000), ("str", "text", "")]),
    56: ("rotate", [("i32", "angle", 0), ("u8", "flag", 0)]),
    57: ("move", [("i32", "dx", 0), ("i32", "dy", 0)]),
    58: ("shear", [("i32", "sx", 0), ("i32", "sy", 0)]),
    59: ("perspective", [("i32", "h", 0), ("i32", "v", 0)]),
    60: ("scale", [("i32", "sx", 10000), ("i32", "sy", 10000)]),
    61: ("fade", [("i32", "amount", 0), ("u8", "direction", 0)]),
    62: ("bounce", [("i32", "distance", 1), ("i32", "angle", 0)]),
    63: ("reset", [("u32", "mask", 0xFFFFFFFF)]),
    81: ("turtle", [("list", "u32", "commands", [("i32", "command", 48)] +
                     [("i32", f"p{i}", 0) for i in range(7)])]),
}

KIND_NAMES = {name: cls for cls, (name, _) in ACTIONS.items()}
KIND_NAMES.update({"anim-" + name: cls for cls, (name, _) in ANIMATIONS.items()})
TRIGGER_NAMES = {name: cls for cls, (name, _) in TRIGGERS.items()}


# ------------------------------------------------------------ field walker

def _default(d, fields):
    return d(fields) if callable(d) else d


def write_fields(rec, layout, fields, version):
    for item in layout:
        t = item[0]
        if t == "if":
            if item[1](fields, version):
                write_fields(rec, item[2], fields, version)
        elif t == "list":
            _, ctype, name, sub = item
            entries = fields.get(name, [])
            getattr(rec, ctype)(len(entries))
            for e in entries:
                write_fields(rec, sub, e, version)
        elif t in ("codes", "codes!"):
            _, ctype, name = item
            codes = fields.get(name, [])
            getattr(rec, ctype)(len(codes))
            for c in codes:
                rec.code(c)
        elif t == "strings":
            _, ctype, name = item
            items = fields.get(name, [])
            getattr(rec, ctype)(len(items))
            for s in items:
                rec.str(s)
        elif t == "resid":
            write_resid(rec, fields.get(item[1], {}), version)
        elif t == "sub":
            for a in fields.get(item[1], []):
                rec.add(encode_action(a, version))
        elif t == "transitions":
            from cleanroom import appearance as A
            rec.add(A.encode_transitions(fields.get(item[1], {}), version))
        elif t == "value":
            write_value(rec, fields.get(item[1]) or (0, None))
        else:
            _, name, d = item
            v = fields.get(name)
            if v is None:
                if d is MANDATORY:
                    raise ValueError(f"field {name} is required")
                v = _default(d, fields)
                fields[name] = v
            getattr(rec, t)(v)


def read_fields(f, layout, fields, version):
    for item in layout:
        t = item[0]
        if t == "if":
            if item[1](fields, version):
                read_fields(f, item[2], fields, version)
        elif t == "list":
            _, ctype, name, sub = item
            n = read_field(f, ctype, 0, name + " count")
            _bound(f, n, 1, name)
            fields[name] = []
            for _ in range(n):
                e = {}
                read_fields(f, sub, e, version)
                fields[name].append(e)
        elif t in ("codes", "codes!"):
            _, ctype, name = item
            n = read_field(f, ctype, MANDATORY if t == "codes!" else 0, name + " count")
            _bound(f, n, 8, name)
            fields[name] = [read_field(f, "code", MANDATORY if t == "codes!" else NULL, name)
                            for _ in range(n)]
        elif t == "strings":
            _, ctype, name = item
            n = read_field(f, ctype, 0, name + " count")
            _bound(f, n, 4, name)
            fields[name] = [read_field(f, "str", "", name) for _ in range(n)]
        elif t == "resid":
            fields[item[1]] = read_resid(f)
        elif t == "sub":
            fields[item[1]] = read_action_list(f)
        elif t == "transitions":
            from cleanroom import appearance as A
            fields[item[1]] = A.read_transitions(f)
        elif t == "value":
            fields[item[1]] = read_value(f, item[1])
        else:
            _, name, d = item
            if d is MANDATORY:
                fields[name] = getattr(f, t)()
            else:
                try:
                    fields[name] = getattr(f, t)()
                except Missing:
                    fields[name] = _default(d, fields)
                    f.note(f"{name} missing, default {fields[name]!r} taken")


def _bound(f, n, size, name):
    # A count can never promise more than the record holds.
    if n * size > f.remaining():
        raise Missing(f"{f.path}: {name} count {n} larger than the record")


# ------------------------------------------------------------ actions

def encode_action(a, version=DEFAULT_VERSION):
    """One action as its record. `a` is a dict with "kind" and its fields."""
    kind = a["kind"]
    cls = KIND_NAMES[kind] if isinstance(kind, str) else kind
    a = dict(a)
    rec = Rec(class_key(3, cls))
    if cls in ANIMATIONS:
        inner = rec.add(Rec(b"Action"))
        a.setdefault("target", OWNER)
        _oa_defaults(a)
        write_fields(inner, _oa() + ANIM_TIMING, a, version)
        write_fields(rec, ANIMATIONS[cls][1], a, version)
    elif cls == 23:
        _encode_condition(rec, a, version)
    else:
        if ACTIONS[cls][1] and ACTIONS[cls][1][0] == ("code", "target", MANDATORY):
            _oa_defaults(a)
        write_fields(rec, ACTIONS[cls][1], a, version)
    return rec


def _oa_defaults(a):
    a.setdefault("target", OWNER)
    a.setdefault("view", NULL)
    a.setdefault("page", NULL)
    a.setdefault("action", 0)


def read_action(parent, cls):
    """Read the next record of class 3/cls from `parent`."""
    f = parent.open(class_key(3, cls), _name(cls))
    a = {"kind": _name(cls)}
    if cls in ANIMATIONS:
        inner = f.open(b"Action", "Action")
        read_fields(inner, _oa() + ANIM_TIMING, a, f.version)
        inner.finish("animation timing")
        read_fields(f, ANIMATIONS[cls][1], a, f.version)
    elif cls == 23:
        _read_condition(f, a)
    else:
        read_fields(f, ACTIONS[cls][1], a, f.version)
    f.finish(_name(cls) + " action")
    return a


def _name(cls):
    if cls in ANIMATIONS:
        return "anim-" + ANIMATIONS[cls][0]
    return ACTIONS[cls][0]


def is_action_class(kind, cls):
    return kind == 3 and (cls in ACTIONS or cls in ANIMATIONS)


def read_action_list(f):
    """Every action record of `f`, in the order the walk finds them."""
    out = []
    for kind, cls in f.class_codes():
        if (kind, cls) == (-1, -1):
            continue
        if is_action_class(kind, cls):
            out.append(read_action(f, cls))
        elif not (kind == 3 and cls in TRIGGERS):
            f.note(f"record of class {kind}/{cls} in an action list passed over")
    return out


# ------------------------------------------------------------ condition
# flags, text A, text B, then (newer files) source kind, case count and the
# cases, then operand kind, object code, mode, number.  Each case is a
# record of its own (its pairs in its data, its actions as its entries), so
# that each case's action list walks only its own actions; its key is the
# 4-byte class code 3/0 that every stored data object of this kind opens
# its record by (CASE_KEY; b"" would make it keyless).
CASE_KEY = class_key(3, 0)

def _encode_condition(rec, a, version):
    if version > 0x4000002:
        rec.u16(a.get("flags", 0))
    else:
        rec.u8(a.get("flags", 0))
    rec.str(a.get("text_a", "")).str(a.get("text_b", ""))
    if version > 0x5000001:
        cases = a.get("cases", [])
        rec.u8(a.get("source", 0)).u16(len(cases))
        for case in cases:
            holder = rec.add(Rec(CASE_KEY))
            holder.u16(len(case.get("pairs", [])))
            for lo_hi in case.get("pairs", []):
                write_value(holder, lo_hi[0])
                write_value(holder, lo_hi[1])
            for act in case.get("actions", []):
                holder.add(encode_action(act, version))
    rec.u8(a.get("operand", 0)).code(a.get("object", NULL)).u8(a.get("mode", 0)).u32(a.get("number", 0))


def _read_condition(f, a):
    v = f.version
    a["flags"] = read_field(f, "u16" if v > 0x4000002 else "u8", 0, "flags")
    a["text_a"] = read_field(f, "str", "", "text A")
    a["text_b"] = read_field(f, "str", "", "text B")
    a["cases"] = []
    if v > 0x5000001:
        a["source"] = f.u8()
        n = read_field(f, "u16", 0, "case count")
        for i in range(n):
            case = {"pairs": []}
            holder = f.open(CASE_KEY, f"case{i}")
            m = read_field(holder, "u16", 0, "pair count")
            for _ in range(m):
                case["pairs"].append((read_value(holder, "first"), read_value(holder, "second")))
            case["actions"] = read_action_list(holder)
            holder.finish("case")
            a["cases"].append(case)
    else:
        a["source"] = 0
    a["operand"] = read_field(f, "u8", 0, "operand kind")
    a["object"] = read_field(f, "code", NULL, "object code")
    a["mode"] = read_field(f, "u8", 0, "mode")
    a["number"] = read_field(f, "u32", 0, "number")


# ------------------------------------------------------------ triggers

def encode_trigger(t, version=DEFAULT_VERSION):
    kind = t["kind"]
    cls = TRIGGER_NAMES[kind] if isinstance(kind, str) else kind
    rec = Rec(class_key(3, cls))
    write_fields(rec, TRIGGERS[cls][1], dict(t), version)
    return rec


def read_trigger(parent, cls):
    name = TRIGGERS[cls][0]
    f = parent.open(class_key(3, cls), name)
    t = {"kind": name}
    read_fields(f, TRIGGERS[cls][1], t, f.version)
    if cls == 16 and f.version <= 0x4050001:
        t["any"] = 0
        t["codes"] = [t["dropped"]]
    f.finish(name + " trigger")
    return t


# ------------------------------------------------------------ events

def encode_event(e, version=DEFAULT_VERSION):
    """An event: {"name", "actions": [...], "triggers": [...]}."""
    rec = Rec(class_key(3, 0))
    rec.str(e.get("name", ""))
    for a in e.get("actions", []):
        rec.add(encode_action(a, version))
    for t in e.get("triggers", []):
        rec.add(encode_trigger(t, version))
    return rec


def read_event(parent):
    f = parent.open(class_key(3, 0), "event")
    e = {"name": f.str() if f.remaining() else "", "actions": [], "triggers": []}
    if not f.has_data():
        f.note("event without a name")
    codes = f.class_codes()
    e["actions"] = read_action_list(f)
    for kind, cls in codes:
        if kind == 3 and cls in TRIGGERS:
            # A trigger that cannot be read is dropped; the others are read.
            try:
                e["triggers"].append(read_trigger(f, cls))
            except (Missing, NotFound) as err:
                f.note(f"trigger {cls} dropped: {err}")
    f.finish("event")
    return e


def encode_event_list(events, version=DEFAULT_VERSION):
    """The keyless entry that holds an owner's events."""
    rec = Rec(b"")
    for e in events:
        rec.add(encode_event(e, version))
    return rec


def read_event_list(parent):
    """Events of the next keyless entry of `parent`; trigger-less ones dropped."""
    return read_event_list_body(parent.open(b"", "events"))


def read_event_list_body(f):
    """The events of an event list whose record `f` is already open. An
    event that cannot be read (an action cut short) ends the list; the
    events read before it stay."""
    out = []
    for kind, cls in f.class_codes():
        if (kind, cls) == (3, 0):
            try:
                e = read_event(f)
            except (Missing, NotFound) as err:
                f.note(f"reading stopped: {err}")
                break
            if e["triggers"]:
                out.append(e)
            else:
                f.note(f"event {e['name']!r} has no trigger and is dropped")
        else:
            f.note(f"record of class {kind}/{cls} in an event list passed over")
    f.finish("event list")
    return out


def roundtrip_bytes(rec, version=DEFAULT_VERSION):
    """Encode a record as the only entry of a folder and read it back."""
    holder = Rec(b"", children=[rec])
    return Folder(holder.encode(), version=version)


# ------------------------------------------------------------ publications

def write_publication_with_events(pub, version=None, **kw):
    """The publication's bytes, with each page's props["events"] (a list of
    event dicts) written as its event list by this module."""
    import functools
    from cleanroom import publication as P
    v = version or pub.version

    def write_event(folder, ev):
        rec = encode_event(ev, v)
        folder.add(rec.key, rec)

    original = P.w_page_properties
    P.w_page_properties = functools.partial(original, write_event=write_event)
    try:
        return P.write_publication(pub, **kw)
    finally:
        P.w_page_properties = original


def object_event_lists(publication_bytes):
    """The event lists of every placed object of a publication, each read by
    this module from the record the objects reading found: a list of
    (object code, events, issues)."""
    from cleanroom import publication as P
    from cleanroom import objects as o
    from cleanroom import kinds, text  # register the kinds' readers
    version = P.read_container(publication_bytes).version
    found = []

    def walk(obj):
        if not isinstance(obj, dict):
            return
        for _, props in obj.get("sets") or []:
            ev = (props or {}).get("event_list")
            if ev is not None:
                f = Folder(ev.raw, version=version, path="%s/events" % (obj.get("code"),))
                found.append((obj.get("code"), read_event_list_body(f), f.issues))
        for child in obj.get("children", []):
            walk(child)

    pub = P.read_publication(publication_bytes, read_object=o.read_any)
    for chapter in pub["publication"]["chapters"]:
        for page in chapter["pages"]:
            for obj in page.get("objects", []):
                walk(obj)
    return found
