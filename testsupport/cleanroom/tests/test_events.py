"""Events, triggers and actions: the independent writer and strict reader
agree with each other, and the reader takes what tools/plxwrite writes."""

import unittest

from cleanroom import container as C
from cleanroom import events as E
from cleanroom.recordio import Folder, Rec, Missing

from cleanroom.tests import plxwrite_run

V = 0x05000200


def page_events(raw):
    """The event list of the first page's properties, read strictly."""
    cr = C.ContainerReader(raw)
    f = Folder(cr.content(1), version=cr.version, path="/folder1")
    sets = f.open(b"", "page-properties").open(b"", "set")
    return E.read_event_list(sets), f.issues


def described(body, version=V):
    """A one-page publication whose only event holds `body` (description lines)."""
    lines = [f"container plain version {version:#x}", "publication", "  chapter 0/2/1",
             "    page 0/4/1", "      content 1", "      properties", "        events",
             "          event 3/0/0", '            name "e"']
    lines += ["            " + line for line in body.strip("\n").splitlines()]
    lines += ["            trigger 3/22/0"]
    return "\n".join(lines) + "\n"


def subset(whole, part):
    """`part`'s keys with `whole`'s values, nested dicts and lists alike."""
    if isinstance(part, dict):
        return {k: subset(whole.get(k), v) for k, v in part.items()}
    if isinstance(part, list) and isinstance(whole, list) and len(whole) == len(part):
        return [subset(w, p) for w, p in zip(whole, part)]
    return whole


# (plxwrite description of one action, the fields this reading expects)
ACTION_CASES = [
    ("action 3/1/0\n  target 1/3/5\n  action 12\n  parameter 7",
     {"kind": "object", "target": (1, 3, 5), "action": 12, "value": 7}),
    ("action 3/2/0\n  target 1/3/5\n  action 1\n  area 1 2 3 4\n  point 5 6",
     {"kind": "input", "action": 1, "left": 1, "top": 2, "right": 3, "bottom": 4, "x": 5, "y": 6}),
    ("dbaction 3/92/0\n  operation 1300\n  connection \"DSN=a;UID=b\"\n  query \"q\"\n  recordset \"r\"\n"
     "  bind \"C\" \"T\" \"V\"\n  readonly 0\n  result \"n\"\n  keycolumn \"K\"",
     {"kind": "database", "op": 1300, "connection": "DSN=a;UID=b", "query": "q", "recordset": "r",
      "bindings": [{"column": "C", "table": "T", "variable": "V"}], "readonly": 0, "result": "n", "keys": ["K"]}),
    ("soundaction 3/4/0\n  target 2/0/1\n  action 330\n  start 5\n  wait 1",
     {"kind": "sound", "action": 330, "start": 5, "end": -1, "wait": 1}),
    ("soundaction 3/4/0\n  action 300\n  volume 50\n  fade 10",
     {"kind": "sound", "action": 300, "volume": 50, "fade": 10, "variable": ""}),
    ("soundaction 3/4/0\n  action 201\n  fade 10\n  channel 3\n  selection 2",
     {"kind": "sound", "action": 201, "fade": 10, "channel": 3, "selection": 2}),
    ("goto 3/3/0\n  target 0/0/1\n  action 101\n  second 0/0/5\n  destination 0/4/2",
     {"kind": "goto", "target": (0, 0, 1), "action": 101, "second": (0, 0, 5), "dest": (0, 4, 2)}),
    ("multiaction 3/82/0\n  action 12\n  each 1/3/5\n  each 1/3/6",
     {"kind": "multi", "action": 12, "codes": [(1, 3, 5), (1, 3, 6)]}),
    ("delay 3/49/0\n  delay 250\n  variable \"v\"", {"kind": "delay", "delay": 250, "variable": "v"}),
    ("scriptaction 3/48/0\n  text \"Debug.trace(1)\"", {"kind": "script", "text": "Debug.trace(1)"}),
    ("setvar 3/86/0\n  name \"a\"\n  source 1\n  value 5",
     {"kind": "setvar", "name": "a", "source": 1, "value": (3, 5.0), "index": -1, "style": 108}),
    ("setvar 3/86/0\n  name \"b\"\n  source 3\n  expression \"a+1\"",
     {"kind": "setvar", "name": "b", "source": 3, "expr": "a+1", "style": 109}),
    ("setvar 3/86/0\n  name \"c\"\n  source 2\n  from \"a\"\n  append 1\n  element 3",
     {"kind": "setvar", "source": 2, "source_name": "a", "append": 1, "index": 3}),
    ("loop 3/53/0\n  mode 1\n  count 3\n  scriptaction 3/48/0\n    text \"x\"",
     {"kind": "loop", "mode": 1, "count": 3, "actions": [{"kind": "script", "text": "x"}]}),
    ("loop 3/53/0\n  mode 2\n  condition \"i<3\"\n  visible 1",
     {"kind": "loop", "mode": 2, "condition": "i<3", "visible": 1}),
    ("group 3/84/0\n  delay 3/49/0\n    delay 1\n  delay 3/49/0\n    delay 2",
     {"kind": "parallel", "actions": [{"delay": 1}, {"delay": 2}]}),
    ("group 3/83/0\n  scriptaction 3/48/0\n    text \"q\"",
     {"kind": "sequence", "actions": [{"text": "q"}]}),
    ("score 3/107/0\n  command 804\n  correct 0\n  score 5\n  question \"q1\"\n  total 9\n  cumulative 1",
     {"kind": "score", "command": 804, "correct": 0, "score": 5, "question": "q1", "total": 9, "cumulative": 1}),
    ("clock 3/114/0\n  operation 2000\n  name \"c\"\n  variable \"t\"\n  format \"[ss]\"",
     {"kind": "clock", "op": 2000, "name": "c", "variable": "t", "format": "[ss]"}),
    ("videoaction 3/5/0\n  target 1/5/1\n  action 320\n  first 10\n  second 20\n  events 0",
     {"kind": "video", "action": 320, "first": 10, "second": 20, "events": 0}),
    ("framestreamaction 3/26/0\n  action 209\n  slide 2\n  events 0",
     {"kind": "framestream", "action": 209, "slide": 2, "events": 0}),
    ("panoramaaction 3/74/0\n  action 340\n  value 90.0\n  absolute 1.0",
     {"kind": "panorama", "action": 340, "amount": 90.0, "absolute": 1.0}),
    ("bookmarkaction 3/24/0\n  action 950\n  stored 1/2/3", {"kind": "bookmark", "action": 950, "code": (1, 2, 3)}),
    ("browseraction 3/25/0\n  action 981\n  address \"http://a\"\n  flag 1\n  variable \"u\"",
     {"kind": "browser", "action": 981, "address": "http://a", "flag": 1, "variable": "u"}),
    ("registry 3/103/0\n  operation 1503\n  variable \"v\"\n  valuename \"n\"\n  text \"t\"\n  fromvariable 1\n  allusers 0",
     {"kind": "registry", "op": 1503, "variable": "v", "value_name": "n", "text": "t", "from_variable": 1, "all_users": 0}),
    ("varmath 3/109/0\n  target \"n\"\n  operation 1702\n  kind 0\n  constant 2.5\n  zerofill 1\n  width 8\n  precision 2",
     {"kind": "varmath", "target": "n", "op": 1702, "constant": 2.5, "zero": 1, "width": 8, "precision": 2}),
    ("filehandling 3/111/0\n  operation 1801\n  first \"a\"\n  variable \"v\"\n  destination \"b\"\n  flag 1",
     {"kind": "filehandling", "op": 1801, "text": "a", "variable": "v", "dest": "b", "flag": 1}),
    ("fileaction 3/102/0\n  operation 1509\n  variable \"v\"\n  mode 2\n  newline 1\n  comma 1\n  quote 1\n"
     "  file \"f.txt\"\n  scrambled 1\n  password \"p\"\n  text \"t\"\n  tempfolder 1\n  substitute 0\n  nested 0",
     {"kind": "file", "op": 1509, "variable": "v", "write_mode": 2, "newline": 1, "comma": 1, "quote": 1,
      "file": "f.txt", "scrambled": 1, "password": "p", "text": "t", "temp": 1, "substitute": 0, "nested": 0}),
    ("textinfo 3/113/0\n  operation 1901\n  result \"r\"\n  kind 0\n  object 1/4/9",
     {"kind": "textinfo", "op": 1901, "result": "r", "object": (1, 4, 9)}),
    ("objectlistshow 3/115/0\n  operation 2101\n  list 0/14/3\n  gotopage 1\n  page 0/4/2\n  random 1",
     {"kind": "objectlistshow", "op": 2101, "list": (0, 14, 3), "goto": 1, "page": (0, 4, 2), "random": 1}),
    ("clipboard 3/116/0\n  operation 2200\n  object 1/3/2\n  objectflag 0",
     {"kind": "clipboard", "op": 2200, "object": (1, 3, 2), "flag": 0}),
    ("report 3/125/0\n  command 2600\n  text \"r.txt\"\n  append 0\n  format \"f\"\n  useformat 1\n  number 2\n"
     "  substitute 0\n  option 0",
     {"kind": "report", "command": 2600, "text": "r.txt", "append": 0, "format": "f", "format_flag": 1,
      "number": 2, "substitute": 0, "option": 0}),
    ("pubupdate 3/126/0\n  mode 1\n  source \"s\"", {"kind": "pubupdate", "mode": 1, "folder": "s"}),
    ("snapshot 3/128/0\n  command 120\n  file \"a.png\"", {"kind": "snapshot", "command": 120, "file": "a.png"}),
    ("scorm 3/129/0\n  command 2904\n  spare 3\n  element \"cmi.x\"\n  variable \"v\"\n  value 7\n  source 2",
     {"kind": "scorm", "command": 2904, "spare": 3, "element": "cmi.x", "variable": "v", "value": (3, 7.0), "source": 2}),
    ("testaction 3/131/0\n  command 3002\n  value 2\n  question 1/15/4\n  each 1/15/5",
     {"kind": "test", "command": 3002, "value": 2, "question": (1, 15, 4), "questions": [(1, 15, 5)]}),
    ("multivariable 3/118/0\n  action 2502\n  parameter -1\n  each 1/4/1\n  variable \"col\"",
     {"kind": "multivariable", "action": 2502, "value": -1, "codes": [(1, 4, 1)], "variable": "col"}),
    ("launch 3/21/0\n  target 0/0/1\n  action 107\n  address \"http://x\"\n  folder \"f\"\n  parameters \"p\"\n"
     "  close 1\n  window \"w\"\n  second 1\n  embedded 0",
     {"kind": "launch", "action": 107, "address": "http://x", "folder": "f", "params": "p", "close": 1,
      "window": "w", "second": 1, "embedded": 0, "companions": []}),
    ("animation 3/57/0\n  common\n    action 31\n    duration 700\n    count 3\n  x 10\n  y -20",
     {"kind": "anim-move", "action": 31, "duration": 700, "repeat_count": 3, "dx": 10, "dy": -20}),
    ("animation 3/56/0\n  common\n    action 27\n    duration 400\n  angle 90",
     {"kind": "anim-rotate", "action": 27, "duration": 400, "angle": 90}),
    ("animation 3/61/0\n  common\n    action 43\n  value 500\n  direction 1",
     {"kind": "anim-fade", "action": 43, "amount": 500, "direction": 1}),
    # A new animation aims at its host; its repeat kind and a path's end
    # position can be given, each on a line of its own.
    ("animation 3/57/0\n  common\n    action 31\n    repeatmode 2\n  x 1",
     {"kind": "anim-move", "target": (0, 0, 17), "repeat_kind": 2, "dx": 1}),
    ("animation 3/55/0\n  common\n    action 35\n  start 100\n  endpos 50000",
     {"kind": "anim-path", "target": (0, 0, 17), "start": 100, "end": 50000}),
    ("soundaction 3/4/0\n  target 1/7/2\n  action 330\n  start 10\n  endpos 900",
     {"kind": "sound", "action": 330, "start": 10, "end": 900}),
]

TRIGGER_CASES = [
    ("trigger 3/14/0\n  event 2", {"kind": "mouse", "event": 2}),
    ("trigger 3/15/0\n  key 65\n  modifiers 0x100", {"kind": "keyboard", "key": 65, "modifiers": 0x100, "event": 0x800401}),
    ("trigger 3/51/0\n  interval 500", {"kind": "ticker", "interval": 500}),
    ("trigger 3/50/0\n  variable \"v\"", {"kind": "variable", "name": "v"}),
    ("trigger 3/105/0\n  name \"m\"", {"kind": "custom", "name": "m", "value": 0x820000}),
    ("trigger 3/16/0\n  dropped 1/3/4\n  event 0x800202\n  any 0\n  accept 1/3/5\n  accept 1/3/6",
     {"kind": "drop", "dropped": (1, 3, 4), "event": 0x800202, "any": 0, "codes": [(1, 3, 5), (1, 3, 6)]}),
    ("trigger 3/91/0\n  event 0x810002\n  watch 1/3/7", {"kind": "collision", "event": 0x810002, "codes": [(1, 3, 7)]}),
    ("trigger 3/119/0\n  event 0x840002", {"kind": "joystick", "event": 0x840002}),
    ("trigger 3/132/0\n  event 0x880003\n  question 1/15/2\n  value 4",
     {"kind": "test", "event": 0x880003, "code": (1, 15, 2), "value": 4}),
    ("trigger 3/52/0", {"kind": "onhide", "event": 0x808000}),
    ("trigger 3/17/0\n  event 701\n  source 2/0/4", {"kind": "sync", "event": 701, "source": (2, 0, 4), "value": 0}),
]


class IndependentRoundTrip(unittest.TestCase):
    """What the writer writes, the reader reads back, field for field."""

    def roundtrip(self, events, version=V):
        rec = E.encode_event_list(events, version)
        f = Folder(Rec(b"", children=[rec]).encode(), version=version)
        return E.read_event_list(f), f.issues

    def test_every_kind_with_its_defaults(self):
        actions = [{"kind": name} for name in E.KIND_NAMES
                   if name not in ("bookmark", "delay", "file", "registry", "scorm", "test", "goto", "condition")]
        actions += [{"kind": "bookmark", "code": (1, 2, 3)}, {"kind": "delay", "delay": 5},
                    {"kind": "goto", "second": (0, 0, 0), "dest": (0, 4, 1)},
                    {"kind": "condition", "source": 1, "text_a": "1", "cases": [{"pairs": [], "actions": []}]},
                    {"kind": "file", "op": 1500, "write_mode": 1, "newline": 0, "comma": 0, "quote": 0},
                    {"kind": "registry", "op": 1502, "from_variable": 0, "all_users": 0},
                    {"kind": "scorm", "command": 2901, "spare": 0, "value": (0, None), "source": 0},
                    {"kind": "test", "command": 3001}]
        triggers = [{"kind": "mouse", "event": 1}, {"kind": "ticker", "interval": 10},
                    {"kind": "collision", "event": 0x810001, "codes": [(1, 3, 1)]},
                    {"kind": "test", "event": 0x880001, "code": (1, 15, 1)},
                    {"kind": "sync", "event": 700, "source": (2, 0, 1)}, {"kind": "drop", "dropped": (1, 3, 3)}]
        got, issues = self.roundtrip([{"name": "all", "actions": actions, "triggers": triggers}])
        self.assertEqual(issues, [])
        self.assertEqual([a["kind"] for a in got[0]["actions"]], [a["kind"] for a in actions])
        self.assertEqual([t["kind"] for t in got[0]["triggers"]], [t["kind"] for t in triggers])

    def test_an_event_without_triggers_is_dropped_and_the_rest_kept(self):
        got, issues = self.roundtrip([{"name": "a", "triggers": [{"kind": "autostart"}]},
                                      {"name": "b", "actions": [{"kind": "script", "text": "x"}]},
                                      {"name": "c", "triggers": [{"kind": "onhide"}]}])
        self.assertEqual([e["name"] for e in got], ["a", "c"])
        self.assertTrue(any("dropped" in i for i in issues))

    def test_nested_lists_keep_their_own_actions(self):
        inner = [{"kind": "script", "text": "in"}]
        ev = {"name": "n", "triggers": [{"kind": "autostart"}], "actions": [
            {"kind": "script", "text": "before"},
            {"kind": "loop", "mode": 1, "count": 2, "actions": inner},
            {"kind": "condition", "source": 1, "text_a": "x", "cases": [
                {"pairs": [((3, 1.0), (1, None))], "actions": [{"kind": "script", "text": "one"}]},
                {"pairs": [], "actions": [{"kind": "script", "text": "else"}, {"kind": "delay", "delay": 3}]}]},
            {"kind": "script", "text": "after"}]}
        got, issues = self.roundtrip([ev])
        self.assertEqual(issues, [])
        acts = got[0]["actions"]
        self.assertEqual([a.get("text") for a in acts], ["before", None, None, "after"])
        self.assertEqual(acts[1]["actions"], [{"kind": "script", "text": "in"}])
        self.assertEqual([c["actions"][0]["text"] for c in acts[2]["cases"]], ["one", "else"])

    def test_version_gates(self):
        # Old files: no parameter in the object-action part, a fixed delay,
        # an 8-bit condition flag word and no cases.
        old = 0x04000000
        got, issues = self.roundtrip([{"name": "o", "triggers": [{"kind": "autostart"}], "actions": [
            {"kind": "object", "action": 12, "value": 9}, {"kind": "delay", "delay": 5, "variable": "x"},
            {"kind": "condition", "flags": 0x12, "text_a": "v", "cases": [{"pairs": [], "actions": []}]}]}], old)
        self.assertEqual(issues, [])
        obj, delay, cond = got[0]["actions"]
        self.assertNotIn("value", obj)
        self.assertNotIn("variable", delay)
        self.assertEqual((cond["flags"], cond["cases"]), (0x12, []))

    def test_a_short_record_takes_defaults_and_says_so(self):
        rec = Rec(b"", children=[Rec(E.class_key(3, 0), children=[
            Rec(E.class_key(3, 86)).str("v").u8(3).str("1+1"),      # no append, index, style
            Rec(E.class_key(3, 15)).u16(65)]).str("s")])               # no modifiers, event
        f = Folder(Rec(b"", children=[rec]).encode(), version=V)
        got = E.read_event_list(f)
        setvar = got[0]["actions"][0]
        self.assertEqual((setvar["append"], setvar["index"], setvar["style"]), (0, -1, 109))
        self.assertEqual(got[0]["triggers"][0]["modifiers"], 0xFFFF)
        self.assertEqual(len([i for i in f.issues if "missing" in i]), 5)

    def test_records_cut_short(self):
        # A trigger cut short is dropped (its event, left without triggers,
        # with it) and the list goes on; an action cut short ends the list.
        def event(name, *children):
            return Rec(E.class_key(3, 0), children=list(children)).str(name)
        ok = lambda name: event(name, E.encode_action({"kind": "script", "text": name}),
                                E.encode_trigger({"kind": "autostart"}))
        broken_trigger = event("t", E.encode_action({"kind": "script", "text": "t"}),
                               Rec(E.class_key(3, 51)).u16(1))
        broken_action = event("a", Rec(E.class_key(3, 49)).u16(1), E.encode_trigger({"kind": "autostart"}))
        for children, names in (([ok("one"), broken_trigger, ok("three")], ["one", "three"]),
                                ([ok("one"), broken_action, ok("three")], ["one"])):
            f = Folder(Rec(b"", children=[Rec(b"", children=children)]).encode(), version=V)
            self.assertEqual([e["name"] for e in E.read_event_list(f)], names)


class PlxwriteReadBack(unittest.TestCase):
    """tools/plxwrite's records, read by this reading."""

    def test_actions(self):
        for body, want in ACTION_CASES:
            with self.subTest(body.splitlines()[0]):
                events, issues = page_events(plxwrite_run.write(described(body)))
                self.assertEqual(issues, [])
                self.assertEqual(len(events), 1)
                self.assertEqual(len(events[0]["actions"]), 1)
                self.assertEqual(subset(events[0]["actions"][0], want), want)

    def test_triggers(self):
        for body, want in TRIGGER_CASES:
            with self.subTest(body.splitlines()[0]):
                events, issues = page_events(plxwrite_run.write(described(body)))
                self.assertEqual(issues, [])
                self.assertEqual(subset(events[0]["triggers"][0], want), want)

    def test_condition_cases(self):
        body = """condition 3/23/0
  flags 2
  texta "v"
  textb "5"
  kind 0
  cases 2
  case 3/0/0
    pair true null
    scriptaction 3/48/0
      text "one"
  case 3/0/0
    pair 1 5
    scriptaction 3/48/0
      text "two"
    delay 3/49/0
      delay 3
  operand 1
  object 1/2/3
  mode 4
  number 6
"""
        events, issues = page_events(plxwrite_run.write(described(body)))
        self.assertEqual(issues, [])
        cond = events[0]["actions"][0]
        self.assertEqual(subset(cond, {"flags": 2, "text_a": "v", "text_b": "5", "source": 0, "operand": 1,
                                       "object": (1, 2, 3), "mode": 4, "number": 6}),
                         {"flags": 2, "text_a": "v", "text_b": "5", "source": 0, "operand": 1,
                          "object": (1, 2, 3), "mode": 4, "number": 6})
        self.assertEqual([c["pairs"] for c in cond["cases"]],
                         [[((2, True), (1, None))], [((3, 1.0), (3, 5.0))]])
        self.assertEqual([[a["kind"] for a in c["actions"]] for c in cond["cases"]],
                         [["script"], ["script", "delay"]])


if __name__ == "__main__":
    unittest.main()


class BuildTreePublications(unittest.TestCase):
    """The event lists of every page of the publications the build writes
    with tools/plxwrite, read strictly."""

    def publications(self):
        import glob
        import os
        build = os.environ.get("RK_BINARY_DIR") or os.path.join(plxwrite_run.ROOT, "build")
        found = sorted(glob.glob(os.path.join(build, "tools", "demo", "*.plx")) +
                       glob.glob(os.path.join(build, "tools", "demo", "fixtures", "*.plx")))
        if not found:
            self.skipTest("no writer-made publications in %s" % build)
        return [p for p in found if "damaged" not in os.path.basename(p)]

    # What the strict reading finds in the writer-made fixtures, by stem.
    KNOWN = {}

    def test_page_event_lists(self):
        import os
        from cleanroom import publication as P
        read = 0
        for path in self.publications():
            with self.subTest(path=path):
                with open(path, "rb") as f:
                    raw = f.read()
                cr = C.ContainerReader(raw)
                pub = P.read_publication(raw)
                for chapter in pub["publication"]["chapters"]:
                    for page in chapter["pages"]:
                        f = Folder(cr.content(page["content_folder"]), version=cr.version,
                                   path="/folder%d" % page["content_folder"])
                        events = E.read_event_list(f.open(b"", "sets").open(b"", "page properties"))
                        stem = os.path.basename(path).split(".")[0]
                        found = [i.split(": ", 1)[1] for i in f.issues if "dropped" not in i]
                        self.assertEqual(sorted(set(found)), self.KNOWN.get(stem, []) if found else [])
                        read += len(events)
        self.assertGreater(read, 0)


class PlxwriteObjectEvents(unittest.TestCase):
    """The event lists of placed objects that tools/plxwrite writes, found by
    the objects reading and read by this one."""

    def test_image_object_events(self):
        raw = plxwrite_run.write("""container plain version 0x05000050
publication
  chapter 0/2/1
    page 0/4/1
      content 1
      properties
        rect 0 0 320 200
      imageobject 1/3/5
        properties
          active
            hotspot
              graphical
                object
                  events
                    event 3/0/0
                      name "click"
                      scriptaction 3/48/0
                        text "Debug.trace(1)"
                      loop 3/53/0
                        mode 1
                        count 2
                        delay 3/49/0
                          delay 5
                      trigger 3/14/0
                        event 2
                      trigger 3/15/0
                        key 13
                    event 3/0/0
                      name "shown"
                      action 3/1/0
                        target 1/3/5
                        action 13
                      trigger 3/22/0
                rect 10 10 40 40
""")
        lists = E.object_event_lists(raw)
        self.assertEqual(len(lists), 1)
        code, events, issues = lists[0]
        self.assertEqual((code, issues), ((1, 3, 5), []))
        self.assertEqual([e["name"] for e in events], ["click", "shown"])
        click = events[0]
        self.assertEqual([a["kind"] for a in click["actions"]], ["script", "loop"])
        self.assertEqual(click["actions"][1]["actions"], [{"kind": "delay", "delay": 5, "variable": ""}])
        self.assertEqual([(t["kind"], t.get("event"), t.get("key")) for t in click["triggers"]],
                         [("mouse", 2, None), ("keyboard", 0x800401, 13)])
        self.assertEqual(subset(events[1]["actions"][0], {"target": (1, 3, 5), "action": 13}),
                         {"target": (1, 3, 5), "action": 13})
