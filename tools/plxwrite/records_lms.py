"""Presentation and learning-management actions: the object-list show and SCORM records."""
from . import records as rc
from .records_flow import _typed


def object_list_show(w):
    """The object-list show action (3/115): `operation` (2100 show next, 2101 hide last shown),
    `list` (the object list's code), `gotopage` (go to `page` when nothing was done; the page
    is stored only when set), `random` (2100 picks at random)."""
    w.value("operation", "u32", 2100)
    w.value("list", "code", (0, 0, 0))
    go = w.value("gotopage", "u8", 1)
    w.value("page", "code", (0, 0, 8), when=go != 0)
    w.value("random", "u8", 0)


def scorm(w):
    """The SCORM action (3/129), every field stored: `command` (2901 initialise, 2902 finish,
    2903 commit, 2904 set, 2905 get), `spare`, `element`, `variable`, `value` (a script value,
    undefined unless given), `source` (2904: 0 or 1 the value, 2 the variable's)."""
    w.value("command", "i32", 1400)
    w.value("spare", "i32", 0)
    w.value("element", "str", b"cmi.core.score")
    w.value("variable", "str", b"")
    _typed(w, "value", b"\x07")
    w.value("source", "i32", 0)


for _name, _fn in (("objectlistshow", object_list_show), ("scorm", scorm)):
    rc.RECORDS[_name] = rc.Rec(_fn, rc.kind3_key)
    rc.EVENT_ACTIONS.append(_name)
    rc.FIELD_LISTS[_name] = _fn
